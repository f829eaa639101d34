#!/usr/bin/python3
"""Checks the Ardour run with a project whose instrument holds a tuning.

  block     write a Scala scale of 19 equal steps and the saved-state block
            of the instrument's defaults with that scale in it, as the
            plug-in keeps a loaded tuning (and as `quillmere-cli state
            --scl` writes it)
  inject    put that block into a saved session as the plug-in's state,
            where Ardour keeps it, as a project made on another machine
            brings it
  audio     the recording the reopened project made of a held key: the
            render of the tuned state, not the untuned one, and the first
            step at the pitch of its key in 19 equal steps
  restored  the plug-in's state in the snapshot saved after that: the
            tuning's element with the scale's bytes, and the parameters

The pitch to expect follows from the scale this script writes (key 69 stays
at 440 Hz without a keyboard mapping, each key a nineteenth of an octave from
the next); the key each step plays and the sound to expect come from
`quillmere-cli render` of the tuned state, never from numbers written down
here.
"""

import argparse
import base64
import math
import os
import subprocess
import sys
from xml.sax.saxutils import quoteattr

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_ardour_run import (Failures, check_held_note, close, fit_to_render, load_parameters,  # noqa: E402
                              midi_note_ons, plugin_state_block, render_held_note, replace_plugin_state_block,
                              state_root, state_show, state_xml_text, tolerance, np)

DIVISIONS = 19
SCALE_FILE = "nineteen-equal.scl"
# How far the first step's pitch may be from its key's in the scale. In 19
# equal steps a key sounds 37 cents from its twelve-equal pitch for every
# key it lies from A4.
CENTS = 3.0


def scale_bytes():
    """A Scala file of DIVISIONS equal steps to the octave, with the comment
    lines and Windows line endings a file from another machine may well
    have, so that anything rewriting the text on its way would show."""
    lines = [f"! {SCALE_FILE}", "!", f"{DIVISIONS} equal steps of the octave", f" {DIVISIONS}", "!"]
    lines += [f" {1200 * k / DIVISIONS:.10f}" for k in range(1, DIVISIONS + 1)]
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def tuning_elements(block):
    return state_root(block).findall("TUNING")


def cmd_block(args):
    failures = Failures("the tuned state")
    scale = scale_bytes()
    scale_path = f"{args.out_dir}/{SCALE_FILE}"
    with open(scale_path, "wb") as f:
        f.write(scale)

    default_path = f"{args.out_dir}/default.state"
    subprocess.run([args.cli, "state", "-o", default_path], check=True, capture_output=True, text=True)
    with open(default_path, "rb") as f:
        default = f.read()
    failures.expect(not tuning_elements(default), "the defaults' state already holds a tuning")

    # The element the processor writes for a loaded scale without a keyboard
    # mapping, after the parameters and before the root's end.
    text = state_xml_text(default)
    end_tag = "</PARAMETERS>"
    if not failures.expect(text.endswith(end_tag), f"the state's XML does not end with {end_tag}"):
        failures.finish()
    element = (f"<TUNING scaleFile={quoteattr(SCALE_FILE)} "
               f"scale={quoteattr(base64.b64encode(scale).decode('ascii'))}/>")
    tuned_text = (text[:-len(end_tag)] + element + end_tag).encode("utf-8")
    tuned = default[:4] + len(tuned_text).to_bytes(4, "little") + tuned_text + b"\0"
    tuned_path = f"{args.out_dir}/tuned.state"
    with open(tuned_path, "wb") as f:
        f.write(tuned)

    print(f"{SCALE_FILE}: {len(scale)} bytes; the defaults' state {len(default)} bytes, with the tuning "
          f"{len(tuned)} bytes")

    # The instrument reads the tuning from it, with every value where the
    # defaults have it.
    try:
        (want, untuned), (got, reading) = state_show(args.cli, default_path), state_show(args.cli, tuned_path)
        failures.expect(got == want, "the tuned state restores other values than the defaults")
        failures.expect(untuned is None, f"quillmere-cli reads a tuning from the defaults' state: {untuned}")
        print(f"quillmere-cli state show: {reading}")
        failures.expect(reading is not None and SCALE_FILE in reading,
                        f"quillmere-cli does not read the tuning from {SCALE_FILE} in the state: {reading}")
    except ValueError as e:
        failures.expect(False, str(e))

    # The tool loading the scale itself writes the block made here, so the
    # run tries what a user's project holds.
    own_path = f"{args.out_dir}/scl-option.state"
    subprocess.run([args.cli, "state", "--scl", scale_path, "-o", own_path], check=True, capture_output=True)
    with open(own_path, "rb") as f:
        own = f.read()
    failures.expect(own == tuned, f"quillmere-cli state --scl writes {len(own)} bytes unlike the "
                                  f"{len(tuned)} of the block made here")
    print(f"quillmere-cli state --scl {SCALE_FILE} writes {'the same' if own == tuned else 'other'} bytes")
    failures.finish()


def cmd_inject(args):
    failures = Failures(f"{args.format} session with the tuned state")
    with open(args.block, "rb") as f:
        tuned = f.read()

    # The instance the session was made with saved its own state, untuned,
    # so a tuning found after reopening can only have come from the block.
    saved = plugin_state_block(args.session_dir, args.snapshot, args.format)
    with open(f"{args.out_dir}/session_state.bin", "wb") as f:
        f.write(saved)
    failures.expect(not tuning_elements(saved), f"{args.snapshot}: the new instance saved a tuning")

    replace_plugin_state_block(args.session_dir, args.snapshot, args.format, tuned)
    now = plugin_state_block(args.session_dir, args.snapshot, args.format)
    failures.expect(now == tuned, f"{args.snapshot}: the session now holds {len(now)} bytes of state, not the "
                                  f"{len(tuned)} of the tuned block")
    print(f"{args.snapshot}: replaced the plug-in's {len(saved)}-byte state with the {len(tuned)}-byte tuned one")
    failures.finish()


def peak_frequency(segment, rate):
    """The frequency of the strongest component of `segment`: the top bin of
    its Hann-windowed spectrum, zero-padded to bins of under 0.05 Hz (a
    quarter of a cent at 300 Hz), refined by a parabola through the log
    magnitudes of that bin and its neighbours."""
    size = 1 << 20
    spectrum = np.abs(np.fft.rfft(segment * np.hanning(len(segment)), size))
    k = int(np.argmax(spectrum[1:-1])) + 1
    a, b, c = np.log(spectrum[k - 1:k + 2] + 1e-300)
    return (k + 0.5 * (a - c) / (a - 2 * b + c)) * rate / size


def cents(frequency, reference):
    return 1200 * math.log2(frequency / reference)


def cmd_audio(args):
    failures = Failures(f"{args.format} recording of the tuned project")

    # Everything a held note is checked for, against the render of the state
    # the project brought, tuning and all.
    tuned_midi = f"{args.out_dir}/tuned.mid"
    held = check_held_note(failures, args.cli, args.timeline, args.capture, args.out_dir,
                           ["--state", args.block, "--midi-out", tuned_midi], "the render of the tuned state")

    # The same key without the tuning must not fit, or the check above could
    # pass with the tuning ignored.
    untuned = render_held_note(args.cli, f"{args.out_dir}/untuned.wav", held.rate, held.bpm, held.end, held.note,
                               held.on, held.off, ["--state", args.untuned_block])
    lag, overall, level, steps = fit_to_render(held, untuned)
    print(f"against the render of the defaults without the tuning: best offset {lag} samples, correlation "
          f"{overall:.4f}; steps correlating 0.95 or more: {sum(c >= 0.95 for c in steps)} of {len(steps)}")
    failures.expect(overall < 0.5, f"the recording also fits the untuned render (correlation {overall:.4f} at "
                                   f"{lag} samples), as if the tuning were ignored")

    # The first step on its own: the key it plays, as the render of the tuned
    # state played it, and that key's pitch in the scale.
    note_ons, division = midi_note_ons(tuned_midi)
    if not failures.expect(bool(note_ons), "the render of the tuned state played no note"):
        failures.finish()
    tick, key = note_ons[0]
    at = tick / division * 60 / held.bpm * held.rate
    failures.expect(abs(at - held.on) <= held.rate / 1000,
                    f"the render's first note-on is at sample {at:.0f}, the key went down at {held.on}")
    expected = 440 * 2 ** ((key - 69) / DIVISIONS)
    twelve = 440 * 2 ** ((key - 69) / 12)
    first = slice(held.on, held.on + held.step_samples)
    recorded = peak_frequency(held.mono[first], held.rate)
    rendered = peak_frequency(held.reference.mean(axis=1)[first], held.rate)
    print(f"first step: key {key}; {DIVISIONS} equal steps put it at {expected:.3f} Hz (twelve at {twelve:.3f} Hz, "
          f"{cents(twelve, expected):+.1f} cents from it); recorded {recorded:.3f} Hz "
          f"({cents(recorded, expected):+.3f} cents), rendered {rendered:.3f} Hz ({cents(rendered, expected):+.3f} cents)")
    failures.expect(abs(cents(twelve, expected)) > 4 * CENTS,
                    f"the first step's key {key} sounds nearly alike in both tunings, so its pitch proves nothing")
    failures.expect(abs(cents(recorded, expected)) <= CENTS,
                    f"the first step sounds at {recorded:.3f} Hz, {cents(recorded, expected):+.2f} cents from key "
                    f"{key}'s {expected:.3f} Hz in {DIVISIONS} equal steps")
    failures.expect(abs(cents(rendered, expected)) <= CENTS,
                    f"the render's first step sounds at {rendered:.3f} Hz, {cents(rendered, expected):+.2f} cents "
                    f"from key {key}'s {expected:.3f} Hz")
    failures.finish()


def cmd_restored(args):
    failures = Failures(f"{args.format} tuning after reopening")
    with open(args.scl, "rb") as f:
        scale = f.read()
    with open(args.block, "rb") as f:
        tuned = f.read()

    block = plugin_state_block(args.session_dir, args.snapshot, args.format)
    block_path = f"{args.out_dir}/{args.snapshot}.state"
    with open(block_path, "wb") as f:
        f.write(block)

    elements = tuning_elements(block)
    if not failures.expect(len(elements) == 1, f"the plug-in saved {len(elements)} tunings, wanted one"):
        failures.finish()
    element = elements[0]
    failures.expect(set(element.keys()) == {"scaleFile", "scale"},
                    f"the tuning's attributes are {sorted(element.keys())}, wanted scaleFile and scale alone")
    failures.expect(element.get("scaleFile") == os.path.basename(args.scl),
                    f"the tuning names the file {element.get('scaleFile')!r}, not {os.path.basename(args.scl)!r}")
    try:
        saved_scale = base64.b64decode(element.get("scale", ""), validate=True)
    except ValueError as e:
        failures.expect(False, f"the tuning's scale is no Base64: {e}")
        saved_scale = b""
    failures.expect(saved_scale == scale, f"the scale came back as {len(saved_scale)} bytes unlike the "
                                          f"{len(scale)} of {os.path.basename(args.scl)}")
    print(f"the plug-in saved the tuning {element.get('scaleFile')!r} with {len(saved_scale)} bytes of scale, "
          f"{'the same bytes as' if saved_scale == scale else 'other bytes than'} the file")

    # The instrument reads the same tuning from it, and the parameters came
    # back with it.
    params = load_parameters(args.cli)
    try:
        (got, reading), (want, wanted) = state_show(args.cli, block_path), state_show(args.cli, args.block)
        failures.expect(reading == wanted, f"quillmere-cli reads the tuning of the saved state as {reading!r}, "
                                           f"that of the tuned state as {wanted!r}")
        differing = [p["id"] for p in params if not close(got[p["id"]][0], want[p["id"]][0], tolerance(p))]
        failures.expect(not differing, f"{len(differing)} parameters differ from the tuned state: "
                                       + ", ".join(differing[:6]))
    except (KeyError, ValueError) as e:
        failures.expect(False, f"cannot compare the parameters: {e}")
    print(f"the whole state is {'byte for byte' if block == tuned else 'not byte for byte'} the one put into "
          f"the session ({len(block)} and {len(tuned)} bytes)")
    failures.finish()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)

    p = sub.add_parser("block")
    p.add_argument("--cli", required=True)
    p.add_argument("--out-dir", required=True)
    p.set_defaults(run=cmd_block)

    p = sub.add_parser("inject")
    p.add_argument("--format", choices=["LV2", "VST3"], required=True)
    p.add_argument("--session-dir", required=True)
    p.add_argument("--snapshot", required=True)
    p.add_argument("--block", required=True)
    p.add_argument("--out-dir", required=True)
    p.set_defaults(run=cmd_inject)

    p = sub.add_parser("audio")
    p.add_argument("--format", choices=["LV2", "VST3"], required=True)
    p.add_argument("--cli", required=True)
    p.add_argument("--timeline", required=True)
    p.add_argument("--capture", required=True)
    p.add_argument("--block", required=True)
    p.add_argument("--untuned-block", required=True)
    p.add_argument("--out-dir", required=True)
    p.set_defaults(run=cmd_audio)

    p = sub.add_parser("restored")
    p.add_argument("--format", choices=["LV2", "VST3"], required=True)
    p.add_argument("--cli", required=True)
    p.add_argument("--session-dir", required=True)
    p.add_argument("--snapshot", required=True)
    p.add_argument("--block", required=True)
    p.add_argument("--scl", required=True)
    p.add_argument("--out-dir", required=True)
    p.set_defaults(run=cmd_restored)

    args = parser.parse_args()
    args.run(args)


if __name__ == "__main__":
    main()
