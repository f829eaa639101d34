#!/usr/bin/env python3
"""Writes the fuzzers' seed corpora into tests/fuzz/corpus.

usage: tests/fuzz/make_seeds.py [path/to/quillmere-cli]   (default build/bin/quillmere-cli)

State seeds are blocks the command-line tool saves (the processor's own
getStateInformation), plus hand-made variants of them; MIDI seeds are small
standard MIDI files written byte by byte. The seeds only steer the fuzzers
towards the interesting formats: a change of parameter layout does not make
them wrong, so they need regenerating only to follow a format change.
"""

import base64
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def write(folder, name, data):
    path = os.path.join(HERE, "corpus", folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


# ---------------------------------------------------------------------------
# saved-state blocks: "VC2!", 32-bit little-endian length, XML text, zero byte

def block(xml_text):
    text = xml_text.encode("utf-8")
    return b"VC2!" + struct.pack("<I", len(text) + 1) + text + b"\0"


def xml_of(state):
    length = struct.unpack("<I", state[4:8])[0]
    return state[8:8 + length].rstrip(b"\0").decode("utf-8")


def cli_state(cli, *settings):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "seed.state")
        arguments = [cli, "state", "-o", path]
        for setting in settings:
            arguments += ["--set", setting]
        subprocess.run(arguments, check=True)
        with open(path, "rb") as source:
            return source.read()


def state_seeds(cli):
    default = cli_state(cli)
    write("state", "default.state", default)
    write("state", "dorian-12-steps.state", cli_state(cli, "scale=Dorian", "steps=12", "traversal=Ping Pong"))
    write("state", "chaos-effects.state", cli_state(cli, "mathFamily=Chaos", "chaosFormula=Henon X", "chaosIterations=64",
                                                    "delayEnabled=on", "reverbEnabled=on", "filterMode=Notch"))
    write("state", "extremes.state", cli_state(cli, "steps=64", "mathRange=24", "filterCutoff=20000", "filterResonance=1",
                                               "filterDrive=12", "delayFeedback=0.88", "output=6", "attack=5", "release=10"))

    text = xml_of(default)
    # Accepted whatever the letter case of the root tag.
    write("state", "lower-case-root.state", block(text.replace("PARAMETERS", "parameters")))
    # Another root tag: refused.
    write("state", "other-root.state", block(text.replace("PARAMETERS", "PRESET")))
    # Only a few parameters: the others keep their current values.
    write("state", "few-params.state", block('<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS>'
                                             '<PARAM id="steps" value="7.0"/><PARAM id="scale" value="3"/>'
                                             '<PARAM id="unknownId" value="1.0"/><PARAM value="2"/></PARAMETERS>'))
    # Values no host should store: out of range, not numbers, not finite.
    write("state", "odd-values.state", block('<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS>'
                                             '<PARAM id="steps" value="1e30"/><PARAM id="output" value="-inf"/>'
                                             '<PARAM id="filterCutoff" value="abc"/><PARAM id="gate" value="-0.5"/>'
                                             '<PARAM id="mathFamily" value="4.6"/><PARAM id="delayTime" value=""/>'
                                             '</PARAMETERS>'))
    # A tuning: 19 equal steps with a keyboard mapping, and a just scale
    # alone, as the processor stores the files' text (Base64) in the state.
    def tuned(scale, mapping=None):
        element = '<TUNING scaleFile="seed.scl" scale="%s"' % base64.b64encode(scale).decode()
        if mapping is not None:
            element += ' mappingFile="seed.kbm" mapping="%s"' % base64.b64encode(mapping).decode()
        return block(text.replace("</PARAMETERS>", element + "/></PARAMETERS>"))

    nineteen = b"19 equal\n19\n" + b"".join(b"%.6f\n" % (1200.0 * i / 19) for i in range(1, 20))
    white_keys = b"! white keys\n12\n0\n127\n60\n69\n440.0\n19\n0\nx\n3\nx\n6\n8\nx\n11\nx\n14\nx\n17\n"
    write("state", "tuning-19-equal.state", tuned(nineteen, white_keys))
    write("state", "tuning-just.state", tuned(b"just\r\n 4\r\n9/8\r\n5/4\r\n3/2 fifth\r\n2"))

    # Length field larger than the block, and smaller than the text.
    write("state", "length-too-large.state", default[:4] + struct.pack("<I", 0xFFFFFFFF) + default[8:])
    write("state", "length-too-small.state", default[:4] + struct.pack("<I", 40) + default[8:])
    # Truncated blocks: inside the XML, just past the header, and 8 bytes.
    write("state", "truncated-half.state", default[:len(default) // 2])
    write("state", "truncated-header.state", default[:12])
    write("state", "truncated-8-bytes.state", default[:8])


# ---------------------------------------------------------------------------
# standard MIDI files

def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, 0x80 | (value & 0x7F))
        value >>= 7
    return bytes(out)


def header(format_type, tracks, division):
    return b"MThd" + struct.pack(">IHHH", 6, format_type, tracks, division)


def track(events):
    body = b"".join(vlq(delta) + bytes(data) for delta, data in events)
    return b"MTrk" + struct.pack(">I", len(body)) + body


END = [0xFF, 0x2F, 0x00]


def tempo(microseconds):
    return [0xFF, 0x51, 0x03] + list(struct.pack(">I", microseconds)[1:])


def midi_seeds():
    # Format 0: one note at 120 bpm.
    write("midi", "format0-one-note.mid", header(0, 1, 96) + track([
        (0, tempo(500000)), (0, [0x90, 60, 100]), (96, [0x80, 60, 0]), (0, END)]))

    # Format 1: a tempo map track (with a tempo change) and a note track with
    # pedal, pitch wheel, a controller, running status and velocity-0 note-offs.
    write("midi", "format1-tempo-map.mid", header(1, 2, 480) + track([
        (0, tempo(1000000)), (0, [0xFF, 0x58, 0x04, 4, 2, 24, 8]), (960, tempo(400000)), (0, END)]) + track([
        (0, [0xFF, 0x03, 0x04] + list(b"keys")),
        (0, [0xB0, 64, 127]), (0, [0x90, 48, 90]), (240, [52, 80]), (240, [55, 70]),
        (120, [0xE0, 0x00, 0x60]), (120, [0x90, 48, 0]), (0, [52, 0]), (0, [55, 0]),
        (480, [0xB0, 64, 0]), (0, [0xB3, 7, 100]), (0, [0x9F, 127, 127]), (1, [0x8F, 127, 64]),
        (0, [0xB0, 123, 0]), (0, END)]))

    # Sysex, a long delta time, a meta text event and channel pressure.
    write("midi", "sysex-and-meta.mid", header(0, 1, 120) + track([
        (0, [0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7]), (0, [0xFF, 0x01, 0x05] + list(b"hello")),
        (0x0FFFFFFF, [0x90, 64, 64]), (10, [0xD0, 40]), (10, [0xC0, 5]), (10, [0x80, 64, 0]), (0, END)]))

    # An unknown chunk (counted among the header's tracks) before the track.
    write("midi", "unknown-chunk.mid", header(1, 2, 96) + b"XFIH" + struct.pack(">I", 4) + b"abcd" + track([
        (0, [0x90, 60, 100]), (48, [0x80, 60, 0]), (0, END)]))

    # Refused: SMPTE time (25 fps, 40 ticks per frame), no tracks, not MIDI.
    write("midi", "smpte-time.mid", header(0, 1, 0xE728) + track([(0, [0x90, 60, 100]), (40, [0x80, 60, 0]), (0, END)]))
    write("midi", "header-only.mid", header(0, 0, 96))
    write("midi", "not-midi.mid", b"RIFF\x04\x00\x00\x00WAVE")
    # Track length claiming more bytes than the file has, and a note left on.
    write("midi", "truncated-track.mid", header(0, 1, 96) + b"MTrk" + struct.pack(">I", 0x7FFFFFFF) + bytes([0, 0x90, 60, 100, 10]))
    # Tick division 1 and many tempo changes in a row.
    write("midi", "many-tempi.mid", header(0, 1, 1) + track(
        [(1, tempo(1 + i * 40000)) for i in range(32)] + [(0, [0x90, 72, 1]), (1, [0x80, 72, 0]), (0, END)]))


def main():
    cli = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "bin", "quillmere-cli")
    state_seeds(cli)
    midi_seeds()


if __name__ == "__main__":
    main()
