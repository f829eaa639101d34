#!/usr/bin/env python3
"""Rewrites the scale points of a JUCE 7.0.5 LV2 bundle's dsp.ttl in parameter units.

JUCE 7.0.5's LV2 wrapper writes lv2:default, lv2:minimum and lv2:maximum of each
parameter in the parameter's own units, but the values of its scale points
(the item list of a choice, the steps of an integer) normalised to 0 ... 1.
Hosts match the parameter's value against the scale points, so a choice shows
the wrong item. This puts each scale point at minimum + value * (maximum -
minimum), which is the index of a choice item or the integer itself.
"""

import re
import sys


def fix(text: str) -> str:
    output = []
    minimum = maximum = None

    for line in text.splitlines(keepends=True):
        if m := re.match(r"\s*lv2:minimum\s+(\S+)", line):
            minimum = float(m.group(1))
        elif m := re.match(r"\s*lv2:maximum\s+(\S+)", line):
            maximum = float(m.group(1).rstrip(";"))
        elif re.match(r"^\S", line):
            minimum = maximum = None  # a new subject begins

        if (m := re.match(r"(\s*rdf:value\s+)(\S+)(\s*;.*)", line, re.S)) and minimum is not None and maximum is not None:
            value = minimum + float(m.group(2)) * (maximum - minimum)
            line = f"{m.group(1)}{round(value):d}{m.group(3)}"

        output.append(line)

    return "".join(output)


def main() -> int:
    path = sys.argv[1]
    with open(path, encoding="utf-8") as f:
        original = f.read()
    fixed = fix(original)
    if fixed != original:
        with open(path, "w", encoding="utf-8") as f:
            f.write(fixed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
