#!/usr/bin/python3
"""Checks that the source folders form layers: each folder includes only from
itself and the folders below it, in the order docs/ARCHITECTURE.md lists
under "## Layers". The one file allowed to reach up is the one that makes the
editor (the processor's createEditor).

    /usr/bin/python3 tools/layers/check-layers.py [ROOT]

Prints every include that reaches up or sideways and exits 1 if any does.
"""

import os
import re
import sys

ALLOWED_UPWARD = {"source/core/PluginProcessor.cpp": {"editor"}}


def read_layers(root):
    text = open(os.path.join(root, "docs", "ARCHITECTURE.md"), encoding="utf-8").read()
    section = re.search(r"^## Layers\n(.*?)(?=^## )", text, re.S | re.M)
    if not section:
        sys.exit("docs/ARCHITECTURE.md has no '## Layers' section")
    # Rows of the table: | n | `folder` | ... ; lowest first.
    return re.findall(r"^\|\s*\d+\s*\|\s*`([a-z/]+)`", section.group(1), re.M)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    layers = read_layers(root)
    rank = {folder: i for i, folder in enumerate(layers)}
    source = os.path.join(root, "source")
    problems = []

    for folder in sorted(os.listdir(source)):
        if folder not in rank:
            problems.append(f"source/{folder} is not in the layer table")
            continue
        for directory, _, files in os.walk(os.path.join(source, folder)):
            for name in files:
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(directory, name)
                relative = os.path.relpath(path, root)
                for number, line in enumerate(open(path, encoding="utf-8"), 1):
                    match = re.match(r'\s*#\s*include\s+"([a-z]+)/', line)
                    if not match:
                        continue
                    target = match.group(1)
                    if target not in rank:
                        problems.append(f"{relative}:{number}: includes from {target}, which is not a layer")
                    elif rank[target] > rank[folder] and target not in ALLOWED_UPWARD.get(relative, ()):
                        problems.append(f"{relative}:{number}: {folder} (layer {rank[folder] + 1}) includes "
                                        f"{target} (layer {rank[target] + 1}), which is above it")

    for problem in problems:
        print(problem)
    if not problems:
        print(f"{len(layers)} layers, no include reaches up: " + " < ".join(layers))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
