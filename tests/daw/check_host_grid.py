#!/usr/bin/python3
"""Checks the Ardour run with "Host Grid" switched on through the host.

  plan   the settings the host gives the plug-in: hostGrid on, everything
         else at its default
  audio  the recording of a key pressed between two lines of the song's grid
         of steps: its steps must start on the grid lines, counted from where
         Ardour's musical time begins, and not at the key

Where the lines lie follows from Ardour's own account of its timeline (the
quarter note at the recording's first sample, the tempo) and the default
step length; the sound to expect comes from `quillmere-cli render` of the
same key with the same song position, never from numbers written down here.
"""

import argparse
import math
import os
import subprocess
import sys
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_ardour_run import (Failures, best_lag, close, correlation, load_parameters, midi_note_ons,  # noqa: E402
                              normalise, plain_value, plugin_state_block, read_kv, read_plan, read_recording,
                              read_wav, rms_db, state_values, step_seconds, tolerance, np)

PLAN = [("hostGrid", True)]

SILENCE_DB = -80.0


def cmd_plan(args):
    params = {p["id"]: p for p in load_parameters(args.cli)}
    failures = Failures("plan")
    lines = []
    for pid, wanted in PLAN:
        if not failures.expect(pid in params, f"the instrument has no parameter {pid}"):
            continue
        p = params[pid]
        plain = plain_value(p, wanted)
        failures.expect(abs(plain - p["default"]) > tolerance(p),
                        f"{pid}: the planned value {plain} is its default, so the run would prove nothing")
        lines.append(f"{pid}\t{p['name']}\t{plain!r}\t{normalise(p, plain)!r}\n")
    failures.finish()
    with open(args.out, "w") as f:
        f.writelines(lines)


# --------------------------------------------------------------------------
# Reading what the run and the renders left


def quarters_of(text, ticks_per_beat):
    """Ardour's musical time as its Beats print it, 'beats:ticks'."""
    beats, _, ticks = text.partition(":")
    sign = -1 if beats.strip().startswith("-") else 1
    return int(beats) + sign * Fraction(int(ticks), ticks_per_beat)


def render(cli, out_dir, name, rate, bpm, seconds, song_start, note, velocity, key_down, key_up, extra):
    wav, mid = f"{out_dir}/{name}.wav", f"{out_dir}/{name}.mid"
    subprocess.run([cli, "render", "-o", wav, "--midi-out", mid, "--sample-rate", str(rate), "--bpm", f"{bpm:g}",
                    "--song-start", repr(float(song_start)), "--seconds", f"{seconds:.9f}",
                    "--notes", f"{note}:{key_down:.9f}:{key_up:.9f}:{velocity}"] + extra,
                   check=True, capture_output=True, text=True)
    _, audio = read_wav(wav)
    note_ons, division = midi_note_ons(mid)
    return audio, [tick for tick, _ in note_ons], division


# --------------------------------------------------------------------------
# Onsets read from the recording alone


def first_sound(mono, begin):
    """The first sample from `begin` on whose level rises above silence."""
    loud = np.nonzero(np.abs(mono[begin:]) > 10 ** (SILENCE_DB / 20))[0]
    return begin + int(loud[0]) if len(loud) else None


def spectral_flux(mono, rate):
    """The suite's onset function (onset_times in check_ardour_run.py:
    2048-sample frames, each compared with the one 5 ms before), with a frame
    every millisecond instead of every 5 ms; frame times are their centres,
    in samples."""
    win, hop, lag = 2048, rate // 1000, 5
    frames = np.lib.stride_tricks.sliding_window_view(mono, win)[::hop] * np.hanning(win)
    magnitude = np.log1p(1000 * np.abs(np.fft.rfft(frames, axis=1)))
    flux = np.concatenate([np.zeros(lag), np.maximum(magnitude[lag:] - magnitude[:-lag], 0).sum(axis=1)])
    return np.arange(len(flux)) * hop + win // 2, flux


def step_onset(times, flux, near, reach):
    """The onset of the step sounding near sample `near`: the strongest rise
    of the flux within `reach` samples of it, taken where it first climbs
    past half its height. The leading edge stays put where a peak's top is
    flat or doubled, which would make the peak itself jump by milliseconds."""
    inside = np.nonzero(np.abs(times - near) <= reach)[0]
    top = inside[np.argmax(flux[inside])]
    edge = top
    while edge > inside[0] and flux[edge - 1] > flux[top] / 2:
        edge -= 1
    return int(times[edge])


# --------------------------------------------------------------------------


def cmd_audio(args):
    failures = Failures(f"{args.format} recording on the song's grid")
    params = {p["id"]: p for p in load_parameters(args.cli)}
    timeline = read_kv(args.timeline)
    rate = int(float(timeline["rate"]))
    bpm = float(timeline["bpm"])
    note, velocity = int(timeline["note"]), int(timeline["velocity"])
    ticks_per_beat = int(timeline["ticks_per_beat"])

    # The value the host took, as the plug-in will see it.
    with open(args.host_set) as f:
        for fields in (line.rstrip("\n").split("\t") for line in f):
            sent, got = float(fields[2]), float(fields[3])
            failures.expect(close(got, sent, 1e-6), f"{fields[0]}: the host read {got} right after setting {sent}")
    # And the plug-in's own state, saved with the session after the
    # recording: a switch the host showed but never passed on would leave
    # the steps where they were without the grid.
    block_path = f"{args.out_dir}/saved_state.bin"
    try:
        with open(block_path, "wb") as f:
            f.write(plugin_state_block(args.session_dir, args.snapshot, args.format))
        saved = state_values(args.cli, block_path)
    except (OSError, ValueError) as e:
        failures.expect(False, f"cannot read the plug-in's saved state: {e}")
        saved = {}
    for pid, name, plain, _ in read_plan(args.plan):
        value = saved.get(pid, (None, ""))[0]
        print(f"set through the host: {pid} ({name}) = {plain:g}; the plug-in's saved state has {value}")
        failures.expect(value is not None and close(value, plain, tolerance(params[pid])),
                        f"{pid}: the plug-in's saved state has {value}, the host was given {plain:g}")

    region, file_rate, audio = read_recording(args.capture)
    failures.expect(file_rate == rate, f"recorded at {file_rate} Hz, the session runs at {rate} Hz")
    # Recorded file samples count from the session sample its first one belongs to.
    first = int(timeline["first_sample"])
    failures.expect(first == region[0] - region[1], f"the recording's first sample is session sample "
                                                    f"{region[0] - region[1]}, the session reported {first}")
    on, off, end = (int(float(timeline[k])) - first for k in ("note_on_sample", "note_off_sample", "play_end_sample"))
    if not failures.expect(len(audio) >= end, f"the recording has {len(audio)} samples, the test played {end}"):
        failures.finish()
    audio = audio[:end]
    mono = audio.mean(axis=1)
    ms = lambda samples: samples * 1000.0 / rate  # noqa: E731

    # The song's grid as Ardour counts it: quarter notes from where its
    # musical time starts (bar 1), at the session's tempo.
    song_start = quarters_of(timeline["quarters_at_first_sample"], ticks_per_beat)
    key_quarters = quarters_of(timeline["quarters_at_note_on"], ticks_per_beat)
    samples_per_quarter = Fraction(rate * 60) / Fraction(bpm).limit_denominator(1000)
    failures.expect(key_quarters == song_start + Fraction(on) / samples_per_quarter,
                    f"Ardour puts the key at quarter note {float(key_quarters)}, sample {on} of the recording at "
                    f"{bpm:g} BPM from quarter note {float(song_start)} says "
                    f"{float(song_start + on / samples_per_quarter)}")
    rate_item = params["rate"]["items"][int(params["rate"]["default"])]
    step_quarters = Fraction(step_seconds(rate_item, bpm) * bpm / 60).limit_denominator(1000)
    step_samples = step_quarters * samples_per_quarter

    def line_sample(line):
        """The recording's sample on which grid line `line` starts its step."""
        return math.ceil((line * step_quarters - song_start) * samples_per_quarter)

    first_line = math.ceil(key_quarters / step_quarters)
    last_line = math.ceil((song_start + Fraction(off) / samples_per_quarter) / step_quarters) - 1
    lines = list(range(first_line, last_line + 1))
    starts = [line_sample(n) for n in lines]
    wait = starts[0] - on
    print(f"Ardour's musical time at the recording's first sample (session sample {first}): quarter note "
          f"{float(song_start):g}, bar|beat|tick {timeline['bbt_at_first_sample']}; session start at sample "
          f"{timeline['session_start_sample']}")
    print(f"key {note} down at quarter note {float(key_quarters):g} (sample {on}), up at sample {off}, {bpm:g} BPM; "
          f"default rate {rate_item} = {float(step_quarters):g} quarter notes = {ms(float(step_samples)):.1f} ms; "
          f"first grid line after the key: quarter note {float(first_line * step_quarters):g} (sample {starts[0]}, "
          f"{ms(wait):.1f} ms after the key); {len(lines)} steps while held")

    # A key on a grid line, or too near one, would look the same either way.
    off_grid = key_quarters / step_quarters - math.floor(key_quarters / step_quarters)
    failures.expect(Fraction(1, 10) <= off_grid <= Fraction(9, 10),
                    f"the key is {float(off_grid):.2f} steps past a grid line, too near one to tell the grid "
                    f"from the key")

    # Silent before the key, and still silent until the first line.
    before = rms_db(audio[:max(on - rate // 100, 0)])
    waiting = rms_db(audio[on:starts[0]])
    held = rms_db(audio[starts[0]:off])
    print(f"RMS before the key {before:.1f} dBFS, from the key to the first line {waiting:.1f} dBFS, "
          f"while held {held:.1f} dBFS")
    failures.expect(before < SILENCE_DB, f"sound before the key: {before:.1f} dBFS")
    failures.expect(waiting < SILENCE_DB, f"sound between the key and the first grid line: {waiting:.1f} dBFS")
    failures.expect(held > -40, f"the held key is too quiet: {held:.1f} dBFS")

    # The references: the engine without Ardour, told the same song position
    # at its first sample, with the host grid on and, for contrast, off.
    seconds = end / rate
    grid_audio, grid_ticks, division = render(args.cli, args.out_dir, "grid", rate, bpm, seconds, song_start, note,
                                              velocity, on / rate, off / rate, ["--set", "hostGrid=on"])
    free_audio, free_ticks, _ = render(args.cli, args.out_dir, "free", rate, bpm, seconds, song_start, note,
                                       velocity, on / rate, off / rate, [])
    grid_mono, free_mono = grid_audio[:end].mean(axis=1), free_audio[:end].mean(axis=1)

    # The grid render's steps lie on the lines worked out above, which makes
    # it the reference for where they should sound; the free one starts at
    # the key.
    render_quarters = [song_start + Fraction(t, division) for t in grid_ticks]
    failures.expect(render_quarters == [n * step_quarters for n in lines],
                    f"the grid render's steps are at quarter notes {[float(q) for q in render_quarters]}, "
                    f"the grid lines while the key is held at {[float(n * step_quarters) for n in lines]}")
    failures.expect(bool(free_ticks) and song_start + Fraction(free_ticks[0], division) == key_quarters,
                    f"the render with the grid off starts at quarter note "
                    f"{float(song_start + Fraction(free_ticks[0], division)) if free_ticks else None}, not at the key")

    # Alignment with the grid render, over the whole key and step by step:
    # under a millisecond.
    bound = rate / 1000
    span = slice(max(on - rate // 10, 0), min(off + rate, end))
    lag = best_lag(mono[span], grid_mono[span], int(step_samples))
    shifted = np.roll(grid_audio[:end], lag, axis=0)
    overall = correlation(audio[span].ravel(), shifted[span].ravel())
    level = rms_db(audio[span]) - rms_db(shifted[span])
    print(f"against the render with the host grid on: offset {lag} samples ({ms(lag):+.3f} ms), "
          f"correlation {overall:.5f}, level {level:+.2f} dB")
    failures.expect(abs(lag) < bound, f"the recording is {ms(lag):+.3f} ms off the render on the grid")
    # Ardour tells the plug-in its position in whole ticks (1/1920 of a
    # quarter note, 15 samples at 100 BPM), so its steps may start a few
    # samples from the render's, which costs the higher notes some
    # correlation; the offsets are what the grid is about.
    failures.expect(overall >= 0.95, f"the recording correlates {overall:.4f} with the render on the grid")
    failures.expect(abs(level) <= 0.5, f"the recording is {level:+.2f} dB off the render on the grid")

    # Each step on its own: from a quarter step before its line (the step
    # before it fading) to its end, shifted at most half a step either way.
    pad, search = int(step_samples / 4), int(step_samples / 2)
    step_lags, off_steps = [], []
    for k, s in enumerate(starts):
        window = slice(s - pad, min(s + int(step_samples), end))
        step_lag = best_lag(mono[window], grid_mono[window], search)
        c = correlation(mono[window], np.roll(grid_mono, step_lag)[window])
        step_lags.append(step_lag)
        if abs(step_lag) >= bound or c < 0.9:
            off_steps.append((k, step_lag, round(c, 3)))
    print("step by step against it (samples): " + " ".join(f"{v:+d}" for v in step_lags)
          + f"; largest {ms(max(abs(v) for v in step_lags)):.3f} ms")
    failures.expect(not off_steps, f"steps more than 1 ms off the render on the grid, or unlike it "
                                   f"(index, samples, correlation): {off_steps}")

    # The same key with the grid off must not fit, or this check could pass
    # with the switch ignored.
    free_lag = best_lag(mono[span], free_mono[span], int(2 * step_samples))
    free_at_zero = correlation(mono[span], free_mono[span])
    free_at_lag = correlation(mono[span], np.roll(free_mono, free_lag)[span])
    print(f"against the render with the host grid off: correlation {free_at_zero:.4f} as it is; best offset "
          f"{free_lag} samples ({ms(free_lag):+.1f} ms, the key is {ms(wait):.1f} ms before the line), "
          f"correlation {free_at_lag:.4f} there")
    failures.expect(free_at_zero < 0.5 and abs(free_lag) >= bound,
                    "the recording also fits the render with the host grid off: its steps start at the key, "
                    "as when the plug-in is told no song position")

    # Onsets read from the recording alone. The first step rises out of
    # silence, so its first sample above it is where the pattern began.
    started = first_sound(mono, max(on - rate // 100, 0))
    if failures.expect(started is not None, "no sound at all after the key"):
        print(f"first sound at sample {started}: {ms(started - starts[0]):+.3f} ms from the first grid line after "
              f"the key, {ms(started - on):+.1f} ms from the key")
        failures.expect(abs(started - starts[0]) < bound,
                        f"the pattern began {ms(started - starts[0]):+.3f} ms from the first grid line after the key "
                        f"({ms(started - on):+.1f} ms from the key)")

    # Every step: the suite's spectral-flux detector, around each line. It
    # reads this sound's onsets early, by 5 to 20 ms depending on the step's
    # pitch, so the grid render, whose steps start exactly on their lines,
    # shows what it reads for a step on its line.
    times, flux = spectral_flux(mono, rate)
    reference_times, reference_flux = spectral_flux(grid_mono, rate)
    reach = rate // 25
    rows, unlike = [], []
    for k, s in enumerate(starts):
        got = step_onset(times, flux, s, reach)
        want = step_onset(reference_times, reference_flux, s, reach)
        rows.append(f"{ms(got - s):+.0f}/{ms(want - s):+.0f}")
        if abs(got - want) > 5 * bound:
            unlike.append((k, round(ms(got - s), 1), round(ms(want - s), 1)))
    print("each step's spectral-flux onset from its grid line, recording/render (ms): " + " ".join(rows))
    failures.expect(not unlike, f"steps whose onset the detector reads more than 5 ms away from the render's on the "
                                f"grid (index, recording ms, render ms): {unlike}")
    failures.finish()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)

    p = sub.add_parser("plan")
    p.add_argument("--cli", required=True)
    p.add_argument("--out", required=True)
    p.set_defaults(run=cmd_plan)

    p = sub.add_parser("audio")
    p.add_argument("--format", choices=["LV2", "VST3"], required=True)
    p.add_argument("--cli", required=True)
    p.add_argument("--plan", required=True)
    p.add_argument("--host-set", required=True)
    p.add_argument("--timeline", required=True)
    p.add_argument("--capture", required=True)
    p.add_argument("--session-dir", required=True)
    p.add_argument("--snapshot", required=True)
    p.add_argument("--out-dir", required=True)
    p.set_defaults(run=cmd_audio)

    args = parser.parse_args()
    args.run(args)


if __name__ == "__main__":
    main()
