#!/usr/bin/python3
"""Drags the export button out of the running standalone into a GTK window.

Everything happens on a private X server (Xvfb) with real pointer events
(xdotool, through XTEST), so the drag goes through JUCE's XDND code exactly as
a user's would, and the receiving side is drop_target.py, which knows nothing
of JUCE. The standalone runs with a private HOME (its audio settings live in
~/.config), whose ~/.asoundrc makes ALSA's default device a "null" device:
the pattern shown by the editor is computed by the audio callback, so without
running audio the button would never become available.

Two drags are made, one after the other. The second one only starts if the
first one was properly finished (JUCE refuses a new drag while it believes
the old one is running), and it must produce a second, separately named file.

Exit status: 0 passed, 1 failed, 77 when the tools are missing.
"""

import argparse
import base64
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from system_test import Failure, Processes, check, log, skip, start_x_server, wait_for  # noqa: E402



try:
    import gi

    gi.require_version("Gdk", "3.0")
    gi.require_version("Gtk", "3.0")
    from gi.repository import Gdk
except (ImportError, ValueError) as error:
    skip("GTK 3 for Python is missing (python3-gi, gir1.2-gtk-3.0): %s" % error)

try:
    import mido
except ImportError:
    skip("mido is missing (python3-mido)")

for tool in ("Xvfb", "xdotool"):
    if shutil.which(tool) is None:
        skip("%s is missing (Debian packages xvfb, xdotool)" % tool)

HERE = os.path.dirname(os.path.abspath(__file__))

SCREEN_WIDTH, SCREEN_HEIGHT = 2200, 1000

# The editor's design canvas and where the views sit on the CORE page, in the
# editor's own units (see PluginEditor.cpp: resized(), and PatternView.cpp:
# getExportButtonBounds()).
DESIGN_WIDTH, DESIGN_HEIGHT = 1180, 772
CONTENT_OFFSET_Y = 52
MATH_DISPLAY = (548, 128, 586, 252)
CORE_TAB_CENTRE = (37 + 53, 15 + 15)

# JUCE's standalone window draws its own frame: a 26 pixel title bar inside a
# 4 pixel border. Nothing here relies on it unchecked: the button is only
# pressed once a screenshot shows it at the computed place.
FRAME_BORDER, TITLE_BAR = 4, 26

TIMEOUT_X_SERVER = 10.0
TIMEOUT_WINDOW = 10.0
TIMEOUT_BUTTON = 20.0
TIMEOUT_DROP = 10.0
# The whole run, below CTest's limit, so that a hanging step still ends with
# a message and with every started process stopped.
TIMEOUT_RUN = 50


#==============================================================================
#==============================================================================
class Screen:
    def __init__(self, display_name, artifacts):
        self.display = Gdk.Display.open(display_name)
        check(self.display is not None, "cannot open %s with GDK" % display_name)
        self.root = self.display.get_default_screen().get_root_window()
        self.artifacts = artifacts

    def grab(self, left=0, top=0, width=SCREEN_WIDTH, height=SCREEN_HEIGHT):
        return Gdk.pixbuf_get_from_window(self.root, left, top, width, height)

    def save(self, name):
        if self.artifacts:
            path = os.path.join(self.artifacts, name)
            self.grab().savev(path, "png", [], [])
            log("screenshot %s" % path)

    def pixels(self, rect):
        return bytes(self.grab(*rect).get_pixels())

    def same_picture(self, rect, reference):
        """Whether rect shows what reference (bytes from pixels) showed.

        JUCE antialiases a shape a level or two differently depending on
        where the repainted region that contains it begins, and the editor
        repaints only what changed, so a button back at rest may be painted
        within another region than before: two levels per channel are the
        same picture. The button's dragging look differs by far more.
        """
        now = self.pixels(rect)
        return len(now) == len(reference) and all(abs(a - b) <= 2 for a, b in zip(now, reference))

    def count_accent_pixels(self, rect):
        """Pixels of the export button's cyan outline and icon within rect.

        While the pattern is incomplete or silent, the button is drawn in
        faint white; only an available button shows its accent colour.
        """
        left, top, width, height = rect
        pixbuf = self.grab(left, top, width, height)
        pixels = pixbuf.get_pixels()
        stride, channels = pixbuf.get_rowstride(), pixbuf.get_n_channels()
        count = 0
        for row in range(height):
            base = row * stride
            for column in range(width):
                r, g, b = pixels[base + column * channels: base + column * channels + 3]
                if g >= 90 and b >= 100 and g - r >= 40 and b - r >= 40:
                    count += 1
        return count


def xdotool(display, *arguments):
    result = subprocess.run(["xdotool"] + [str(a) for a in arguments], env=dict(os.environ, DISPLAY=display),
                            capture_output=True, text=True, timeout=10)
    check(result.returncode == 0 or arguments[0] == "search",
          "xdotool %s failed: %s" % (" ".join(map(str, arguments)), result.stderr.strip()))
    return result.stdout


def find_window(display, name, process):
    def probe():
        check(process.poll() is None, "the standalone exited early with status %s" % process.poll())
        ids = xdotool(display, "search", "--onlyvisible", "--name", "^%s$" % name).split()
        if not ids:
            return None
        fields = dict(line.split("=", 1) for line in xdotool(display, "getwindowgeometry", "--shell", ids[0]).split())
        return int(ids[0]), int(fields["X"]), int(fields["Y"]), int(fields["WIDTH"]), int(fields["HEIGHT"])

    first = wait_for("the standalone's window", TIMEOUT_WINDOW, probe)
    # The window may still be placed or sized right after it appears.
    time.sleep(0.5)
    second = wait_for("the standalone's window", TIMEOUT_WINDOW, probe)
    check(first == second, "the standalone's window keeps moving: %s then %s" % (first, second))
    return second


class EditorGeometry:
    """Maps the editor's design coordinates to the screen."""

    def __init__(self, window):
        _, x, y, width, height = window
        inner_width = width - 2 * FRAME_BORDER
        inner_height = height - TITLE_BAR - 2 * FRAME_BORDER
        self.scale = min(inner_width / DESIGN_WIDTH, inner_height / DESIGN_HEIGHT)
        # The editor centres the scaled canvas in its bounds.
        self.left = x + FRAME_BORDER + (inner_width - DESIGN_WIDTH * self.scale) / 2
        self.top = y + FRAME_BORDER + TITLE_BAR + (inner_height - DESIGN_HEIGHT * self.scale) / 2

    def point(self, design_x, design_y):
        return round(self.left + design_x * self.scale), round(self.top + design_y * self.scale)

    def export_button(self):
        x, y, width, height = MATH_DISPLAY
        y += CONTENT_OFFSET_Y
        left, top = self.point(x + width - 112, y + height - 41)
        right, bottom = self.point(x + width - 10, y + height - 16)
        return left, top, right - left, bottom - top


#==============================================================================
def drag(display, screen, start, end, snapshot_name):
    """Presses at start, moves in small steps to end and releases there."""
    x0, y0 = start
    x1, y1 = end
    xdotool(display, "mousemove", "--sync", x0, y0)
    time.sleep(0.3)
    xdotool(display, "mousedown", 1)
    time.sleep(0.2)

    # Past the 6 pixel threshold first, which is where the drag starts.
    for dx in (3, 8, 14):
        xdotool(display, "mousemove", x0 + dx, y0)
        time.sleep(0.05)
    time.sleep(0.3)

    steps = 30
    for i in range(1, steps + 1):
        t = i / steps
        xdotool(display, "mousemove", round(x0 + 14 + (x1 - x0 - 14) * t), round(y0 + (y1 - y0) * t))
        time.sleep(0.03)

    # A few moves inside the target, so that it answers a position with a
    # status that accepts the drop before the button is released.
    for dx, dy in ((4, 0), (4, 4), (0, 4), (0, 0)):
        xdotool(display, "mousemove", x1 + dx, y1 + dy)
        time.sleep(0.1)
    time.sleep(0.2)
    screen.save(snapshot_name)
    xdotool(display, "mouseup", 1)


def read_midi(path):
    midi = mido.MidiFile(path)
    check(midi.type == 0, "%s: MIDI file type %d, expected 0" % (path, midi.type))
    check(midi.ticks_per_beat == 960, "%s: %d ticks per beat, expected 960" % (path, midi.ticks_per_beat))
    check(len(midi.tracks) == 1, "%s: %d tracks, expected 1" % (path, len(midi.tracks)))

    track = midi.tracks[0]
    names = [m.name for m in track if m.type == "track_name"]
    check(len(names) == 1 and names[0], "%s: no track name" % path)
    check(track and track[-1].type == "end_of_track", "%s: the track does not end with end-of-track" % path)

    sounding = {}
    notes = []
    now = 0
    for message in track:
        now += message.time
        if message.type == "note_on" and message.velocity > 0:
            check(message.note not in sounding, "%s: note %d starts twice at tick %d" % (path, message.note, now))
            sounding[message.note] = now
            notes.append((now, message.note, message.velocity))
        elif message.type == "note_off" or (message.type == "note_on" and message.velocity == 0):
            check(message.note in sounding, "%s: note %d ends without starting at tick %d" % (path, message.note, now))
            check(now > sounding.pop(message.note), "%s: note %d has no length" % (path, message.note))
    check(not sounding, "%s: notes %s never end" % (path, sorted(sounding)))
    check(notes, "%s: no note_on events" % path)
    return names[0], notes, now


def check_drop(drop, export_folder, number):
    entries = drop["uris"]
    check(drop["target"] == "text/uri-list", "drop %d arrived as %s" % (number, drop["target"]))
    check(len(entries) == 1, "drop %d carried %d URIs (raw %r), expected one file" % (number, len(entries), drop["raw"]))
    entry = entries[0]
    uri = entry["uri"]
    log("drop %d: %s" % (number, uri))

    check(uri.startswith("file://"), "drop %d: %r is not a file:// URI" % (number, uri))
    check("error" not in entry, "drop %d: the target could not use %r: %s" % (number, uri, entry.get("error")))
    check(not entry.get("host"), "drop %d: %r names a host" % (number, uri))
    # text/uri-list holds URIs, escaped as RFC 2483 asks; the export folder's
    # name has a space, which must arrive as %20 for strict receivers.
    check(" " not in uri and "%20" in uri, "drop %d: %r is not a properly escaped URI" % (number, uri))

    path = entry["path"]
    check(os.path.realpath(os.path.dirname(path)) == os.path.realpath(export_folder),
          "drop %d: %s is not in the export folder %s" % (number, path, export_folder))
    check(re.fullmatch(r"Quillmere_[^/]+_\d+steps\d*\.mid", os.path.basename(path)),
          "drop %d: unexpected file name %s" % (number, os.path.basename(path)))
    check(os.path.isfile(path), "drop %d: %s no longer exists after the drop" % (number, path))

    received = base64.b64decode(entry["bytes"])
    check(len(received) > 14, "drop %d: the target read %d bytes from %s" % (number, len(received), path))
    with open(path, "rb") as stream:
        on_disk = stream.read()
    check(received == on_disk, "drop %d: %s changed after the target read it" % (number, path))
    check(received[:4] == b"MThd", "drop %d: %s is not a standard MIDI file" % (number, path))

    name, notes, length = read_midi(path)
    steps = int(re.search(r"_(\d+)steps", os.path.basename(path)).group(1))
    check(len(notes) <= steps, "drop %d: %d notes in a %d step cycle" % (number, len(notes), steps))
    log("drop %d: %s, track %r, %d notes, %d ticks, %d bytes" % (number, os.path.basename(path), name, len(notes),
                                                                length, len(on_disk)))
    return path, on_disk


#==============================================================================
def run(arguments, processes, work):
    artifacts = arguments.artifacts
    if artifacts:
        os.makedirs(artifacts, exist_ok=True)
        for old in os.listdir(artifacts):
            if old.endswith((".png", ".log", ".json")):
                os.remove(os.path.join(artifacts, old))

    home = os.path.join(work, "home")
    temporary = os.path.join(work, "tmp")
    os.makedirs(home)
    os.makedirs(temporary)
    with open(os.path.join(home, ".asoundrc"), "w") as stream:
        # JUCE lists "default" even when no card exists; as a null device it
        # opens anywhere and keeps the audio callback running.
        stream.write("pcm.!default { type null }\n")

    logs = artifacts or work
    x_log = open(os.path.join(logs, "xvfb.log"), "w")
    display = start_x_server(processes, x_log, SCREEN_WIDTH, SCREEN_HEIGHT, TIMEOUT_X_SERVER)
    log("X server on %s" % display)

    environment = dict(os.environ, DISPLAY=display, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                       TMPDIR=temporary)
    environment.pop("XAUTHORITY", None)
    environment.pop("WAYLAND_DISPLAY", None)
    export_folder = os.path.join(temporary, "Morvane Audio", "Quillmere MIDI")

    screen = Screen(display, artifacts)

    app_log = open(os.path.join(logs, "standalone.log"), "w")
    app = processes.start("standalone", [arguments.standalone], env=environment, stdout=app_log,
                          stderr=subprocess.STDOUT, cwd=work)

    window = find_window(display, "Quillmere", app)
    log("standalone window 0x%x at %d,%d, %dx%d" % window)
    editor = EditorGeometry(window)
    button = editor.export_button()
    button_centre = (button[0] + button[2] // 2, button[1] + button[3] // 2)

    # The drop target goes to the right of the standalone, clear of its window.
    target_left = window[1] + window[3] + 60
    check(target_left + 340 <= SCREEN_WIDTH, "no room for the drop target beside the standalone")
    ready_file = os.path.join(work, "target-ready.json")
    report_file = os.path.join(work, "target-report.json")
    target_log = open(os.path.join(logs, "drop-target.log"), "w")
    target = processes.start(
        "drop target",
        [sys.executable, os.path.join(HERE, "drop_target.py"), "--report", report_file, "--ready", ready_file,
         "--drops", "2", "--x", str(target_left), "--y", str(button_centre[1] - 130), "--width", "340",
         "--height", "260", "--timeout", str(TIMEOUT_RUN)],
        env=environment, stdout=target_log, stderr=subprocess.STDOUT)

    def target_ready():
        check(target.poll() is None, "the drop target exited early with status %s" % target.poll())
        if not os.path.exists(ready_file):
            return None
        with open(ready_file) as stream:
            return json.load(stream)

    area = wait_for("the drop target's window", TIMEOUT_WINDOW, target_ready)
    log("drop target 0x%x at %d,%d, %dx%d" % (area["xid"], area["x"], area["y"], area["width"], area["height"]))
    drop_point = (area["x"] + area["width"] // 2, area["y"] + area["height"] // 2)

    # CORE is the first page and the one a fresh start shows; a click on its
    # tab makes sure of it whatever the saved state says.
    xdotool(display, "mousemove", "--sync", *editor.point(*CORE_TAB_CENTRE))
    xdotool(display, "click", 1)
    # Away from the button, so that the check below sees it unhovered.
    xdotool(display, "mousemove", "--sync", *editor.point(700, 700))

    log("export button expected at %d,%d, %dx%d (scale %.3f)" % (button + (editor.scale,)))
    try:
        accent = wait_for("the export button to become available", TIMEOUT_BUTTON,
                          lambda: (lambda n: n if n >= 80 else None)(screen.count_accent_pixels(button)),
                          interval=0.5)
    except Failure:
        screen.save("button-unavailable.png")
        raise
    log("export button available (%d accent pixels)" % accent)
    screen.save("1-before-drag.png")
    resting = screen.pixels(button)

    leftovers = os.listdir(export_folder) if os.path.isdir(export_folder) else []
    check(not leftovers, "the export folder is not empty before the drag: %s" % leftovers)

    drag(display, screen, button_centre, drop_point, "2-first-drag-over-target.png")
    wait_for("the drop target to report the first drop", TIMEOUT_DROP, lambda: os.path.exists(report_file))
    # Once the target has finished the drop, the button leaves its dragging
    # look ("DROP IN DAW") and is drawn as before the drag.
    try:
        wait_for("the export button to return to rest after the drop", 3.0,
                 lambda: screen.same_picture(button, resting))
    finally:
        screen.save("3-after-first-drop.png")

    check(app.poll() is None, "the standalone exited during the first drag (status %s)" % app.poll())

    drag(display, screen, button_centre, drop_point, "4-second-drag-over-target.png")
    try:
        target.wait(timeout=TIMEOUT_DROP)
    except subprocess.TimeoutExpired:
        pass
    screen.save("5-after-second-drop.png")
    check(app.poll() is None, "the standalone exited during the second drag (status %s)" % app.poll())

    check(os.path.exists(report_file), "the drop target received no drop (exit status %s); see %s" % (
        target.poll(), os.path.join(logs, "drop-target.log")))
    with open(report_file) as stream:
        report = json.load(stream)
    if artifacts:
        with open(os.path.join(artifacts, "target-report.json"), "w") as stream:
            json.dump(report, stream, indent=1)

    drops = report["drops"]
    check(drops, "the drop target received no drop")
    first_path, first_bytes = check_drop(drops[0], export_folder, 1)
    check(len(drops) == 2, "the second drag delivered nothing: the first one was probably never finished "
                           "(the standalone still thought it was running)")
    second_path, second_bytes = check_drop(drops[1], export_folder, 2)
    check(second_path != first_path, "both drops delivered the same file %s" % first_path)
    check(first_bytes == second_bytes, "two drags of one unchanged pattern gave different files")
    stem = os.path.splitext(os.path.basename(first_path))[0]
    check(os.path.basename(second_path) == stem + "2.mid",
          "the second file is %s, expected the first name numbered: %s2.mid" % (os.path.basename(second_path), stem))

    if arguments.cli:
        # The same instrument, run without a window, must write the same bytes
        # for the same (default) settings.
        reference = os.path.join(work, "reference.mid")
        result = subprocess.run([arguments.cli, "export-midi", "-o", reference], env=environment,
                                capture_output=True, text=True, timeout=30)
        check(result.returncode == 0, "quillmere-cli export-midi failed: %s" % result.stderr.strip())
        with open(reference, "rb") as stream:
            check(stream.read() == first_bytes, "the dropped file differs from quillmere-cli export-midi's")
        log("identical to quillmere-cli export-midi's file")


def out_of_time(*_):
    raise Failure("the run took longer than %d s" % TIMEOUT_RUN)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--standalone", required=True, help="the built standalone program")
    parser.add_argument("--cli", help="quillmere-cli, to compare the dropped file with its export")
    parser.add_argument("--artifacts", help="folder for screenshots and logs (kept)")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    arguments = parser.parse_args()

    if not os.access(arguments.standalone, os.X_OK):
        print("FAILED: no standalone program at %s" % arguments.standalone, flush=True)
        return 1

    work = tempfile.mkdtemp(prefix="quillmere-drag-")
    processes = Processes()
    status = 1
    signal.signal(signal.SIGALRM, out_of_time)
    signal.alarm(TIMEOUT_RUN)
    try:
        run(arguments, processes, work)
        print("PASSED", flush=True)
        status = 0
    except Failure as failure:
        print("FAILED: %s" % failure, flush=True)
    finally:
        signal.alarm(0)
        processes.stop_all()
        if arguments.keep or status != 0:
            log("temporary files kept in %s" % work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    log("done")
    return status


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main())
