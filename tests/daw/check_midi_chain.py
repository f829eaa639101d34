#!/usr/bin/python3
"""Checks the Ardour run of "Quillmere MIDI" driving ACE Reasonable Synth.

  plan   choose the settings the host gives the plug-in (a pattern with rests)
  chain  the chain Ardour built: the plug-in (MIDI in and out, no audio) in
         front of the synth
  audio  the recording of a held key: an onset at every open step of the
         pattern, none and near silence at every rest, silence after the
         release and the synth's tail

Which steps are open comes from `quillmere-cli pattern` for the same
settings, never from numbers written down here.
"""

import argparse
import math
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_ardour_run import (Failures, load_parameters, normalise, onset_times, pick_peaks, plain_value,  # noqa: E402
                              read_kv, read_plan, read_wav, rms_db, step_seconds, np)

# Rests come from "Positive" (a step sounds only where the wave is above
# zero); eight steps repeat three times while the key is held.
PLAN = [
    ("gateMode", "Positive"),
    ("steps", 8),
    ("gate", 0.5),
]


def pattern_gates(cli, plan, root):
    arguments = [cli, "pattern", "--root", str(root)]
    for pid, _, plain, _ in plan:
        arguments += ["--set", f"{pid}={plain:g}"]
    lines = subprocess.run(arguments, check=True, capture_output=True, text=True).stdout.splitlines()
    runtime = {k[2:]: v for k, v in (line.split("=", 1) for line in lines if line.startswith("# "))}
    rows = [line.split(",") for line in lines if line and not line.startswith("#")]
    columns = rows[0]
    steps = [dict(zip(columns, row)) for row in rows[1:]]
    return runtime, [s["gate"] == "1" for s in steps], [int(s["note"]) for s in steps]


def cmd_plan(args):
    params = {p["id"]: p for p in load_parameters(args.cli)}
    lines, plan = [], []
    for pid, wanted in PLAN:
        p = params[pid]
        plain = plain_value(p, wanted)
        plan.append((pid, p["name"], plain, normalise(p, plain)))
        lines.append(f"{pid}\t{p['name']}\t{plain!r}\t{normalise(p, plain)!r}\n")

    failures = Failures("plan")
    _, gates, _ = pattern_gates(args.cli, plan, 60)
    failures.expect(2 <= sum(gates) <= len(gates) - 2, f"the planned pattern needs notes and rests, it has gates {gates}")
    failures.finish()
    with open(args.out, "w") as f:
        f.writelines(lines)


def cmd_chain(args):
    failures = Failures(f"{args.format} chain")
    rows = [line.rstrip("\n").split("\t") for line in open(args.chain)]
    info = next(r for r in rows if r[0] == "info")
    plugins = [r for r in rows if r[0] == "plugin"]
    print("Ardour lists the plug-in as " + " ".join(info[1:]))
    for r in plugins:
        print(f"  {r[1]}: {r[2]}, in {r[3]} MIDI {r[4]} audio, out {r[5]} MIDI {r[6]} audio, active {r[7]}")
    failures.expect(info[1] == "Quillmere MIDI", f"the plug-in is listed as {info[1]!r}")
    failures.expect(info[2] == "false", "Ardour takes the plug-in for an instrument")
    failures.expect(len(plugins) == 2, f"the chain has {len(plugins)} plug-ins, wanted 2")
    if len(plugins) == 2:
        first, second = plugins
        failures.expect(first[2] == "Quillmere MIDI", f"the first plug-in is {first[2]!r}")
        failures.expect(first[3:7] == ["1", "0", "1", "0"], f"the plug-in's streams are {first[3:7]}, wanted MIDI only")
        failures.expect(second[2] == "ACE Reasonable Synth", f"the second plug-in is {second[2]!r}")
        failures.expect(first[7] == "true" and second[7] == "true", "a plug-in of the chain is not active")
    failures.finish()


def cmd_audio(args):
    failures = Failures(f"{args.format} recording")
    plan = read_plan(args.plan)
    timeline = read_kv(args.timeline)
    rate = int(float(timeline["rate"]))
    bpm = float(timeline["bpm"])
    note = int(timeline["note"])
    on, off, end = (int(float(timeline[k])) for k in ("note_on_sample", "note_off_sample", "play_end_sample"))

    paths, region = {}, None
    with open(args.capture) as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if fields[0] == "region":
                region = tuple(int(float(v)) for v in fields[1:])
            else:
                paths[int(fields[1])] = fields[2]
    failures.expect(region[0] == 0 and region[1] == 0, f"the recording starts at {region[0]} (offset {region[1]})")
    _, left = read_wav(paths[0])
    _, right = read_wav(paths[1])
    n = min(len(left), len(right))
    audio = np.column_stack([left[:n, 0], right[:n, 0]])
    if not failures.expect(n >= end, f"the recording has {n} samples, the test played {end}"):
        failures.finish()
    mono = audio.mean(axis=1)

    runtime, gates, notes = pattern_gates(args.cli, plan, note)
    params = {p["id"]: p for p in load_parameters(args.cli)}
    rate_text = params["rate"]["items"][int(float(runtime["rate"]))]
    step = step_seconds(rate_text, bpm)
    step_samples = int(round(step * rate))
    starts = [on + k * step_samples for k in range(int((off - on) // step_samples) + 1) if on + k * step_samples < off]
    opened = [gates[k % len(gates)] for k in range(len(starts))]
    print(f"held note {note} from {on / rate:.3f} s to {off / rate:.3f} s at {bpm:g} BPM, step {step * 1000:.1f} ms; "
          f"cycle of {len(gates)}: {''.join('x' if g else '.' for g in gates)}; "
          f"{sum(opened)} open steps and {len(opened) - sum(opened)} rests expected")

    held = rms_db(audio[on:off])
    before = rms_db(audio[:max(on - rate // 100, 0)])
    tail_from = off + 2 * rate
    tail = rms_db(audio[tail_from:end])
    print(f"RMS before the note {before:.1f} dBFS, while held {held:.1f} dBFS, "
          f"from 2 s after the release {tail:.1f} dBFS")
    failures.expect(before < -80, f"sound before the note: {before:.1f} dBFS")
    failures.expect(held > -40, f"the held note is too quiet: {held:.1f} dBFS")
    failures.expect(tail < -80, f"not silent 2 s after the release: {tail:.1f} dBFS")

    # Onsets: an attack within 20 ms of every open step's start, none near a rest's.
    times, flux = onset_times(mono, rate)
    onsets = pick_peaks(times, flux, on / rate - 0.05, off / rate)
    missing, extra = [], []
    for k, (s, is_open) in enumerate(zip(starts, opened)):
        nearest = np.min(np.abs(onsets - s / rate)) if len(onsets) else math.inf
        if is_open and nearest > 0.02:
            missing.append((k, round(s / rate, 3)))
        if not is_open and nearest <= 0.02:
            extra.append((k, round(s / rate, 3)))
    print(f"{len(onsets)} onsets while the key is held")
    failures.expect(not missing, f"no onset at these open steps (index, second): {missing}")
    failures.expect(not extra, f"an onset at these rests (index, second): {extra}")

    # Each rest: the note before it was released at its gate end, so by the
    # rest's second half the synth has decayed far below the playing level;
    # each open step sounds.
    frame = step_samples // 2
    loud_rests, quiet_notes = [], []
    for k, (s, is_open) in enumerate(zip(starts, opened)):
        level = rms_db(audio[s + frame:s + step_samples]) if not is_open else rms_db(audio[s:s + frame])
        if not is_open and level > held - 30:
            loud_rests.append((k, round(level, 1)))
        if is_open and level < held - 12:
            quiet_notes.append((k, round(level, 1)))
    failures.expect(not loud_rests, f"rests not silent (index, dBFS in their second half): {loud_rests}")
    failures.expect(not quiet_notes, f"open steps without sound (index, dBFS): {quiet_notes}")
    failures.finish()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)

    p = sub.add_parser("plan")
    p.add_argument("--cli", required=True)
    p.add_argument("--out", required=True)
    p.set_defaults(run=cmd_plan)

    p = sub.add_parser("chain")
    p.add_argument("--format", choices=["LV2", "VST3"], required=True)
    p.add_argument("--chain", required=True)
    p.set_defaults(run=cmd_chain)

    p = sub.add_parser("audio")
    p.add_argument("--format", choices=["LV2", "VST3"], required=True)
    p.add_argument("--cli", required=True)
    p.add_argument("--plan", required=True)
    p.add_argument("--timeline", required=True)
    p.add_argument("--capture", required=True)
    p.set_defaults(run=cmd_audio)

    args = parser.parse_args()
    args.run(args)


if __name__ == "__main__":
    main()
