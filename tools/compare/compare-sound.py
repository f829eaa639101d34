#!/usr/bin/python3
"""Renders seeded random settings with two builds of quillmere-cli and reports
how far the second's audio is from the first's, as a signal-to-difference
ratio in dB per case.

A rewrite of the voice engine may change rounding but nothing that is heard,
so every case must stay above --threshold; a case whose first render is
silent must be silent in the second too.

    tools/compare/compare-sound.py --old OLD/quillmere-cli --new NEW/quillmere-cli \
        --cases 150 --seed 1 [--threshold 100] [--only 17 42] [--workdir DIR]

--only renders just the given cases (same draws as in the full run);
--workdir keeps the MIDI files and WAVs so a case can be replayed by hand.
Only options that every build of the CLI understands are used.
"""

import argparse
import math
import random
import subprocess
import sys
import tempfile
from pathlib import Path

import mido
import numpy as np

SAMPLE_RATES = [22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000]
TICKS_PER_BEAT = 960
SECONDS_PER_TICK = 0.5 / TICKS_PER_BEAT  # the file's default tempo, 120 bpm


def log_uniform(rng, low, high):
    return math.exp(rng.uniform(math.log(low), math.log(high)))


def draw_settings(rng):
    """Parameter values in the CLI's own units; every filter mode and slope,
    the extremes of resonance and cutoff, both envelopes, oscillator 2."""
    s = {
        "filterEnabled": "on" if rng.random() < 0.85 else "off",
        "filterMode": rng.randrange(4),
        "filterSlope": rng.randrange(2),
        "filterCutoff": log_uniform(rng, 20, 20000),
        # The maximum itself is where a rounding error is amplified most.
        "filterResonance": 1.0 if rng.random() < 0.2 else rng.uniform(0, 1),
        "filterDrive": 0.0 if rng.random() < 0.3 else rng.uniform(0, 12),
        "filterKeyTrack": rng.uniform(0, 1),
        "filterEnvAmount": rng.uniform(-72, 72),
        "filterAttack": log_uniform(rng, 0.001, 1.0),
        "filterDecay": log_uniform(rng, 0.01, 1.5),
        "filterSustain": rng.choice([0.0, 1.0, rng.uniform(0, 1)]),
        "filterRelease": log_uniform(rng, 0.02, 1.5),
        "attack": log_uniform(rng, 0.001, 0.5),
        "decay": log_uniform(rng, 0.01, 1.5),
        "sustain": rng.choice([0.0, 1.0, rng.uniform(0, 1)]),
        "release": log_uniform(rng, 0.02, 1.5),
        "osc2Enabled": "on" if rng.random() < 0.6 else "off",
        "osc2Interval": rng.randrange(7),
        "osc2Detune": rng.uniform(-25, 25),
        "oscBalance": rng.uniform(0, 1),
        "velocityResponse": rng.uniform(0, 1),
        # The pattern plays through the same voices, one note at a time.
        "mathEnabled": "on" if rng.random() < 0.25 else "off",
        "delayEnabled": "off",
        "reverbEnabled": "off",
    }
    # Values go through text: a fixed number of digits keeps both builds on
    # exactly the same input.
    return {k: (f"{v:.6g}" if isinstance(v, float) else str(v)) for k, v in s.items()}


def draw_midi(rng):
    """Chords (sometimes more keys than voices), pitch wheel sweeps, pedal
    presses and an occasional all-notes-off, as (seconds, message) pairs."""
    notes = []
    for _ in range(rng.randint(1, 30)):
        start = rng.uniform(0, 1.5)
        notes.append((start, start + log_uniform(rng, 0.005, 1.0), rng.randint(24, 100), rng.randint(1, 127)))
    events = []
    if rng.random() < 0.5:
        for _ in range(rng.randint(1, 40)):
            events.append((rng.uniform(0, 2), mido.Message("pitchwheel", pitch=rng.randint(-8192, 8191))))
    if rng.random() < 0.5:
        for _ in range(rng.randint(1, 3)):
            down = rng.uniform(0, 1.5)
            events.append((down, mido.Message("control_change", control=64, value=127)))
            events.append((down + rng.uniform(0.05, 1), mido.Message("control_change", control=64, value=0)))
    silenced = rng.uniform(0.2, 2) if rng.random() < 0.2 else math.inf
    if silenced < math.inf:
        events.append((silenced, mido.Message("control_change", control=123, value=0)))
    for start, end, note, velocity in notes:
        events.append((start, mido.Message("note_on", note=note, velocity=velocity)))
        # Builds before 6fa4092 let a note-off that no note-on matches hold
        # its key under the pedal (and start the pattern). The note-offs of
        # notes an all-notes-off already ended are left out, so that rule
        # change does not count against the voices.
        if not start < silenced <= end:
            events.append((end, mido.Message("note_off", note=note)))
    return sorted(events, key=lambda e: e[0])


def write_midi(events, path):
    track = mido.MidiTrack()
    now = 0
    for seconds, message in events:
        tick = round(seconds / SECONDS_PER_TICK)
        track.append(message.copy(time=tick - now))
        now = tick
    mido.MidiFile(ticks_per_beat=TICKS_PER_BEAT, tracks=[track]).save(path)


def draw_case(seed, index):
    # One generator per case, so --only draws exactly what the full run drew.
    rng = random.Random(f"{seed}:{index}")
    settings = draw_settings(rng)
    events = draw_midi(rng)
    last = events[-1][0] if events else 0.0
    render = {
        "--sample-rate": str(rng.choice(SAMPLE_RATES)),
        # Log-uniform, with extra weight on single-sample and the largest blocks.
        "--block": str(rng.choices([1, 8192, round(log_uniform(rng, 1, 8192))], weights=[1, 1, 6])[0]),
        "--seconds": f"{last + 1.6:.3f}",  # past the longest release drawn
    }
    return settings, events, render


def read_wav(path):
    """32-bit float WAV as an array of frames x channels (the wave module
    reads integer PCM only)."""
    data = Path(path).read_bytes()
    position, channels, samples = 12, None, None
    while position + 8 <= len(data):
        chunk_id, size = data[position:position + 4], int.from_bytes(data[position + 4:position + 8], "little")
        body = data[position + 8:position + 8 + size]
        if chunk_id == b"fmt ":
            channels = int.from_bytes(body[2:4], "little")
        elif chunk_id == b"data":
            samples = np.frombuffer(body, dtype="<f4")
        position += 8 + size + (size & 1)
    return samples.reshape(-1, channels).astype(np.float64)


def render(cli, arguments, out):
    subprocess.run([cli, "render", "-o", str(out)] + arguments, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return read_wav(out)


def snr_db(old, new):
    if old.shape != new.shape:
        return -math.inf
    error = np.sum((new - old) ** 2)
    signal = np.sum(old ** 2)
    if signal == 0.0:
        # Silence has no rounding to excuse a difference.
        return math.inf if error == 0.0 else -math.inf
    return math.inf if error == 0.0 else 10 * math.log10(signal / error)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--old", required=True, help="quillmere-cli of the reference build")
    parser.add_argument("--new", required=True, help="quillmere-cli of the build under test")
    parser.add_argument("--cases", type=int, default=50)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--threshold", type=float, default=100.0, help="lowest acceptable SNR in dB")
    parser.add_argument("--only", type=int, nargs="*", help="render just these case numbers")
    parser.add_argument("--worst", type=int, default=5, help="how many of the worst cases to describe")
    parser.add_argument("--workdir", help="keep MIDI files and renders here")
    options = parser.parse_args()

    workdir = Path(options.workdir or tempfile.mkdtemp(prefix="compare-sound-"))
    workdir.mkdir(parents=True, exist_ok=True)
    results = []

    for index in options.only if options.only else range(options.cases):
        settings, events, render_options = draw_case(options.seed, index)
        midi = workdir / f"case{index}.mid"
        write_midi(events, midi)
        arguments = [a for k, v in render_options.items() for a in (k, v)] + ["--midi", str(midi)]
        arguments += [a for k, v in settings.items() for a in ("--set", f"{k}={v}")]

        old = render(options.old, arguments, workdir / f"case{index}-old.wav")
        new = render(options.new, arguments, workdir / f"case{index}-new.wav")
        snr = snr_db(old, new)
        peak = np.max(np.abs(old)) if old.size else 0.0
        print(f"case {index:4d}  SNR {snr:8.2f} dB  peak {peak:.3g}  "
              f"rate {render_options['--sample-rate']}  block {render_options['--block']}", flush=True)
        results.append((snr, index, arguments))

    snrs = np.array([r[0] for r in results])
    print(f"\n{len(results)} cases: min {snrs.min():.2f} dB, median {np.median(snrs):.2f} dB, "
          f"{np.sum(snrs == math.inf)} bit-identical, {np.sum(snrs == -math.inf)} differing in length or silence")

    if options.worst > 0:
        print(f"\nworst {options.worst}:")
    for snr, index, arguments in sorted(results)[:options.worst]:
        print(f"  case {index} ({snr:.2f} dB): quillmere-cli render -o OUT.wav {' '.join(arguments)}")

    failing = [r for r in results if r[0] < options.threshold]
    print(f"\n{len(failing)} below {options.threshold} dB" + (f": cases {[r[1] for r in failing]}" if failing else ""))
    return 1 if failing else 0


if __name__ == "__main__":
    sys.exit(main())
