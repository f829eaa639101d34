#!/usr/bin/python3
"""Checks what the Ardour acceptance run left behind.

Each subcommand checks one aspect and exits non-zero with a message per
failed expectation. The expected values come from the instrument itself
(`quillmere-cli params`, `render` and `state show`), never from numbers
written down here, so the checks follow the product when its defaults move.

  plan        choose the parameter values the host will set, in plain and
              normalised units
  parameters  the parameter list Ardour shows for the plug-in
  audio       the recording of the held note
  restored    the values after the session was reopened in a new process
  labels      choose the presets to load through the host's preset menu
  presets     the host's preset list, and the plug-in's state after the host
              loaded each chosen preset
"""

import argparse
import base64
import json
import math
import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
from fractions import Fraction

try:
    import numpy as np
except ImportError:  # pragma: no cover - reported, not handled
    sys.exit("check_ardour_run.py needs numpy for Debian's /usr/bin/python3 (package python3-numpy)")


class Failures:
    def __init__(self, title):
        self.title = title
        self.messages = []

    def expect(self, condition, message):
        if not condition:
            self.messages.append(message)
        return condition

    def finish(self):
        if self.messages:
            print(f"{self.title}: {len(self.messages)} failed expectation(s)")
            for m in self.messages:
                print("  FAIL: " + m)
            sys.exit(1)
        print(f"{self.title}: all expectations met")


# --------------------------------------------------------------------------
# The instrument's own description of its parameters


def load_parameters(cli):
    out = subprocess.run([cli, "params"], check=True, capture_output=True, text=True).stdout
    return json.loads(out)


def value_count(p):
    r = p["range"]
    if r["interval"] <= 0:
        return None
    return int(round((r["end"] - r["start"]) / r["interval"])) + 1


def normalise(p, plain):
    """The 0..1 value a VST3 host exchanges for `plain`, as JUCE's NormalisableRange maps it."""
    r = p["range"]
    proportion = (plain - r["start"]) / (r["end"] - r["start"])
    if r["skew"] != 1 and proportion > 0:
        proportion = math.exp(math.log(proportion) * r["skew"])
    return proportion


def denormalise(p, normalised):
    r = p["range"]
    proportion = min(max(normalised, 0.0), 1.0)
    if r["skew"] != 1 and proportion > 0:
        proportion = math.exp(math.log(proportion) / r["skew"])
    plain = r["start"] + (r["end"] - r["start"]) * proportion
    if r["interval"] > 0:
        plain = r["start"] + round((plain - r["start"]) / r["interval"]) * r["interval"]
    return plain


def float32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def tolerance(p):
    """How far a value may drift on its way through 32-bit floats and back."""
    if p["kind"] != "float":
        return 0.5  # discrete values must land on the same step
    r = p["range"]
    return max(1e-4 * (r["end"] - r["start"]), 1e-6)


# The values the host sets: one or more of every kind, each away from its
# default, including a skewed float so the normalised mapping matters.
PLAN = [
    ("filterCutoff", 2345.0),
    ("delayFeedback", 0.55),
    ("rate", "1/8 D"),
    ("scale", "Dorian"),
    ("steps", 12),
    ("delayEnabled", True),
    ("filterEnabled", False),
]


def plain_value(p, wanted):
    if p["kind"] == "choice" and isinstance(wanted, str):
        return float(p["items"].index(wanted))
    if p["kind"] == "bool":
        return 1.0 if wanted else 0.0
    return float(wanted)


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
                        f"{pid}: the planned value {plain} is its default, so it would prove nothing")
        norm = normalise(p, plain)
        lines.append(f"{pid}\t{p['name']}\t{plain!r}\t{norm!r}\n")
    failures.finish()
    with open(args.out, "w") as f:
        f.writelines(lines)


def read_plan(path):
    plan = []
    with open(path) as f:
        for line in f:
            pid, name, plain, norm = line.rstrip("\n").split("\t")
            plan.append((pid, name, float(plain), float(norm)))
    return plan


# --------------------------------------------------------------------------
# What the host shows


def read_host_tsv(path):
    ports, controls = [], []
    with open(path) as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if fields[0] == "port":
                _, index, direction, label, lower, upper, normal, toggled, value = fields
                ports.append(dict(index=int(index), direction=direction, label=label, lower=float(lower),
                                  upper=float(upper), normal=float(normal), toggled=toggled == "true",
                                  value=float(value) if value else None))
            elif fields[0] == "control":
                _, ptype, pid, name, label, lower, upper, normal, toggled, value = fields
                controls.append(dict(type=int(ptype), id=int(pid), name=name, label=label, lower=float(lower),
                                     upper=float(upper), normal=float(normal), toggled=toggled == "true",
                                     value=float(value)))
    return ports, controls


def close(a, b, tol):
    return abs(a - b) <= tol


def cmd_parameters(args):
    params = load_parameters(args.cli)
    failures = Failures(f"{args.format} parameter list")
    failures.expect(len(params) == args.expected_count,
                    f"quillmere-cli lists {len(params)} parameters, the product has {args.expected_count}")

    with open(args.plugin_info) as f:
        fmt, name, unique_id, category, path, is_instrument = f.read().rstrip("\n").split("\t")
    failures.expect(name == "Quillmere", f"Ardour names the plug-in {name!r}")
    failures.expect(is_instrument == "true", f"Ardour does not treat the plug-in as an instrument ({category})")
    print(f"Ardour lists {fmt} {name!r} ({unique_id}), category {category!r}, from {path}")

    # The host must have loaded the bundle under test, not an installed copy.
    if args.format == "VST3":
        failures.expect(path.startswith(args.bundle.rstrip("/") + "/"),
                        f"Ardour loaded the VST3 from {path}, not from {args.bundle}")
    else:
        with open(args.scan_log) as f:
            log = f.read()
        entry = re.search(r'<PluginScanLogEntry type="LV2" path="' + re.escape(unique_id) + r'" scan-log="([^"]*)"', log)
        if failures.expect(entry is not None, f"Ardour's scan log has no entry for {unique_id}"):
            bundle = re.search(r"Bundle: file://([^&]*)", entry.group(1))
            failures.expect(bundle is not None and bundle.group(1).rstrip("/") == args.bundle.rstrip("/"),
                            f"Ardour found the LV2 in {bundle.group(1) if bundle else '?'}, not in {args.bundle}")

    ports, controls = read_host_tsv(args.host)
    inputs = [p for p in ports if p["direction"] == "in"]
    names = {p["name"] for p in params}
    others = [p["label"] for p in inputs if p["label"] not in names]
    print(f"control ports: {len(inputs)} in ({len(inputs) - len(others)} named like the product's parameters, "
          f"others: {', '.join(others) or 'none'}), {len(ports) - len(inputs)} out; "
          f"automatable controls: {len(controls)}")

    if args.format == "VST3":
        # Ardour shows VST3 parameters as input control ports with 0..1 values.
        # Besides the product's own it lists the Bypass parameter JUCE adds to
        # every VST3 whose processor has none, but not the 2080 "MIDI CC"
        # parameters JUCE registers (not automatable) for controller input.
        failures.expect(len(inputs) == len(params) + 1,
                        f"{len(inputs)} input control ports, wanted the {len(params)} parameters and Bypass")
        for p, port in zip(params, inputs):
            failures.expect(port["label"] == p["name"], f"port {port['index']} is {port['label']!r}, wanted {p['name']!r}")
            failures.expect(port["lower"] == 0 and port["upper"] == 1,
                            f"{p['id']}: host range {port['lower']}..{port['upper']}, wanted normalised 0..1")
            want = normalise(p, p["default"])
            failures.expect(close(port["normal"], want, 1e-4),
                            f"{p['id']}: host default {port['normal']}, wanted {want} (normalised {p['default']})")
            failures.expect(close(port["value"], want, 1e-4),
                            f"{p['id']}: host value {port['value']} on a new instance, wanted {want}")
            failures.expect(port["toggled"] == (value_count(p) == 2),
                            f"{p['id']}: host shows it {'as' if port['toggled'] else 'not as'} a switch")
        if len(inputs) == len(params) + 1:
            extra = inputs[-1]
            failures.expect(extra["label"] == "Bypass" and extra["toggled"],
                            f"the port after the product's parameters is {extra['label']!r}, wanted JUCE's Bypass switch")
        failures.expect(len(controls) == len(inputs),
                        f"{len(controls)} automatable controls for {len(inputs)} control ports")
    else:
        # The LV2 build (JUCE 7's wrapper) declares its parameters as LV2
        # parameters (patch:writable properties), not control ports. Ardour
        # makes each one an automatable property control; the only control
        # ports are the wrapper's freeWheeling and enabled designations and
        # the latency output.
        prefix = f"property-{unique_id}:"
        properties = [c for c in controls if c["name"].startswith(prefix)]
        failures.expect(len(properties) == len(params),
                        f"{len(properties)} property controls, wanted {len(params)}")
        by_id = {c["name"][len(prefix):]: c for c in properties}
        for p in params:
            c = by_id.get(p["id"])
            if not failures.expect(c is not None, f"no property control for {p['id']}"):
                continue
            r = p["range"]
            failures.expect(c["label"] == p["name"], f"{p['id']}: labelled {c['label']!r}, wanted {p['name']!r}")
            failures.expect(close(c["lower"], r["start"], 1e-6 * max(1, abs(r["start"])))
                            and close(c["upper"], r["end"], 1e-6 * max(1, abs(r["end"]))),
                            f"{p['id']}: host range {c['lower']}..{c['upper']}, wanted {r['start']}..{r['end']}")
            failures.expect(close(c["normal"], p["default"], 1e-6 * max(1, abs(p["default"]))),
                            f"{p['id']}: host default {c['normal']}, wanted {p['default']}")
        failures.expect(not any(port["label"] in names for port in ports),
                        "a product parameter also appears as an LV2 control port")
        failures.expect(sorted(p["label"] for p in inputs) == ["Enabled", "Free Wheeling"],
                        f"input control ports {[p['label'] for p in inputs]}, wanted only the wrapper's Enabled and Free Wheeling")
        failures.expect(len(controls) == len(properties) + len(inputs),
                        f"{len(controls) - len(properties) - len(inputs)} automatable controls that are neither")
    failures.finish()


# --------------------------------------------------------------------------
# Audio


def read_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path} is not a RIFF WAVE file")
    pos, fmt, body = 12, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        chunk = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            tag, channels, rate, _, _, bits = struct.unpack("<HHIIHH", chunk[:16])
            if tag == 0xFFFE and len(chunk) >= 26:
                tag = struct.unpack("<H", chunk[24:26])[0]
            fmt = (tag, channels, rate, bits)
        elif cid == b"data":
            body = chunk
        pos += 8 + size + (size & 1)
    tag, channels, rate, bits = fmt
    if tag == 3 and bits == 32:
        samples = np.frombuffer(body, dtype="<f4").astype(np.float64)
    elif tag == 3 and bits == 64:
        samples = np.frombuffer(body, dtype="<f8")
    elif tag == 1 and bits in (16, 32):
        samples = np.frombuffer(body, dtype=f"<i{bits // 8}").astype(np.float64) / float(2 ** (bits - 1))
    elif tag == 1 and bits == 24:
        raw = np.frombuffer(body, dtype=np.uint8).reshape(-1, 3).astype(np.int32)
        ints = raw[:, 0] | (raw[:, 1] << 8) | (raw[:, 2] << 16)
        samples = np.where(ints >= 1 << 23, ints - (1 << 24), ints).astype(np.float64) / float(1 << 23)
    else:
        raise ValueError(f"{path}: unsupported WAV format {fmt}")
    return rate, samples.reshape(-1, channels)


def rms_db(x):
    if x.size == 0:
        return -math.inf
    return 10 * math.log10(float(np.mean(np.square(x))) + 1e-30)


def read_kv(path):
    with open(path) as f:
        return {k: v for k, v in (line.rstrip("\n").split("\t", 1) for line in f)}


def step_seconds(rate_text, bpm):
    """Length of one sequencer step for a rate item such as '1/16', '1/8 D' or '1/4 T'."""
    m = re.fullmatch(r"(\d+)/(\d+)(?: ([DT]))?", rate_text)
    if not m:
        raise ValueError(f"unexpected rate item {rate_text!r}")
    whole_notes = Fraction(int(m.group(1)), int(m.group(2)))
    if m.group(3) == "D":
        whole_notes *= Fraction(3, 2)
    elif m.group(3) == "T":
        whole_notes *= Fraction(2, 3)
    return float(whole_notes * 4 * 60 / Fraction(bpm).limit_denominator(1000))


def onset_times(mono, rate):
    """Spectral-flux onsets: the held note's steps are sine voices of changing
    pitch whose summed level barely moves, so only the spectrum shows them."""
    win, hop = 2048, rate // 200
    frames = np.lib.stride_tricks.sliding_window_view(mono, win)[::hop] * np.hanning(win)
    magnitude = np.log1p(1000 * np.abs(np.fft.rfft(frames, axis=1)))
    flux = np.concatenate([[0.0], np.maximum(magnitude[1:] - magnitude[:-1], 0).sum(axis=1)])
    times = (np.arange(len(flux)) * hop + win / 2) / rate
    return times, flux


def pick_peaks(times, flux, begin, end):
    inside = (times >= begin) & (times <= end)
    seg = flux[inside]
    threshold = np.median(seg) + 2 * np.median(np.abs(seg - np.median(seg)))
    peaks = []
    for i in np.nonzero(inside)[0]:
        if 0 < i < len(flux) - 1 and flux[i] > threshold and flux[i] >= flux[i - 1] and flux[i] > flux[i + 1]:
            if peaks and times[i] - times[peaks[-1]] < 0.04:
                if flux[i] > flux[peaks[-1]]:
                    peaks[-1] = i
                continue
            peaks.append(i)
    return times[peaks]


def best_lag(a, b, max_lag):
    """Lag (in samples) by which b must be shifted to line up with a."""
    n = 1 << int(math.ceil(math.log2(len(a) + len(b))))
    corr = np.fft.irfft(np.fft.rfft(a, n) * np.conj(np.fft.rfft(b, n)), n)
    lags = np.concatenate([np.arange(0, max_lag + 1), np.arange(-max_lag, 0)])
    values = np.concatenate([corr[:max_lag + 1], corr[-max_lag:]])
    return int(lags[np.argmax(values)])


def correlation(a, b):
    denominator = math.sqrt(float(np.dot(a, a)) * float(np.dot(b, b)))
    return float(np.dot(a, b)) / denominator if denominator > 0 else 0.0


def midi_note_ons(path):
    """Every note-on of a standard MIDI file (the render's --midi-out) as
    (tick, note), in order of time, with its ticks per quarter note."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"MThd":
        raise ValueError(f"{path} is not a standard MIDI file")
    header_size = struct.unpack(">I", data[4:8])[0]
    division = struct.unpack(">h", data[12:14])[0]
    pos = 8 + header_size
    note_ons = []
    while pos + 8 <= len(data):
        size = struct.unpack(">I", data[pos + 4:pos + 8])[0]
        if data[pos:pos + 4] == b"MTrk":
            track, i, now, status = data[pos + 8:pos + 8 + size], 0, 0, 0

            def number():
                nonlocal i
                value = 0
                while True:
                    byte = track[i]
                    i += 1
                    value = (value << 7) | (byte & 0x7F)
                    if byte < 0x80:
                        return value

            while i < len(track):
                now += number()
                if track[i] & 0x80:
                    status = track[i]
                    i += 1
                if status == 0xFF:
                    i += 1  # the meta event's type
                    length = number()
                    i += length
                elif status in (0xF0, 0xF7):
                    length = number()
                    i += length
                else:
                    kind = status & 0xF0
                    data_bytes = 1 if kind in (0xC0, 0xD0) else 2
                    if kind == 0x90 and track[i + 1] > 0:
                        note_ons.append((now, track[i]))
                    i += data_bytes
        pos += 8 + size
    return sorted(note_ons), division


def read_recording(capture):
    """The recorded region (position, start, length in session samples), the
    files' sample rate and the two channels, from a run's capture.tsv."""
    region, paths = None, {}
    with open(capture) as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if fields[0] == "region":
                region = tuple(int(float(v)) for v in fields[1:])
            else:
                paths[int(fields[1])] = fields[2]
    file_rate, left = read_wav(paths[0])
    _, right = read_wav(paths[1])
    n = min(len(left), len(right))
    return region, file_rate, np.column_stack([left[:n, 0], right[:n, 0]])


def render_held_note(cli, path, rate, bpm, end, note, on, off, options=()):
    """`quillmere-cli render` of the held note at the session's rate and tempo,
    `end` samples long; `options` go to the render as they are."""
    subprocess.run([cli, "render", "-o", path, "--sample-rate", str(rate), "--bpm", f"{bpm:g}",
                    "--seconds", f"{end / rate:.6f}", "--notes", f"{note}:{on / rate:.6f}:{off / rate:.6f}:100"]
                   + list(options), check=True, capture_output=True, text=True)
    _, reference = read_wav(path)
    return reference[:end]


def fit_to_render(held, reference):
    """How the recording of the held note fits a render of it: the offset that
    lines them up best (within 50 ms), and there the correlation over the
    note and its release, the level difference and each step's correlation."""
    rate, audio = held.rate, held.audio
    span = slice(max(held.on - rate // 10, 0), min(held.off + rate, held.end))
    lag = best_lag(held.mono[span], reference[span].mean(axis=1), rate // 20)
    shifted = np.roll(reference, lag, axis=0)
    overall = correlation(audio[span].ravel(), shifted[span].ravel())
    level = rms_db(audio[span]) - rms_db(shifted[span])
    steps = [correlation(audio[s:s + held.step_samples].ravel(), shifted[s:s + held.step_samples].ravel())
             for s in held.steps]
    return lag, overall, level, steps


class HeldNote:
    """The recording of a run's held note and where it lies: rate, tempo,
    key, the samples where it went down and up and the playing ended, the
    default step and each step's start, the audio and its mono mix, and the
    render it was compared with."""


def check_held_note(failures, cli, timeline_path, capture_path, out_dir, render_options=(), rendered="quillmere-cli render"):
    """The checks of a recorded held note at the default step rate: silence
    before it and after its release, sound and an onset at every step, and
    a match with the render of the same note given `render_options`."""
    params = {p["id"]: p for p in load_parameters(cli)}
    timeline = read_kv(timeline_path)
    held = HeldNote()
    rate = held.rate = int(float(timeline["rate"]))
    bpm = held.bpm = float(timeline["bpm"])
    note = held.note = int(timeline["note"])
    on, off, end = (int(float(timeline[k])) for k in ("note_on_sample", "note_off_sample", "play_end_sample"))
    held.on, held.off, held.end = on, off, end

    region, file_rate, audio = read_recording(capture_path)
    position, start, length = region
    failures.expect(position == 0 and start == 0, f"the recording starts at {position} (offset {start}), not at 0")
    failures.expect(file_rate == rate, f"recorded at {file_rate} Hz, the session runs at {rate} Hz")
    n = len(audio)
    if not failures.expect(n >= end, f"the recording has {n} samples, the test played {end}"):
        failures.finish()
    mono = audio.mean(axis=1)
    held.audio, held.mono = audio, mono
    seconds = lambda s: s / rate

    rate_param = params["rate"]
    rate_text = rate_param["items"][int(rate_param["default"])]
    step = step_seconds(rate_text, bpm)
    step_samples = held.step_samples = int(round(step * rate))
    steps = held.steps = [on + k * step_samples for k in range(int((off - on) // step_samples) + 1)
                          if on + k * step_samples < off]
    print(f"held note {note} from {seconds(on):.3f} s to {seconds(off):.3f} s at {bpm:g} BPM; "
          f"default rate {rate_text} -> step {step * 1000:.1f} ms, {len(steps)} steps expected")

    before = rms_db(audio[:max(on - rate // 100, 0)])
    held_db = rms_db(audio[on:off])
    tail_from = off + 2 * rate
    tail = rms_db(audio[tail_from:end])
    print(f"RMS before the note {before:.1f} dBFS, while held {held_db:.1f} dBFS, "
          f"from {seconds(tail_from - off):.0f} s after release {tail:.1f} dBFS")
    failures.expect(before < -80, f"sound before the note: {before:.1f} dBFS")
    failures.expect(held_db > -40, f"the held note is too quiet: {held_db:.1f} dBFS")
    failures.expect(tail < -80, f"not silent 2 s after the release: {tail:.1f} dBFS")

    frame = rate // 100
    levels = [rms_db(audio[i:i + frame]) for i in range(off, end - frame, frame)]
    silent_after = next((i for i in range(len(levels)) if max(levels[i:]) < -80), None)
    if silent_after is not None:
        print(f"below -80 dBFS for good {silent_after * 10} ms after the release")

    quiet_steps = []
    for k, s in enumerate(steps):
        if rms_db(audio[s:s + step_samples]) < -50:
            quiet_steps.append(k)
    failures.expect(not quiet_steps, f"silent steps while the note is held: {quiet_steps}")

    times, flux = onset_times(mono, rate)
    onsets = pick_peaks(times, flux, seconds(on) - 0.05, seconds(off))
    misses = []
    for k, s in enumerate(steps):
        nearest = np.min(np.abs(onsets - seconds(s))) if len(onsets) else math.inf
        if nearest > 0.02:
            misses.append((k, round(seconds(s), 3)))
    print(f"{len(onsets)} onsets detected while the note is held, "
          f"{len(steps) - len(misses)} of {len(steps)} step starts matched within 20 ms")
    failures.expect(not misses, f"no onset at these steps (index, second): {misses}")

    inside = (times >= seconds(on)) & (times <= seconds(off))
    seg = flux[inside] - flux[inside].mean()
    ac = np.correlate(seg, seg, mode="full")[len(seg) - 1:]
    lag_seconds = np.arange(len(ac)) * (times[1] - times[0])
    window = (lag_seconds >= 0.03) & (lag_seconds <= 1.0)
    period = float(lag_seconds[window][np.argmax(ac[window])])
    print(f"onsets repeat every {period * 1000:.1f} ms")
    failures.expect(abs(period - step) <= 0.05 * step,
                    f"onsets repeat every {period * 1000:.1f} ms, the step is {step * 1000:.1f} ms")

    # The engine without any host renders the same note at the same tempo; the
    # recording through Ardour must be that sound, step for step.
    reference = render_held_note(cli, f"{out_dir}/reference.wav", rate, bpm, end, note, on, off, render_options)
    held.reference = reference
    lag, overall, level, step_fits = fit_to_render(held, reference)
    print(f"against {rendered}: offset {lag} samples, correlation {overall:.5f}, level {level:+.2f} dB")
    failures.expect(abs(lag) <= rate // 1000, f"the recording is {lag} samples off the engine's own render")
    failures.expect(overall >= 0.99, f"the recording correlates {overall:.4f} with the engine's own render")
    failures.expect(abs(level) <= 0.5, f"the recording is {level:+.2f} dB off the engine's own render")
    poor = [(k, round(c, 3)) for k, c in enumerate(step_fits) if c < 0.95]
    failures.expect(not poor, f"steps that differ from the engine's own render (index, correlation): {poor}")
    return held


def cmd_audio(args):
    failures = Failures(f"{args.format} recording")
    check_held_note(failures, args.cli, args.timeline, args.capture, args.out_dir)
    failures.finish()


# --------------------------------------------------------------------------
# Restored state


JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def juce_base64_decode(text):
    """JUCE's MemoryBlock::toBase64Encoding format: '<size>.<6-bit characters>', little-endian bits."""
    size_text, _, body = text.partition(".")
    accumulator, bits = 0, 0
    for ch in body:
        accumulator |= JUCE_BASE64.index(ch) << bits
        bits += 6
    return accumulator.to_bytes((bits + 7) // 8, "little")[:int(size_text)]


def juce_base64_encode(data):
    """The inverse of juce_base64_decode, character for character what JUCE writes."""
    accumulator = int.from_bytes(data, "little")
    count = (len(data) * 8 + 5) // 6
    return f"{len(data)}." + "".join(JUCE_BASE64[(accumulator >> (6 * i)) & 63] for i in range(count))


def vst3_chunk_entries(chunk):
    """The entries of a VST3 preset stream's chunk list: (ID, offset, size)."""
    if chunk[:4] != b"VST3":
        raise ValueError("the VST3 chunk is not a VST3 preset stream")
    list_offset = struct.unpack("<q", chunk[40:48])[0]
    if chunk[list_offset:list_offset + 4] != b"List":
        raise ValueError("the VST3 chunk has no chunk list")
    count = struct.unpack("<i", chunk[list_offset + 4:list_offset + 8])[0]
    entries = []
    for i in range(count):
        entry = list_offset + 8 + i * 20
        entries.append((chunk[entry:entry + 4],) + struct.unpack("<qq", chunk[entry + 4:entry + 20]))
    return entries


def vst3_component_data(chunk):
    """The component ('Comp') entry of the VST3 preset stream Ardour stores, as
    the plug-in's own block and the private data JUCE's wrapper appends to it
    (a zero, the data, its size and a marker, all read from the end)."""
    for cid, offset, size in vst3_chunk_entries(chunk):
        if cid == b"Comp":
            data = chunk[offset:offset + size]
            break
    else:
        raise ValueError("the VST3 chunk has no component state")
    marker = b"JUCEPrivateData"
    if not data.endswith(marker):
        return data, b""
    private_size = struct.unpack("<Q", data[-len(marker) - 8:-len(marker)])[0]
    own = len(data) - len(marker) - 8 - private_size - 8
    return data[:own], data[own:]


def vst3_component_state(chunk):
    """The plug-in's own block in the component entry of a VST3 preset stream."""
    return vst3_component_data(chunk)[0]


def vst3_with_component_state(chunk, block):
    """The preset stream with the plug-in's own block replaced by `block` and
    every other byte of every entry kept: the entries' data in the order it
    was, then the chunk list in its order with the new offsets."""
    entries = vst3_chunk_entries(chunk)
    _, private = vst3_component_data(chunk)
    body, placed = bytearray(chunk[:48]), {}
    for cid, offset, size in sorted(entries, key=lambda e: e[1]):
        data = block + private if cid == b"Comp" else chunk[offset:offset + size]
        placed[cid] = (len(body), len(data))
        body += data
    body[40:48] = struct.pack("<q", len(body))
    body += b"List" + struct.pack("<i", len(entries))
    for cid, _, _ in entries:
        body += cid + struct.pack("<qq", *placed[cid])
    return bytes(body)


def plugin_state_text(session_dir, snapshot, fmt):
    """Where a saved session keeps the plug-in's state, as text: the file
    (the LV2 state.ttl, or the .ardour for the VST3) and the text in it
    that encodes the state (JUCE's state string, or the chunk's Base64)."""
    tree = ElementTree.parse(f"{session_dir}/{snapshot}.ardour")
    kind = fmt.lower()
    processors = [p for p in tree.iter("Processor") if p.get("type") == kind]
    if len(processors) != 1:
        raise ValueError(f"{snapshot}.ardour has {len(processors)} {fmt} processors, wanted 1")
    processor = processors[0]
    if fmt == "LV2":
        state_dir = processor.find("lv2").get("state-dir")
        path = f"{session_dir}/plugins/{processor.get('id')}/{state_dir}/state.ttl"
        with open(path) as f:
            m = re.search(r':StateString>\s+"([^"]*)"', f.read())
        if not m:
            raise ValueError("the LV2 state holds no JUCE state string")
        return path, m.group(1)
    return f"{session_dir}/{snapshot}.ardour", processor.find("vst3").find("chunk").text.strip()


def plugin_state_block(session_dir, snapshot, fmt):
    _, text = plugin_state_text(session_dir, snapshot, fmt)
    if fmt == "LV2":
        return juce_base64_decode(text)
    return vst3_component_state(base64.b64decode(text))


def replace_plugin_state_block(session_dir, snapshot, fmt, block):
    """Puts `block` into a saved session as the plug-in's state, where and as
    Ardour keeps it, changing nothing else in the file."""
    path, text = plugin_state_text(session_dir, snapshot, fmt)
    if fmt == "LV2":
        replacement = juce_base64_encode(block)
    else:
        replacement = base64.b64encode(vst3_with_component_state(base64.b64decode(text), block)).decode("ascii")
    with open(path) as f:
        content = f.read()
    if content.count(text) != 1:
        raise ValueError(f"the plug-in's state appears {content.count(text)} times in {path}, wanted once")
    with open(path, "w") as f:
        f.write(content.replace(text, replacement))


def state_show(cli, block_path):
    """What `quillmere-cli state show` reads from a block: every parameter's
    value and text, and the text of its line on the block's tuning (None for
    a block without one), which has no value column."""
    result = subprocess.run([cli, "state", "show", block_path], capture_output=True, text=True)
    if result.returncode != 0:
        raise ValueError(f"quillmere-cli refuses the restored state: {result.stdout}{result.stderr}")
    values, tuning = {}, None
    for line in result.stdout.splitlines():
        fields = line.split(None, 2)
        if fields[0] == "tuning":
            tuning = line.split(None, 1)[1]
        else:
            values[fields[0]] = (float(fields[1]), fields[2] if len(fields) > 2 else "")
    return values, tuning


def state_values(cli, block_path):
    return state_show(cli, block_path)[0]


def cmd_restored(args):
    failures = Failures(f"{args.format} reopened session")
    params = load_parameters(args.cli)
    by_id = {p["id"]: p for p in params}
    plan = read_plan(args.plan)

    # What the host took when the values were set.
    with open(args.host_set) as f:
        readback = {fields[0]: (float(fields[2]), float(fields[3]))
                    for fields in (line.rstrip("\n").split("\t") for line in f)}
    for pid, name, plain, norm in plan:
        sent, got = readback[pid]
        failures.expect(close(got, sent, 1e-6 * max(1, abs(sent))), f"{pid}: the host read {got} right after setting {sent}")

    # Expected plain values: what was planned, as the plug-in receives it.
    expected = {p["id"]: p["default"] for p in params}
    for pid, name, plain, norm in plan:
        p = by_id[pid]
        expected[pid] = denormalise(p, float32(norm)) if args.format == "VST3" else float32(plain)

    block = plugin_state_block(args.session_dir, "reopened", args.format)
    block_path = f"{args.out_dir}/reopened_state.bin"
    with open(block_path, "wb") as f:
        f.write(block)
    try:
        restored = state_values(args.cli, block_path)
    except ValueError as e:
        failures.expect(False, str(e))
        failures.finish()
    failures.expect(len(restored) == len(params), f"the restored state lists {len(restored)} parameters")
    planned = {pid for pid, *_ in plan}
    for p in params:
        pid = p["id"]
        if not failures.expect(pid in restored, f"{pid} is missing from the restored state"):
            continue
        value, text = restored[pid]
        what = "the value set through the host" if pid in planned else "its default"
        failures.expect(close(value, expected[pid], tolerance(p)),
                        f"{pid}: the plug-in restored {value} ({text}), wanted {what} {expected[pid]}")
    for pid, *_ in plan:
        if pid in restored:
            print(f"restored {pid} = {restored[pid][0]:g} ({restored[pid][1]})")

    # What the host shows after reopening.
    _, controls = read_host_tsv(args.host_reopened)
    if args.format == "VST3":
        shown = {c["name"]: c["value"] for c in controls}
        for p in params:
            want = normalise(p, expected[p["id"]])
            got = shown.get(p["name"])
            if failures.expect(got is not None, f"no host control named {p['name']!r} after reopening"):
                failures.expect(close(got, want, 1e-4),
                                f"{p['id']}: the host shows {got} after reopening, wanted {want}")
    else:
        # Ardour saves no value for LV2 property controls in the session, and
        # its controls are not refreshed from the plug-in's restored state: they
        # read 0 after reopening, as they read 0 rather than the defaults on a
        # new instance. Reported, not checked: the plug-in's own state above is
        # what reopening a project brings back.
        prefix = f"property-{args.lv2_uri}:"
        shown = {c["name"][len(prefix):]: c["value"] for c in controls if c["name"].startswith(prefix)}
        agree = sum(1 for p in params if p["id"] in shown and close(shown[p["id"]], expected[p["id"]], tolerance(p)))
        print(f"note: Ardour's LV2 property controls agree with the restored state for {agree} of {len(params)} "
              f"parameters (they are not refreshed from the plug-in's state)")
    failures.finish()


# --------------------------------------------------------------------------
# The host's preset menu


def load_presets(cli):
    out = subprocess.run([cli, "presets"], check=True, capture_output=True, text=True).stdout
    return [p for p in json.loads(out) if p["source"] == "factory"]


def cmd_labels(args):
    """The first factory preset of every category and the last one of the list:
    every family and the plain synth, loaded one after another, so that a
    preset that failed to load shows as the previous one's values. Ardour 7.3
    deadlocks loading a .vstpreset file of a JUCE plug-in (VST3PI::load_state
    holds the lock that the controller's restartComponent call waits for), so
    for the VST3 the presets are looked up, and their files checked here."""
    presets = load_presets(args.cli)
    chosen = []
    for p in presets:
        if not any(c["category"] == p["category"] for c in chosen):
            chosen.append(p)
    if presets[-1] not in chosen:
        chosen.append(presets[-1])
    with open(args.out, "w") as f:
        f.write("offer\tInit\n")
        f.writelines(("load" if p in chosen and args.format == "LV2" else "offer") + "\t" + p["name"] + "\n"
                     for p in presets)


def state_xml_text(block):
    """The XML text of a saved-state block: JUCE's binary XML, "VC2!", the
    text's length (32 bits, little-endian), the text and a zero byte."""
    if block[:4] != b"VC2!":
        raise ValueError("the state block does not begin with VC2!")
    length = struct.unpack("<I", block[4:8])[0]
    if len(block) != 8 + length + 1 or block[-1] != 0:
        raise ValueError(f"the state block is {len(block)} bytes long, its length field says {length} + 9")
    return block[8:8 + length].decode("utf-8")


def state_root(block):
    """The root element of a saved-state block."""
    return ElementTree.fromstring(state_xml_text(block))


def state_preset_name(block):
    """The preset attribute of the saved-state block's root element, or None."""
    return state_root(block).get("preset")


def cmd_presets(args):
    failures = Failures(f"{args.format} preset menu")
    presets = load_presets(args.cli)
    params = load_parameters(args.cli)

    with open(args.host_presets) as f:
        rows = [line.rstrip("\n").split("\t") for line in f]
    listed = [fields[1] for fields in rows if fields[0] == "listed"]
    offered = [fields[1] for fields in rows if fields[0] == "offered"]
    missing = [fields[1] for fields in rows if fields[0] == "missing"]

    # The LV2's presets are the plug-in's programs, Init and the factory
    # presets (the bundle's pset:Preset entries); the VST3's are the
    # .vstpreset files installed beside it, the factory presets.
    expected = [p["name"] for p in presets] + (["Init"] if args.format == "LV2" else [])
    if args.format == "VST3":
        missing = [label for label in missing if label != "Init"]

    # The instance's preset menu offers every one by name.
    failures.expect(not missing, f"the host's preset menu lacks {len(missing)}: {', '.join(missing[:6])}")
    print(f"the instance's preset menu offers {len(offered)} presets by name")

    # The plug-in selector's list, each once (Ardour sorts them by label).
    print(f"Ardour's plug-in info lists {len(listed)} {args.format} presets: " + ", ".join(listed[:6]) + (", ..." if len(listed) > 6 else ""))
    not_once = [name for name in expected if listed.count(name) != 1]
    failures.expect(not not_once, f"the plug-in selector does not list exactly once: {', '.join(not_once[:6])}")

    with open(args.host_loaded) as f:
        loaded = [line.rstrip("\n").split("\t") for line in f]
    if args.format == "LV2":
        failures.expect(len(loaded) >= 6, f"only {len(loaded)} presets were loaded through the host")
    else:
        # The installed files: each holds the state the editor's load gives.
        for p in presets:
            path = f"{args.vst3_presets}/{p['name']}.vstpreset"
            with open(path, "rb") as f:
                data = f.read()
            failures.expect(data[8:40].decode() == args.vst3_class_id,
                            f"{p['name']}: the file is for class {data[8:40]!r}, Ardour knows {args.vst3_class_id}")
            (list_offset,) = struct.unpack("<q", data[40:48])
            entry = data[list_offset + 8:list_offset + 28]
            failures.expect(entry[:4] == b"Comp", f"{p['name']}: no component chunk")
            offset, size = struct.unpack("<qq", entry[4:20])
            block_path = f"{args.out_dir}/file-state.bin"
            with open(block_path, "wb") as out:
                out.write(data[offset:offset + size])
            expected_path = f"{args.out_dir}/file-expected.state"
            subprocess.run([args.cli, "state", "--preset", p["name"], "-o", expected_path], check=True, capture_output=True)
            got, want = state_values(args.cli, block_path), state_values(args.cli, expected_path)
            differing = [q["id"] for q in params if not close(got[q["id"]][0], want[q["id"]][0], tolerance(q))]
            failures.expect(not differing, f"{p['name']}.vstpreset: {len(differing)} parameters differ from --preset")
        print(f"checked {len(presets)} .vstpreset files against quillmere-cli --preset")
    for fields in loaded:
        _, n, label, ok, snapshot, last = fields
        failures.expect(ok == "true", f"{label}: load_preset answered {ok}")
        failures.expect(last == label, f"{label}: the host shows {last!r} as the last preset loaded")

        block = plugin_state_block(args.session_dir, snapshot, args.format)
        block_path = f"{args.out_dir}/{snapshot}.state"
        with open(block_path, "wb") as out:
            out.write(block)
        expected_path = f"{args.out_dir}/{snapshot}-expected.state"
        subprocess.run([args.cli, "state", "--preset", label, "-o", expected_path], check=True, capture_output=True)
        try:
            got = state_values(args.cli, block_path)
            want = state_values(args.cli, expected_path)
        except ValueError as e:
            failures.expect(False, f"{label}: {e}")
            continue

        differing = [p["id"] for p in params if not close(got[p["id"]][0], want[p["id"]][0], tolerance(p))]
        failures.expect(not differing, f"{label}: after the host loaded it, {len(differing)} parameters differ from "
                                       f"quillmere-cli --preset: " + ", ".join(differing[:6]))
        failures.expect(state_preset_name(block) == label,
                        f"{label}: the plug-in's state names the preset {state_preset_name(block)!r}")
        print(f"loaded {label!r} through the host: {len(params) - len(differing)} of {len(params)} parameters as the editor loads it")
    failures.finish()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)

    p = sub.add_parser("plan")
    p.add_argument("--cli", required=True)
    p.add_argument("--out", required=True)
    p.set_defaults(run=cmd_plan)

    p = sub.add_parser("parameters")
    p.add_argument("--format", choices=["LV2", "VST3"], required=True)
    p.add_argument("--cli", required=True)
    p.add_argument("--host", required=True)
    p.add_argument("--plugin-info", required=True)
    p.add_argument("--bundle", required=True)
    p.add_argument("--scan-log")
    p.add_argument("--expected-count", type=int, default=87)
    p.set_defaults(run=cmd_parameters)

    p = sub.add_parser("audio")
    p.add_argument("--format", choices=["LV2", "VST3"], required=True)
    p.add_argument("--cli", required=True)
    p.add_argument("--timeline", required=True)
    p.add_argument("--capture", required=True)
    p.add_argument("--out-dir", required=True)
    p.set_defaults(run=cmd_audio)

    p = sub.add_parser("restored")
    p.add_argument("--format", choices=["LV2", "VST3"], required=True)
    p.add_argument("--cli", required=True)
    p.add_argument("--plan", required=True)
    p.add_argument("--host-set", required=True)
    p.add_argument("--host-reopened", required=True)
    p.add_argument("--session-dir", required=True)
    p.add_argument("--out-dir", required=True)
    p.add_argument("--lv2-uri", default="")
    p.set_defaults(run=cmd_restored)

    p = sub.add_parser("labels")
    p.add_argument("--format", choices=["LV2", "VST3"], required=True)
    p.add_argument("--cli", required=True)
    p.add_argument("--out", required=True)
    p.set_defaults(run=cmd_labels)

    p = sub.add_parser("presets")
    p.add_argument("--format", choices=["LV2", "VST3"], required=True)
    p.add_argument("--cli", required=True)
    p.add_argument("--host-presets", required=True)
    p.add_argument("--host-loaded", required=True)
    p.add_argument("--session-dir", required=True)
    p.add_argument("--out-dir", required=True)
    p.add_argument("--vst3-presets", default="")
    p.add_argument("--vst3-class-id", default="")
    p.set_defaults(run=cmd_presets)

    args = parser.parse_args()
    args.run(args)


if __name__ == "__main__":
    main()
