#!/usr/bin/python3
"""Proves that two builds of quillmere-cli behave identically.

A restructuring must not change what the instrument does: patterns, exported
MIDI, rendered audio, saved-state bytes, editor pictures and every word the
tool prints. This script feeds both builds the same few hundred seeded random
settings and compares everything they produce, byte for byte (pictures pixel
for pixel when their PNG bytes differ), so that any build can be checked
against an earlier one:

    xvfb-run -a /usr/bin/python3 tools/compare/compare-builds.py \\
        --old /path/to/old/quillmere-cli --new build/bin/quillmere-cli

A build that appends parameters to the table is compared with
--added-parameters ID,ID: where the new build lists or saves those parameters
at their defaults (the 'params' listing, 'state show', saved-state blocks),
the entries are taken out of its output before the comparison, so that a run
without differences proves that everything else is as before and that the
two builds' states differ by exactly those entries. An added parameter at
another value, or anywhere else, is still a difference.

Options: --cases N (default 300), --seed S, --jobs J (default 2),
--work DIR (where both builds run; what differs stays there, with the inputs
its commands read), --keep (keep identical outputs too), --only 3,17 (just
those cases), --skip-snapshots (no X display needed), --show N (differences
printed in full). The default 300 cases take about 4 minutes of CPU time (9
minutes on two cores busy with other work too); the seconds column of the
summary says where it goes.

The parameters, their ranges and choice items are read from the OLD build's
'params', so the settings stay valid when the new build adds parameters.
Case K with seed S is the same whatever --cases is, so a difference found in a
long run can be rerun alone with --only K. Every difference is printed with
the exact commands that reproduce it; the exit code is 1 when anything differs,
2 when the run could not be made (missing build, no X display).
"""

import argparse
import concurrent.futures
import json
import os
import random
import re
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

PAGES = ["core", "waves", "geometry", "sequences", "chaos", "bitwise",
         "oscilloscope", "synth-fx", "env", "filter"]
SNAPSHOT_EVERY = 10          # cases 0, 10, 20, ... also take a picture of every page
EXPORT_FOLDER_EVERY = 5      # cases that export into the export folder as a drag does
RENDER_MIDI_EVERY = 3        # cases that render the exported MIDI file back
RUN_TIMEOUT_SECONDS = 300
SHOWN_LINE_LENGTH = 160


# ---------------------------------------------------------------------------
# Running one command in both builds

class Outcome:
    """What one run of a build left behind: exit code, both streams, and every
    file that appeared in its working folder."""

    def __init__(self, returncode, stdout, stderr, files):
        self.returncode = returncode
        self.stdout = stdout
        self.stderr = stderr
        self.files = files


class Step:
    """One or more commands run in the same fresh folder, once per build.

    `commands` holds argument lists without the executable. Inputs that came out
    of an earlier step (a state block, a MIDI file) are passed by absolute path
    and are always the OLD build's, so that each comparison stands alone."""

    def __init__(self, kind, case, name, commands, read_later=False):
        self.kind = kind
        self.case = case
        self.name = name
        self.commands = commands
        self.read_later = read_later    # later steps of the case read what the old build wrote here

    def folder(self, work):
        return os.path.join(work, "global" if self.case is None else "case-%04d" % self.case, self.name)


def run_in_folder(cli, commands, folder):
    os.makedirs(folder, exist_ok=True)
    # The export folder lives under TMPDIR; pointing it into the run's own
    # folder keeps both builds apart and /tmp clean, and lets the comparison
    # see the files a drag would leave.
    private_tmp = os.path.join(folder, "tmp")
    os.makedirs(private_tmp, exist_ok=True)
    env = dict(os.environ, TMPDIR=private_tmp)

    outcomes = []
    for arguments in commands:
        try:
            done = subprocess.run([cli] + arguments, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=RUN_TIMEOUT_SECONDS)
            outcomes.append(Outcome(done.returncode, done.stdout, done.stderr, None))
        except subprocess.TimeoutExpired as expired:
            outcomes.append(Outcome("timeout after %d s" % RUN_TIMEOUT_SECONDS,
                                    expired.stdout or b"", expired.stderr or b"", None))

    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as handle:
                files[os.path.relpath(path, folder)] = handle.read()

    # Kept beside the folder, where they are not taken for files the build wrote.
    streams = folder + "-streams"
    os.makedirs(streams, exist_ok=True)
    for number, outcome in enumerate(outcomes, 1):
        for name, content in (("stdout", outcome.stdout), ("stderr", outcome.stderr),
                              ("exit", str(outcome.returncode).encode() + b"\n")):
            with open(os.path.join(streams, "%s-%d.txt" % (name, number)), "wb") as handle:
                handle.write(content)
    return outcomes, files


PROGRESS = re.compile(rb"\rrendering \d+%(\n)?")


def normalised(stream, folder):
    """Output with the run's own folder replaced by a placeholder: the builds
    run in different folders and print the paths they wrote. The render
    progress line depends on how long the machine took, so it is dropped."""
    stream = stream.replace(os.fsencode(os.path.abspath(folder)), b"<FOLDER>")
    return PROGRESS.sub(b"", stream)


class AddedParameters:
    """The new build's added parameters and their defaults' texts, taken out
    of its outputs where they stand at their defaults."""

    def __init__(self, identifiers, listing):
        self.by_id = {}
        for identifier in identifiers:
            entry = next((p for p in listing if p["id"] == identifier), None)
            if entry is None:
                raise ValueError("the new build has no parameter '%s'" % identifier)
            self.by_id[identifier] = entry

    def state_block(self, block):
        """A saved-state block ("VC2!", length, XML, zero) without the added
        parameters' PARAM elements at their defaults, its length field
        adjusted; anything else unchanged."""
        if block[:4] != b"VC2!" or len(block) < 8:
            return block
        text = block[8:]
        for identifier, entry in self.by_id.items():
            element = re.compile(rb'<PARAM id="%s" value="([^"]*)"/>' % re.escape(identifier.encode()))
            match = element.search(text)
            if match is not None and self.is_default(entry, match.group(1)):
                text = text[:match.start()] + text[match.end():]
        length = struct.unpack("<I", block[4:8])[0] - (len(block) - 8 - len(text))
        return block[:4] + struct.pack("<I", length) + text

    def state_show(self, stream):
        """'state show' lines (ID, value, text) of the added parameters at their defaults dropped."""
        kept = []
        for line in stream.split(b"\n"):
            words = line.split()
            entry = self.by_id.get(words[0].decode(errors="replace")) if words else None
            if entry is None or len(words) < 2 or not self.is_default(entry, words[1]):
                kept.append(line)
        return b"\n".join(kept)

    def listing(self, stream):
        """The 'params' JSON without the added parameters, if it is that listing."""
        try:
            entries = json.loads(stream)
        except ValueError:
            return stream
        if not isinstance(entries, list) or not all(isinstance(e, dict) and "id" in e for e in entries):
            return stream
        return json.dumps([e for e in entries if e["id"] not in self.by_id], indent=2).encode()

    @staticmethod
    def is_default(entry, text):
        try:
            return float(text) == float(entry["default"])
        except ValueError:
            return False


def reproduction(cli, arguments, folder):
    return "cd %s && TMPDIR=$PWD/tmp %s" % (shlex.quote(folder), " ".join(shlex.quote(a) for a in [cli] + arguments))


def first_text_difference(a, b):
    lines_a = a.split(b"\n")
    lines_b = b.split(b"\n")
    for number, (line_a, line_b) in enumerate(zip(lines_a, lines_b), 1):
        if line_a != line_b:
            return "line %d: old %r / new %r" % (number, line_a[:SHOWN_LINE_LENGTH], line_b[:SHOWN_LINE_LENGTH])
    return "old has %d lines, new %d" % (len(lines_a), len(lines_b))


def first_byte_difference(a, b):
    for offset in range(min(len(a), len(b))):
        if a[offset] != b[offset]:
            return "sizes %d / %d, first difference at byte %d (old 0x%02x, new 0x%02x)" % (
                len(a), len(b), offset, a[offset], b[offset])
    return "sizes %d / %d, one is a prefix of the other" % (len(a), len(b))


# ---------------------------------------------------------------------------
# PNG pixels, for pictures whose bytes differ

def decode_png(data):
    """(width, height, rows) with each row a list of (r, g, b, a) in 16 bits,
    for every non-interlaced PNG; enough to tell whether two encodings show the
    same picture."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")

    position = 8
    header = None
    palette = b""
    transparency = b""
    compressed = []
    while position + 8 <= len(data):
        length, chunk_type = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        position += 12 + length
        if chunk_type == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif chunk_type == b"PLTE":
            palette = body
        elif chunk_type == b"tRNS":
            transparency = body
        elif chunk_type == b"IDAT":
            compressed.append(body)
        elif chunk_type == b"IEND":
            break

    if header is None:
        raise ValueError("PNG without a header")
    width, height, depth, colour, _, _, interlace = header
    if interlace:
        raise ValueError("interlaced PNG")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    bits_per_pixel = channels * depth
    filter_distance = max(1, bits_per_pixel // 8)
    stride = (width * bits_per_pixel + 7) // 8
    raw = zlib.decompress(b"".join(compressed))

    rows = []
    previous = bytearray(stride)
    offset = 0
    for _ in range(height):
        kind = raw[offset]
        line = bytearray(raw[offset + 1:offset + 1 + stride])
        offset += 1 + stride
        for i in range(stride):
            left = line[i - filter_distance] if i >= filter_distance else 0
            up = previous[i]
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                up_left = previous[i - filter_distance] if i >= filter_distance else 0
                estimate = left + up - up_left
                distance_left, distance_up, distance_up_left = abs(estimate - left), abs(estimate - up), abs(estimate - up_left)
                if distance_left <= distance_up and distance_left <= distance_up_left:
                    predictor = left
                elif distance_up <= distance_up_left:
                    predictor = up
                else:
                    predictor = up_left
                line[i] = (line[i] + predictor) & 0xFF
        rows.append(_row_pixels(line, width, depth, colour, palette, transparency))
        previous = line
    return width, height, rows


def _row_pixels(line, width, depth, colour, palette, transparency):
    if depth == 16:
        samples = list(struct.unpack(">%dH" % (len(line) // 2), bytes(line)))
        top = 65535
    elif depth == 8:
        samples = list(line)
        top = 255
    else:
        per_byte = 8 // depth
        mask = (1 << depth) - 1
        samples = [(byte >> (8 - depth * (k + 1))) & mask for byte in line for k in range(per_byte)]
        top = mask

    def wide(sample):
        return sample * 65535 // top

    pixels = []
    if colour == 3:
        for index in samples[:width]:
            alpha = transparency[index] if index < len(transparency) else 255
            pixels.append((palette[3 * index] * 257, palette[3 * index + 1] * 257, palette[3 * index + 2] * 257, alpha * 257))
    elif colour == 0:
        pixels = [(wide(s), wide(s), wide(s), 65535) for s in samples[:width]]
    elif colour == 4:
        pixels = [(wide(samples[2 * x]),) * 3 + (wide(samples[2 * x + 1]),) for x in range(width)]
    elif colour == 2:
        pixels = [(wide(samples[3 * x]), wide(samples[3 * x + 1]), wide(samples[3 * x + 2]), 65535) for x in range(width)]
    else:
        pixels = [tuple(wide(s) for s in samples[4 * x:4 * x + 4]) for x in range(width)]
    return pixels


def compare_pictures(old_png, new_png):
    """None when the pictures show the same pixels, else what differs."""
    try:
        old_width, old_height, old_rows = decode_png(old_png)
        new_width, new_height, new_rows = decode_png(new_png)
    except (ValueError, KeyError, zlib.error, struct.error, IndexError) as error:
        return "cannot compare pixels (%s); bytes: %s" % (error, first_byte_difference(old_png, new_png))

    if (old_width, old_height) != (new_width, new_height):
        return "sizes differ: old %d x %d, new %d x %d" % (old_width, old_height, new_width, new_height)

    differing = 0
    first = None
    for y, (old_row, new_row) in enumerate(zip(old_rows, new_rows)):
        if old_row == new_row:
            continue
        for x, (a, b) in enumerate(zip(old_row, new_row)):
            if a != b:
                differing += 1
                if first is None:
                    first = (x, y, a, b)
    if differing == 0:
        return None
    x, y, a, b = first
    return "%d of %d pixels differ; first at (%d, %d): old RGBA16 %s, new %s" % (
        differing, old_width * old_height, x, y, a, b)


# ---------------------------------------------------------------------------
# Comparing a step

class Tally:
    """Counts and the differences found, shared by the worker threads."""

    def __init__(self):
        self.lock = threading.Lock()
        self.steps = {}              # kind -> [compared, different]
        self.files = {}              # file extension -> [compared, different]
        self.differences = []        # (case, kind, [lines])
        self.notes = []              # things worth knowing that are not differences
        self.failing_in_both = {}    # kind -> count of runs that exited non-zero in both builds
        self.durations = []          # (seconds for both builds, case, step name)
        self.seconds = {}            # kind -> seconds spent on it, both builds

    def count(self, table, key, different):
        with self.lock:
            entry = table.setdefault(key, [0, 0])
            entry[0] += 1
            entry[1] += 1 if different else 0


def compare_step(step, options, tally):
    """Runs a step in both builds; True when everything they left is identical."""
    folders = {build: os.path.join(step.folder(options.work), build) for build in ("old", "new")}
    began = time.monotonic()
    notes = []

    def run_both():
        return {build: run_in_folder(getattr(options, build), step.commands, folders[build]) for build in ("old", "new")}

    results = run_both()
    # A run killed from outside (an X server that went away under a loaded
    # machine, a timeout) says nothing about the build; it is run once more,
    # and a build that fails the same way again is reported as it is.
    deaths = ["%s build %s" % (build, describe_exit(outcome.returncode)) for build in ("old", "new")
              for outcome in results[build][0] if not isinstance(outcome.returncode, int) or outcome.returncode < 0]
    if deaths:
        notes.append("case %s %s: %s; ran both builds again" % (step.case, step.name, ", ".join(deaths)))
        shutil.rmtree(step.folder(options.work), ignore_errors=True)
        results = run_both()

    with tally.lock:
        tally.durations.append((time.monotonic() - began, step.case, step.name))
        tally.seconds[step.kind] = tally.seconds.get(step.kind, 0.0) + time.monotonic() - began

    problems = []
    (old_outcomes, old_files), (new_outcomes, new_files) = results["old"], results["new"]

    added = options.added_parameters

    def as_before(stream, build, command):
        """The new build's output with its added parameters at their defaults taken out."""
        if added is None or build == "old":
            return stream
        if command[:1] == ["params"]:
            return added.listing(stream)
        if command[:2] == ["state", "show"]:
            return added.state_show(stream)
        return stream

    for number, (old, new) in enumerate(zip(old_outcomes, new_outcomes)):
        label = "command %d: " % (number + 1) if len(step.commands) > 1 else ""
        command = step.commands[number]
        if old.returncode != new.returncode:
            problems.append("%sexit code old %s, new %s" % (label, describe_exit(old.returncode),
                                                              describe_exit(new.returncode)))
        for stream in ("stdout", "stderr"):
            a = as_before(normalised(getattr(old, stream), folders["old"]), "old", command)
            b = as_before(normalised(getattr(new, stream), folders["new"]), "new", command)
            if added is not None and command[:1] == ["params"] and stream == "stdout":
                a = added.listing(a)   # both in the same layout
            if a != b:
                problems.append("%s%s differs: %s" % (label, stream, first_text_difference(a, b)))
        if old.returncode != 0 and old.returncode == new.returncode and step.kind not in ("invalid input", "help"):
            with tally.lock:
                tally.failing_in_both[step.kind] = tally.failing_in_both.get(step.kind, 0) + 1

    for path in sorted(set(old_files) | set(new_files)):
        extension = os.path.splitext(path)[1] or "(no extension)"
        if path not in new_files or path not in old_files:
            problems.append("file %s written only by the %s build" % (path, "old" if path in old_files else "new"))
            tally.count(tally.files, extension, True)
            continue
        a, b = old_files[path], new_files[path]
        if added is not None:
            b = added.state_block(b)
        different = False
        if a != b:
            if extension == ".png":
                pixels = compare_pictures(a, b)
                if pixels is None:
                    notes.append("case %s %s: %s encoded differently, pixels identical" % (step.case, step.name, path))
                else:
                    problems.append("picture %s: %s" % (path, pixels))
                    different = True
            else:
                problems.append("file %s: %s" % (path, first_byte_difference(a, b)))
                different = True
        tally.count(tally.files, extension, different)

    tally.count(tally.steps, step.kind, bool(problems))
    with tally.lock:
        tally.notes.extend(notes)
        if problems:
            lines = ["case %s, %s:" % (step.case if step.case is not None else "-", step.name)]
            lines += ["  " + problem for problem in problems]
            lines.append("  reproduce:")
            for build in ("old", "new"):
                for arguments in step.commands:
                    lines.append("    " + reproduction(getattr(options, build), arguments, folders[build]))
            tally.differences.append((step.case if step.case is not None else -1, step.kind, lines))

    # Files nobody will look at again go at once, before they reach the disk.
    if not problems and not step.read_later and not options.keep:
        shutil.rmtree(step.folder(options.work), ignore_errors=True)
    return not problems


def describe_exit(returncode):
    if isinstance(returncode, int) and returncode < 0:
        try:
            return "killed by %s" % signal.Signals(-returncode).name
        except ValueError:
            return "killed by signal %d" % -returncode
    return str(returncode)


# ---------------------------------------------------------------------------
# Random settings

class Parameters:
    """The parameters as the old build lists them."""

    def __init__(self, listing):
        self.all = listing
        self.by_id = {p["id"]: p for p in listing}
        formula_ids = [p["id"] for p in listing if p["kind"] == "choice" and p["id"].endswith("Formula")]
        # The family choice is the one whose items name the formula parameters
        # ("Waves" for "waveFormula", ...), found rather than named so that the
        # script keeps working whatever the builds call it.
        prefixes = [identifier[:-len("Formula")].lower() for identifier in formula_ids]
        family = next((p for p in listing if p["kind"] == "choice" and len(p["items"]) == len(prefixes)
                       and all(item.lower().startswith(prefix) for item, prefix in zip(p["items"], prefixes))),
                      None)
        self.family_id = family["id"] if family is not None else None
        self.formulas = []       # (family item, formula parameter ID, formula item)
        if family is not None:
            for family_item, formula_id in zip(family["items"], formula_ids):
                for item in self.by_id[formula_id]["items"]:
                    self.formulas.append((family_item, formula_id, item))


def number_text(rng, value):
    style = rng.random()
    if style < 0.4:
        return repr(value)
    if style < 0.7:
        return "%.3f" % value
    if style < 0.9:
        return "%.6g" % value
    return "%.9g" % value


def random_value(rng, parameter):
    """A valid value in the parameter's own terms, in one of the spellings the
    tool accepts."""
    kind = parameter["kind"]
    start, end = parameter["range"]["start"], parameter["range"]["end"]

    if kind == "bool":
        return rng.choice(["on", "off", "on", "off", "true", "false", "1", "0", "On", "OFF"])

    if kind == "choice":
        index = rng.randrange(len(parameter["items"]))
        item = parameter["items"][index]
        style = rng.random()
        if style < 0.1:
            return str(index)
        if style < 0.15:
            return item.upper()
        if style < 0.2:
            return item.lower()
        return item

    if kind == "int":
        return str(rng.randint(int(start), int(end)))

    style = rng.random()
    if style < 0.08:
        return repr(start)
    if style < 0.16:
        return repr(end)
    if style < 0.24:
        return repr(parameter["default"])
    # Uniform along the knob's travel, as a host automating it would.
    proportion = rng.random()
    skew = parameter["range"]["skew"]
    value = start + (end - start) * (proportion ** (1.0 / skew) if skew != 1 else proportion)
    text = number_text(rng, value)
    # Rounding to fewer digits must not leave the range; the tool compares in
    # single precision and rounding to it is monotonic, so a decimal inside
    # [start, end] stays inside.
    if not start <= float(text) <= end:
        text = repr(min(max(value, start), end))
    return text


def random_assignments(rng, parameters, formula):
    """--set arguments for one case: the family and formula it is about, then a
    random subset of everything else in random order."""
    chosen = []
    if formula is not None:
        family_item, formula_id, formula_item = formula
        chosen.append((parameters.family_id, family_item))
        chosen.append((formula_id, formula_item))

    share = rng.choice([0.0, 0.05, 0.15, 0.3, 0.6, 1.0])
    for parameter in parameters.all:
        if formula is not None and parameter["id"] in (parameters.family_id, formula[1]):
            continue
        if rng.random() < share:
            chosen.append((parameter["id"], random_value(rng, parameter)))

    rng.shuffle(chosen)
    # Now and then a parameter set twice: the last one counts.
    if chosen and rng.random() < 0.1:
        identifier = rng.choice(chosen)[0]
        chosen.append((identifier, random_value(rng, parameters.by_id[identifier])))

    arguments = []
    for identifier, value in chosen:
        arguments += ["--set", "%s=%s" % (identifier, value)]
    return arguments


def random_notes(rng, count_range=(1, 4), latest_start=0.5):
    notes = []
    for _ in range(rng.randint(*count_range)):
        start = round(rng.uniform(0, latest_start), 3)
        end = round(start + rng.uniform(0.0, 0.6), 3)
        entry = "%d:%s:%s" % (rng.randint(24, 100), start, end)
        if rng.random() < 0.5:
            entry += ":%d" % rng.randint(1, 127)
        notes.append(entry)
    return ",".join(notes)


def case_formula(case, plan):
    """Case 0 keeps the defaults; the others go through every formula in turn."""
    return plan[(case - 1) % len(plan)] if case > 0 and plan else None


def case_settings(case, seed, parameters, plan):
    """The --set and --root arguments of a case, and its random source for the
    rest; the same for the case's pictures as for its other steps."""
    rng = random.Random("%s:%d" % (seed, case))
    if case == 0:
        return [], [], rng        # the defaults, as a fresh instance has them
    assignments = random_assignments(rng, parameters, case_formula(case, plan))
    root_arguments = [] if rng.random() < 0.15 else ["--root", str(rng.randint(0, 127))]
    return assignments, root_arguments, rng


def case_steps(case, seed, parameters, plan, work):
    """The steps of one case, in order: later steps read files the old build
    wrote in earlier ones."""
    assignments, root_arguments, rng = case_settings(case, seed, parameters, plan)

    case_folder = os.path.join(work, "case-%04d" % case)
    old_state = os.path.join(case_folder, "state", "old", "case.state")
    old_midi = os.path.join(case_folder, "export-midi", "old", "pattern.mid")

    steps = [
        Step("state", case, "state", [["state"] + assignments + ["-o", "case.state"]], read_later=True),
        Step("state show", case, "state-show", [["state", "show", old_state]]),
        Step("pattern csv", case, "pattern-csv",
             [["pattern"] + root_arguments + assignments + (["--format", "csv"] if rng.random() < 0.3 else [])]),
        Step("pattern json", case, "pattern-json", [["pattern", "--format", "json"] + root_arguments + assignments]),
        Step("pattern --curve csv", case, "curve-csv", [["pattern", "--curve"] + assignments]),
        Step("pattern --curve json", case, "curve-json",
             [["pattern", "--curve", "--format", "json"] + root_arguments + assignments]),
        Step("pattern --state", case, "pattern-from-state",
             [["pattern", "--state", old_state, "--format", rng.choice(["csv", "json"])] + root_arguments
              + (random_assignments(rng, parameters, None)[:4] if case else [])]),
        Step("export-midi", case, "export-midi", [["export-midi"] + root_arguments + assignments + ["-o", "pattern.mid"]],
             read_later=True),
    ]

    if case % EXPORT_FOLDER_EVERY == 0:
        # Twice into the same folder: the second file is numbered, as a second drag's would be.
        steps.append(Step("export-midi to export folder", case, "export-folder",
                          [["export-midi"] + root_arguments + assignments] * 2))

    render = ["render", "-o", "take.wav", "--notes", random_notes(rng), "--tail", str(round(rng.uniform(0.05, 0.4), 2)),
              "--block", str(rng.choice([1, 7, 32, 64, 100, 128, 256, 441, 512, 1024, 4096]))]
    if rng.random() < 0.7:
        render += ["--bpm", rng.choice([str(rng.randint(20, 400)), "%.2f" % rng.uniform(20, 400)])]
    if rng.random() < 0.4:
        render += ["--sample-rate", str(rng.choice([22050, 44100, 48000, 88200, 96000]))]
    if rng.random() < 0.15:
        render += ["--playing", "off"]
    if rng.random() < 0.2:
        render += ["--seconds", str(round(rng.uniform(0.2, 1.2), 2))]
    render += (["--state", old_state] if rng.random() < 0.2 else []) + assignments
    steps.append(Step("render", case, "render", [render]))

    if case % RENDER_MIDI_EVERY == 0:
        # --seconds without --tail fixes the length; a 64-step pattern at 1/1 lasts minutes.
        steps.append(Step("render --midi", case, "render-midi",
                          [["render", "-o", "from-midi.wav", "--midi", old_midi, "--seconds", "1.5",
                            "--block", str(rng.choice([64, 256, 512]))] + assignments]))
    return steps


def snapshot_steps(case, seed, parameters, plan):
    assignments = case_settings(case, seed, parameters, plan)[0]
    rng = random.Random("%s:%d:snapshot" % (seed, case))
    extra = []
    if case > 0:
        extra = ["--seconds", str(round(rng.uniform(0.3, 2.0), 2))]
        if rng.random() < 0.3:
            extra += ["--width", str(rng.randint(885, 1770)), "--height", str(rng.randint(579, 1158))]
        if rng.random() < 0.3:
            extra += ["--notes", random_notes(rng, (1, 3), 1.0)]
    return [Step("snapshot", case, "snapshot-" + page,
                 [["snapshot", "--page", page, "-o", page + ".png"] + extra + assignments]) for page in PAGES]


def global_steps(parameters, work):
    """The tool's own texts, and mistakes: each must be refused in the same
    words with the same exit code."""
    inputs = os.path.join(work, "global", "inputs")
    steps = [Step("params", None, "params", [["params"]]),
             Step("help", None, "help", [["--help"], ["help"], []] + [[c, "--help"] for c in
                                        ["params", "state", "pattern", "render", "export-midi", "snapshot"]])]

    def first_of(kind):
        return next((p for p in parameters.all if p["kind"] == kind), None)

    mistakes = []
    boolean, choice, integer, floating = first_of("bool"), first_of("choice"), first_of("int"), first_of("float")
    if boolean:
        mistakes.append(["pattern", "--set", boolean["id"] + "=maybe"])
    if choice:
        mistakes += [["pattern", "--set", choice["id"] + "=No Such Item"],
                     ["pattern", "--set", "%s=%d" % (choice["id"], len(choice["items"]))],
                     ["pattern", "--set", choice["id"] + "=1.5"],
                     ["state", "--set", choice["id"], "-o", "x.state"]]
    if integer:
        mistakes += [["pattern", "--set", "%s=%d" % (integer["id"], integer["range"]["end"] + 1)],
                     ["export-midi", "--set", integer["id"] + "=2.5", "-o", "x.mid"]]
    if floating:
        mistakes += [["pattern", "--set", "%s=%r" % (floating["id"], floating["range"]["end"] * 2 + 1)],
                     ["state", "--set", floating["id"] + "=nan", "-o", "x.state"],
                     ["render", "--set", floating["id"] + "=", "-o", "x.wav", "--seconds", "0.1"],
                     ["pattern", "--set", floating["id"] + "=1e999"]]
    mistakes += [
        ["pattern", "--set", "noSuchParameter=1"],
        ["pattern", "--root", "128"], ["pattern", "--root", "-1"], ["pattern", "--root", "abc"],
        ["export-midi", "--root", "200", "-o", "x.mid"], ["export-midi", "--root", "", "-o", "x.mid"],
        ["pattern", "--format", "xml"], ["pattern", "--bogus"], ["no-such-command"],
        ["render", "--seconds", "0.1"], ["render", "-o", "x.wav", "--block", "0"],
        ["render", "-o", "x.wav", "--block", "1.5"], ["render", "-o", "x.wav", "--bpm", "1000"],
        ["render", "-o", "x.wav", "--sample-rate", "8000"], ["render", "-o", "x.wav", "--notes", "60:1:0"],
        ["render", "-o", "x.wav", "--playing", "maybe"], ["render", "-o", "no-folder/x.wav", "--seconds", "0.1"],
        ["render", "-o", "x.wav", "--midi", os.path.join(inputs, "garbage.bin")],
        ["export-midi", "-o", "no-folder/x.mid"],
        ["state"], ["state", "show"], ["state", "show", "no-such-file"], ["state", "frobnicate", "x"],
        ["state", "show", os.path.join(inputs, "default.state"), "--set", "steps=8"],
        ["state", "show", os.path.join(inputs, "truncated.state")],
        ["state", "show", os.path.join(inputs, "garbage.bin")],
        ["state", "show", os.path.join(inputs, "not-utf8.state")],
        ["pattern", "--state", os.path.join(inputs, "truncated.state")],
        ["snapshot", "--page", "nowhere", "-o", "x.png"], ["snapshot", "--page", "core"],
        ["snapshot", "-o", "x.png"], ["snapshot", "--page", "core", "-o", "x.png", "--width", "10"],
        ["snapshot", "--page", "core", "-o", "x.png", "--seconds", "0"],
    ]
    for number, arguments in enumerate(mistakes):
        steps.append(Step("invalid input", None, "invalid-%02d" % number, [arguments]))
    return steps


def write_global_inputs(options):
    """State blocks to show and to refuse, made once by the old build."""
    inputs = os.path.join(options.work, "global", "inputs")
    os.makedirs(inputs, exist_ok=True)
    subprocess.run([options.old, "state", "-o", "default.state"], cwd=inputs, check=True,
                   stdout=subprocess.DEVNULL, env=dict(os.environ, TMPDIR=inputs))
    with open(os.path.join(inputs, "default.state"), "rb") as handle:
        block = handle.read()
    with open(os.path.join(inputs, "truncated.state"), "wb") as handle:
        handle.write(block[:len(block) // 2])
    with open(os.path.join(inputs, "not-utf8.state"), "wb") as handle:
        first_id = re.search(rb'id="([^"]*)"', block).group(0)
        handle.write(block.replace(first_id, b'id="\xff\xfe"', 1))
    with open(os.path.join(inputs, "garbage.bin"), "wb") as handle:
        handle.write(bytes(random.Random(options.seed).randrange(256) for _ in range(777)))


# ---------------------------------------------------------------------------

def parse_options():
    parser = argparse.ArgumentParser(description="Compare everything two builds of quillmere-cli produce.")
    parser.add_argument("--old", required=True, help="the build to compare against")
    parser.add_argument("--new", required=True, help="the build under test")
    parser.add_argument("--cases", type=int, default=300, help="number of random settings (default 300)")
    parser.add_argument("--seed", default="1", help="seed of the random settings (default 1)")
    parser.add_argument("--jobs", type=int, default=2, help="commands run at once (default 2)")
    parser.add_argument("--work", help="folder to run in, where the outputs that differ stay; "
                                       "default a temporary folder, removed when nothing differs")
    parser.add_argument("--keep", action="store_true", help="keep the outputs of identical steps too")
    parser.add_argument("--only", help="comma-separated case numbers to run instead of all")
    parser.add_argument("--skip-snapshots", action="store_true", help="compare no editor pictures")
    parser.add_argument("--show", type=int, default=5, help="differences printed in full (default 5)")
    parser.add_argument("--added-parameters", help="comma-separated IDs of parameters the new build appends; "
                                                   "taken out of its listings and states where at their defaults")
    options = parser.parse_args()

    for build in ("old", "new"):
        path = os.path.abspath(getattr(options, build))
        if not (os.path.isfile(path) and os.access(path, os.X_OK)):
            parser.exit(2, "compare-builds: --%s %s is not an executable file\n" % (build, path))
        setattr(options, build, path)

    if not options.skip_snapshots and not os.environ.get("DISPLAY"):
        parser.exit(2, "compare-builds: DISPLAY is not set, and the editor pictures need an X display.\n"
                       "Run under a virtual one:  xvfb-run -a /usr/bin/python3 %s ...\n"
                       "or leave the pictures out with --skip-snapshots.\n" % sys.argv[0])
    return options


def main():
    options = parse_options()
    started = time.monotonic()

    temporary = options.work is None
    options.work = os.path.abspath(options.work or tempfile.mkdtemp(prefix="quillmere-compare-"))
    os.makedirs(options.work, exist_ok=True)

    try:
        listing = subprocess.run([options.old, "params"], stdout=subprocess.PIPE, check=True).stdout
        parameters = Parameters(json.loads(listing))
    except (subprocess.CalledProcessError, ValueError) as error:
        print("compare-builds: cannot read the parameters from '%s params': %s" % (options.old, error), file=sys.stderr)
        return 2
    identifiers = options.added_parameters
    options.added_parameters = None
    if identifiers:
        try:
            listing = subprocess.run([options.new, "params"], stdout=subprocess.PIPE, check=True).stdout
            options.added_parameters = AddedParameters(identifiers.split(","), json.loads(listing))
        except (subprocess.CalledProcessError, ValueError) as error:
            print("compare-builds: --added-parameters: %s" % error, file=sys.stderr)
            return 2
    plan = list(parameters.formulas)
    random.Random("%s:plan" % options.seed).shuffle(plan)
    if not plan:
        print("compare-builds: warning: no family/formula parameters found; cases set random parameters only",
              file=sys.stderr)

    cases = list(range(options.cases))
    if options.only:
        cases = [int(word) for word in options.only.split(",")]

    write_global_inputs(options)
    tally = Tally()

    # Each case's steps run in order (later ones read what the old build wrote
    # earlier); cases, pictures and the global checks run side by side.
    def run_case(case):
        steps = case_steps(case, options.seed, parameters, plan, options.work)
        identical = True
        for step in steps:
            identical = compare_step(step, options, tally) and identical
        if identical and not options.keep:
            for step in steps:
                shutil.rmtree(step.folder(options.work), ignore_errors=True)
        return case, identical

    def run_steps(steps):
        return steps[0].case, all([compare_step(step, options, tally) for step in steps])

    work_items = [(run_steps, global_steps(parameters, options.work))]
    for case in cases:
        work_items.append((run_case, case))
        if not options.skip_snapshots and case % SNAPSHOT_EVERY == 0:
            for step in snapshot_steps(case, options.seed, parameters, plan):
                work_items.append((run_steps, [step]))

    differing_cases = set()
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
        futures = [pool.submit(function, argument) for function, argument in work_items]
        finished = 0
        for future in concurrent.futures.as_completed(futures):
            case, identical = future.result()
            finished += 1
            if not identical:
                differing_cases.add("global" if case is None else case)
            if finished % max(1, len(futures) // 10) == 0:
                print("compare-builds: %d of %d done, %.0f s" % (finished, len(futures), time.monotonic() - started),
                      file=sys.stderr)

    # What is left of identical cases are empty folders; a case with
    # differences is kept whole, with the inputs its commands read.
    if not options.keep:
        for case in cases:
            if case not in differing_cases:
                shutil.rmtree(os.path.join(options.work, "case-%04d" % case), ignore_errors=True)
        if "global" not in differing_cases:
            shutil.rmtree(os.path.join(options.work, "global"), ignore_errors=True)

    elapsed = time.monotonic() - started
    report(options, tally, cases, elapsed, plan)

    if not tally.differences and temporary and not options.keep:
        shutil.rmtree(options.work, ignore_errors=True)
    elif tally.differences:
        print("\noutputs of the differing steps are under %s" % options.work)
    return 1 if tally.differences else 0


def report(options, tally, cases, elapsed, plan):
    print("old: %s" % options.old)
    print("new: %s" % options.new)
    formulas = {case_formula(case, plan) for case in cases} - {None}
    print("%d cases (seed %s, %d jobs), %.1f s; they choose %d of the %d formulas, in %d of the %d families" % (
        len(cases), options.seed, options.jobs, elapsed, len(formulas), len(plan),
        len({family for family, _, _ in formulas}), len({family for family, _, _ in plan})))

    print("\n%-32s %9s %9s %9s" % ("commands", "compared", "differ", "seconds"))
    for kind in sorted(tally.steps):
        compared, different = tally.steps[kind]
        print("%-32s %9d %9d %9.0f" % (kind, compared, different, tally.seconds.get(kind, 0.0)))
    print("\n%-32s %9s %9s" % ("files written", "compared", "differ"))
    for extension in sorted(tally.files):
        compared, different = tally.files[extension]
        print("%-32s %9d %9d" % (extension, compared, different))

    if tally.failing_in_both:
        print("\nruns refused by both builds alike (compared all the same): " +
              ", ".join("%s %d" % (kind, count) for kind, count in sorted(tally.failing_in_both.items())))
    slowest = sorted(tally.durations, reverse=True)[:3]
    print("\nslowest steps (both builds): " + ", ".join("case %s %s %.1f s" % ("-" if case is None else case, name, seconds)
                                                     for seconds, case, name in slowest))
    for note in tally.notes[:10]:
        print("note: " + note)
    if len(tally.notes) > 10:
        print("note: ... and %d more pictures encoded differently with identical pixels" % (len(tally.notes) - 10))

    if not tally.differences:
        print("\nNO DIFFERENCES")
        return

    print("\n%d STEPS DIFFER; the first %d:" % (len(tally.differences), min(options.show, len(tally.differences))))
    for _, _, lines in sorted(tally.differences, key=lambda entry: entry[0])[:options.show]:
        print()
        print("\n".join(lines))


if __name__ == "__main__":
    sys.exit(main())
