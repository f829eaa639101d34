#!/usr/bin/python3
"""The standalone on a JACK server: its ports, a note in, the sound out, the
device it remembers, and the tempo it plays at: its own, or the JACK
transport's.

A private jackd on the dummy back end (no sound card, no realtime) and a
private X server (Xvfb) host the standalone; quillmere-jack-probe, a JACK
client of the test's own, plays one note into the standalone's MIDI input and
records its audio outputs. The recording must be silent before the note and
afterwards be the instrument's own sound: quillmere-cli renders the same note
offline, at the tempo the standalone should play at, and the two must match
once aligned. The steps must also be heard at that tempo: the instrument
plays a short, dry sound here (the settings file gives the standalone that
state), so every step's onset stands out of silence, and the onsets must lie
a whole number of steps (1/16 notes) apart, the shortest gap being one step.

Three runs, each starting the standalone anew:
- "first" starts from a settings file that chooses JACK with the probe as the
  output device, which the standalone must honour (its outputs connect to
  the probe by themselves) and write back when it quits; no tempo is saved,
  so it plays at 120 BPM. After the recording, its tempo is typed into the
  title bar's tempo field and dragged a little higher; the settings it
  writes when it quits must hold that tempo.
- "own-tempo" starts from the file the standalone wrote, in which the test
  puts a tempo of 100 BPM: the standalone plays at 100.
- "jack-transport" starts from the same file, but the probe is now the JACK
  transport's timebase master, rolling at 90 BPM: the standalone follows the
  transport rather than its own tempo.

Screenshots of the title bar, with the tempo field, go to the artifacts
folder (*-title-bar.png).

Exit status: 0 passed, 1 failed, 77 when jackd, Xvfb, xdotool, numpy or GDK
is missing.
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree
from xml.sax.saxutils import quoteattr
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from system_test import Failure, Processes, check, log, skip, start_x_server, wait_for  # noqa: E402


SAMPLE_RATE, PERIOD = 48000, 256
PROBE = "quillmere-probe"
NOTE, VELOCITY = 60, 100
BEFORE, HOLD, AFTER = 1.0, 1.0, 0.5

# A sound whose every step starts out of silence: a millisecond's attack, a
# gate of half a step, the shortest release, no filter sweep. The pattern is
# the default one, whose steps are 1/16 notes and all sound (a fixed gate).
DRY_SOUND = ("attack=0.001", "sustain=1", "release=0.02", "gate=0.5", "filterEnabled=off")
QUARTER_NOTES_PER_STEP = 0.25
DEFAULT_TEMPO, OWN_TEMPO, TRANSPORT_TEMPO = 120.0, 100.0, 90.0
# Typed into the tempo field, then dragged 20 pixels up: ten steps of 1 BPM.
TYPED_TEMPO, DRAG_PIXELS, DRAGGED_TEMPO = 128.0, 20, 138.0

# The sequencer places every step at its exact sample and the graph runs
# synchronously, so onsets come out where the tempo puts them; what is
# allowed is the onset detector's own blur (the first frames of an attack
# may stay under its threshold), a few frames, where 1 BPM off makes six
# steps at 90 BPM 500 frames late.
ONSET_TOLERANCE = 0.001

# Where the tempo field sits in the standalone's window, whose title bar JUCE
# draws inside the window: 8 pixels right of the Options button (x 8 to 68),
# 88 wide, as high as the button (y 6 to 24).
TEMPO_FIELD_CENTRE = (68 + 8 + 88 // 2, 6 + 18 // 2)
TITLE_BAR_CROP = (0, 0, 300, 30)

# Generous on purpose: CI runs this beside other tests on two loaded cores.
TIMEOUT_SERVER = 20.0
TIMEOUT_STANDALONE = 45.0
TIMEOUT_QUIT = 20.0


try:
    import numpy
except ImportError:
    skip("numpy is missing (python3-numpy)")

try:
    import gi

    gi.require_version("Gdk", "3.0")
    from gi.repository import Gdk
except (ImportError, ValueError):
    skip("GDK is missing (python3-gi, gir1.2-gtk-3.0)")

for tool in ("jackd", "Xvfb", "xdotool"):
    if shutil.which(tool) is None:
        skip("%s is missing (Debian packages jackd2, xvfb, xdotool)" % tool)


def jack_ports(environment):
    # A server that stops answering must fail the wait, not hang the script:
    # an attempt that takes too long counts as "not yet", and the caller's
    # wait_for decides at its own deadline.
    try:
        result = subprocess.run(["jack_lsp", "-t"], env=environment, capture_output=True, text=True, timeout=20)
    except subprocess.TimeoutExpired:
        log("jack_lsp did not answer within 20 s")
        return None
    if result.returncode != 0:
        return None
    # jack_lsp -t prints each port followed by an indented line with its type.
    lines = result.stdout.splitlines()
    return {name: kind.strip() for name, kind in zip(lines[::2], lines[1::2])}


def settings_file(home):
    return os.path.join(home, ".config", "Quillmere.settings")


def read_settings(home):
    """The standalone's settings file as {key: value}, an XML value as its text."""
    root = ElementTree.parse(settings_file(home)).getroot()
    settings = {}
    for value in root.findall("VALUE"):
        children = list(value)
        settings[value.get("name")] = ElementTree.tostring(children[0], encoding="unicode") if children \
            else value.get("val")
    return settings


def juce_base64(data):
    """A block as JUCE's MemoryBlock::toBase64Encoding writes it, which is how
    the standalone keeps the processor's state: the size, a dot, then six bits
    a character, taken from the lowest bit of the first byte up."""
    alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    bits = int.from_bytes(data, "little")
    return "%d.%s" % (len(data), "".join(alphabet[(bits >> (6 * i)) & 63] for i in range((len(data) * 8 + 5) // 6)))


def write_first_settings(home, state_block):
    # What JUCE's audio settings dialog stores after the user picks JACK and
    # the probe's client as the output device, and the processor's state as
    # the standalone keeps it.
    setup = ('<DEVICESETUP deviceType="JACK" audioOutputDeviceName="%s" audioInputDeviceName="" '
             'audioDeviceRate="%d" audioDeviceBufferSize="%d"/>' % (PROBE, SAMPLE_RATE, PERIOD))
    os.makedirs(os.path.dirname(settings_file(home)), exist_ok=True)
    with open(settings_file(home), "w") as stream:
        stream.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n'
                     '  <VALUE name="audioSetup" val=%s/>\n  <VALUE name="filterState" val=%s/>\n</PROPERTIES>\n'
                     % (quoteattr(setup), quoteattr(juce_base64(state_block))))


def save_own_tempo(home, bpm):
    """Puts a tempo into the settings file the standalone wrote, as its tempo
    field would have saved it."""
    tree = ElementTree.parse(settings_file(home))
    root = tree.getroot()
    for value in root.findall("VALUE"):
        if value.get("name") == "tempo":
            root.remove(value)
    ElementTree.SubElement(root, "VALUE", name="tempo", val=repr(bpm))
    tree.write(settings_file(home), encoding="UTF-8", xml_declaration=True)


def check_chosen_device(setup_text, where):
    check(setup_text, "%s: no audio setup saved" % where)
    setup = ElementTree.fromstring(setup_text)
    check(setup.get("deviceType") == "JACK", "%s: device type %r, not JACK" % (where, setup.get("deviceType")))
    check(setup.get("audioOutputDeviceName") == PROBE,
          "%s: output device %r, not %s" % (where, setup.get("audioOutputDeviceName"), PROBE))


def make_state_block(cli, work):
    path = os.path.join(work, "dry.state")
    command = [cli, "state", "-o", path]
    for setting in DRY_SOUND:
        command += ["--set", setting]
    result = subprocess.run(command, capture_output=True, text=True, timeout=60)
    check(result.returncode == 0, "quillmere-cli state failed: %s" % result.stderr)
    return path


def render_reference(cli, work, state, bpm, playing):
    """The same note rendered offline from the same state, at the tempo and
    in the transport state the standalone should play with."""
    path = os.path.join(work, "reference-%g.wav" % bpm)
    result = subprocess.run([cli, "render", "-o", path, "--sample-rate", str(SAMPLE_RATE), "--state", state,
                             "--bpm", str(bpm), "--playing", "on" if playing else "off",
                             "--notes", "%d:0:%g:%d" % (NOTE, HOLD, VELOCITY), "--seconds", str(HOLD + AFTER)],
                            capture_output=True, text=True, timeout=120)
    check(result.returncode == 0, "quillmere-cli render failed: %s" % result.stderr)
    with open(path, "rb") as stream:
        data = stream.read()
    # A float WAV from the tool: the samples are the 'data' chunk's.
    position = data.index(b"data") + 8
    return numpy.frombuffer(data[position:], dtype="<f4").reshape(-1, 2)


def analyse(recording, info, reference):
    rate, period = info["sampleRate"], info["period"]
    check(rate == SAMPLE_RATE, "the server runs at %d Hz" % rate)
    note_on = info["noteOnFrame"]

    # Nothing plays before the note has had time to arrive.
    before = numpy.abs(recording[:note_on]).max()
    check(before < 1e-6, "sound before the note was sent (peak %.3g)" % before)

    # The note comes back one cycle later (the probe hears the standalone's
    # output of a cycle in the next one); the MIDI it sent is placed in the
    # standalone's block by time, so allow for a late wake-up of a period.
    onset = int(numpy.argmax(numpy.abs(recording[:, 0]) > 1e-4))
    check(numpy.abs(recording[:, 0]).max() > 0.01, "no sound after the note (peak %.3g)"
          % numpy.abs(recording).max())
    delay = onset - note_on
    log("onset %d frames after the note was sent (one period is %d)" % (delay, period))
    check(0 <= delay <= 3 * period, "the note sounded %d frames after it was sent" % delay)

    # The instrument's own sound for that note: aligned with the offline
    # render at the best lag near the onset, the held part matches.
    reference_onset = int(numpy.argmax(numpy.abs(reference[:, 0]) > 1e-4))
    length = int((HOLD - 0.1) * rate)
    best = None
    for lag in range(-period, period + 1):
        start = onset + lag
        if start < 0 or start + length > len(recording):
            continue
        live = recording[start:start + length, 0]
        offline = reference[reference_onset:reference_onset + length, 0]
        if len(offline) < length:
            continue
        correlation = float(numpy.corrcoef(live, offline)[0, 1])
        if best is None or correlation > best[0]:
            best = (correlation, lag)
    check(best is not None, "no stretch of the recording to compare")
    log("correlation with quillmere-cli render: %.6f at a lag of %d frames" % best)
    check(best[0] > 0.999, "the recording is not the instrument's sound for the note (correlation %.4f)" % best[0])


def note_onsets(recording):
    """The frames at which sound starts after at least 5 ms of silence.

    Between the dry sound's steps the voices are silent, not merely quiet;
    within a note the waveform's zero crossings leave gaps of a few frames
    only."""
    sounding = numpy.flatnonzero(numpy.abs(recording).max(axis=1) > 1e-4)
    if len(sounding) == 0:
        return []
    starts = numpy.concatenate(([0], numpy.flatnonzero(numpy.diff(sounding) > 0.005 * SAMPLE_RATE) + 1))
    return [int(sounding[i]) for i in starts]


def check_step_onsets(recording, bpm):
    step = QUARTER_NOTES_PER_STEP * 60.0 / bpm * SAMPLE_RATE
    onsets = note_onsets(recording)
    offsets = [onset - onsets[0] for onset in onsets] if onsets else []
    log("onsets %s frames after the first (one step at %g BPM is %g frames)" % (offsets[1:], bpm, step))

    # A held second's worth: five steps even at 90 BPM.
    check(len(onsets) >= 5, "only %d step onsets were heard" % len(onsets))
    tolerance = ONSET_TOLERANCE * SAMPLE_RATE
    for offset in offsets:
        steps = round(offset / step)
        check(abs(offset - steps * step) <= tolerance,
              "an onset %d frames after the first is not a whole number of %g BPM steps (%.3f)"
              % (offset, bpm, offset / step))
    shortest = min(b - a for a, b in zip(onsets, onsets[1:]))
    check(abs(shortest - step) <= tolerance,
          "the closest onsets are %d frames apart, not one step of %g frames" % (shortest, step))


class Screen:
    """The X server's picture, and the standalone's window on it."""

    def __init__(self, display, work):
        self.display_name = display
        self.display = Gdk.Display.open(display)
        check(self.display is not None, "cannot open %s with GDK" % display)
        self.root = self.display.get_default_screen().get_root_window()
        self.work = work

    def xdotool(self, *arguments):
        result = subprocess.run(["xdotool"] + [str(a) for a in arguments],
                                env=dict(os.environ, DISPLAY=self.display_name),
                                capture_output=True, text=True, timeout=10)
        check(result.returncode == 0 or arguments[0] == "search",
              "xdotool %s failed: %s" % (" ".join(map(str, arguments)), result.stderr.strip()))
        return result.stdout

    def window(self, app):
        """The standalone's window: (left, top) on the screen, once it stays put."""
        def place():
            check(app.poll() is None, "the standalone exited with %s" % app.poll())
            ids = self.xdotool("search", "--onlyvisible", "--name", "^Quillmere$").split()
            if not ids:
                return None
            fields = dict(line.split("=", 1) for line in self.xdotool("getwindowgeometry", "--shell", ids[0]).split())
            return int(fields["X"]), int(fields["Y"])

        first = wait_for("the standalone's window", TIMEOUT_STANDALONE, place)
        # Painted and polled: the tempo field follows its clock four times a second.
        time.sleep(0.6)
        second = wait_for("the standalone's window", TIMEOUT_STANDALONE, place)
        check(first == second, "the standalone's window keeps moving: %s then %s" % (first, second))
        return second

    def save_title_bar(self, window, name):
        left, top, width, height = TITLE_BAR_CROP
        picture = Gdk.pixbuf_get_from_window(self.root, window[0] + left, window[1] + top, width, height)
        check(picture is not None, "cannot read the screen")
        path = os.path.join(self.work, name)
        picture.savev(path, "png", [], [])
        log("screenshot %s" % path)

    def set_tempo_by_hand(self, window):
        """Types TYPED_TEMPO into the tempo field, then drags it DRAG_PIXELS up."""
        x, y = window[0] + TEMPO_FIELD_CENTRE[0], window[1] + TEMPO_FIELD_CENTRE[1]
        self.xdotool("mousemove", "--sync", x, y)
        self.xdotool("click", "--repeat", 2, "--delay", 80, 1)
        time.sleep(0.3)
        self.xdotool("type", "--delay", 30, "%g" % TYPED_TEMPO)
        self.xdotool("key", "Return")
        time.sleep(0.3)
        self.xdotool("mousedown", 1)
        for dy in range(4, DRAG_PIXELS + 1, 4):
            self.xdotool("mousemove", "--sync", x, y - dy)
        self.xdotool("mouseup", 1)
        time.sleep(0.3)


def run_once(label, arguments, processes, environment, work, screen, reference, tempo, transport_tempo=None,
             set_by_hand=False):
    log("--- %s" % label)
    raw = os.path.join(work, "%s.raw" % label)
    probe_log = open(os.path.join(work, "%s-probe.log" % label), "w")
    timebase = ["--timebase-bpm", str(transport_tempo)] if transport_tempo else []
    probe = processes.start("probe", [arguments.probe, "--name", PROBE, "--target", "Quillmere", "--output", raw,
                                      "--note", str(NOTE), "--velocity", str(VELOCITY), "--before", str(BEFORE),
                                      "--hold", str(HOLD), "--after", str(AFTER),
                                      "--timeout", str(TIMEOUT_STANDALONE)] + timebase,
                            env=environment, stdout=subprocess.PIPE, stderr=probe_log, text=True)
    check(json.loads(probe.stdout.readline() or "{}").get("ready"), "the probe did not start")

    # Killed while its JACK client is active, the standalone would leave the
    # synchronous server waiting for its cycle (ten times the server's
    # timeout), and jackd would have to be killed in turn, keeping its slot
    # in JACK's registry of servers for good. SIGINT is the signal JUCE quits
    # on, closing the client first.
    app_log = open(os.path.join(work, "%s-standalone.log" % label), "w")
    app = processes.start("standalone", [arguments.standalone], stop_signal=signal.SIGINT, env=environment,
                          stdout=app_log, stderr=subprocess.STDOUT, cwd=work)

    def standalone_ports():
        check(app.poll() is None, "the standalone exited with %s" % app.poll())
        return {name: kind for name, kind in (jack_ports(environment) or {}).items() if name.startswith("Quillmere:")}

    ports = wait_for("the standalone's JACK ports", TIMEOUT_STANDALONE, standalone_ports)
    log("ports: %s" % ports)
    for name, kind in (("Quillmere:out_1", "audio"), ("Quillmere:out_2", "audio"), ("Quillmere:midi_in", "midi")):
        check(name in ports and kind in ports[name], "%s is missing or not %s: %s" % (name, kind, ports))

    # While the probe records, and so while it is the timebase master.
    window = screen.window(app)
    screen.save_title_bar(window, "%s-title-bar.png" % label)

    try:
        output, _ = probe.communicate(timeout=TIMEOUT_STANDALONE + BEFORE + HOLD + AFTER + 30)
    except subprocess.TimeoutExpired:
        raise Failure("the probe did not finish")
    check(probe.returncode == 0, "the probe failed: %s" % open(probe_log.name).read())
    info = json.loads(output.strip().splitlines()[-1])
    log("probe: %s" % info)
    if info["xruns"]:
        log("the probe saw %d xruns (a loaded machine)" % info["xruns"])

    recording = numpy.fromfile(raw, dtype="<f4").reshape(-1, 2)
    # The steps' spacing first: when the tempo is wrong, that says so plainly.
    check_step_onsets(recording, tempo)
    analyse(recording, info, reference)

    if transport_tempo:
        # The master has gone with the probe's client: the field shows the
        # standalone's own tempo again.
        time.sleep(0.6)
        screen.save_title_bar(window, "%s-title-bar-after.png" % label)

    if set_by_hand:
        screen.set_tempo_by_hand(window)
        screen.save_title_bar(window, "%s-title-bar-set-by-hand.png" % label)

    # SIGINT is JUCE's own way to quit from a terminal: the application shuts
    # down and saves its settings.
    processes.stop("standalone", app, signal.SIGINT, TIMEOUT_QUIT)
    check(app.returncode == 0, "the standalone quit with %s" % app.returncode)


def check_saved_tempo(home, expected, where):
    saved = read_settings(home).get("tempo")
    check(saved is not None and abs(float(saved) - expected) < 1e-6,
          "%s: the settings hold the tempo %r, not %g" % (where, saved, expected))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--standalone", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--artifacts", help="keep logs and recordings here")
    arguments = parser.parse_args()
    for name in ("standalone", "probe", "cli"):
        setattr(arguments, name, os.path.abspath(getattr(arguments, name)))

    processes = Processes()
    work = tempfile.mkdtemp(prefix="quillmere-jack-")
    try:
        home = os.path.join(work, "home")
        os.makedirs(home)
        server = "quillmere-test-%d" % os.getpid()
        x_log = open(os.path.join(work, "xvfb.log"), "w")
        display = start_x_server(processes, x_log, 1600, 1000, TIMEOUT_SERVER)

        environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), DISPLAY=display,
                           JACK_DEFAULT_SERVER=server, JACK_NO_AUDIO_RESERVATION="1")
        for variable in ("XAUTHORITY", "WAYLAND_DISPLAY", "JACK_PROMISCUOUS_SERVER"):
            environment.pop(variable, None)

        jack_log = open(os.path.join(work, "jackd.log"), "w")
        # Synchronous, with a long client timeout: a cycle that a busy machine
        # delays comes late instead of being dropped, so the recording stays
        # whole; nothing realtime, since CI may not grant it.
        processes.start("jackd", ["jackd", "-n", server, "--no-realtime", "--sync", "--timeout", "10000",
                                  "-d", "dummy", "-r", str(SAMPLE_RATE), "-p", str(PERIOD)],
                        env=environment, stdout=jack_log, stderr=subprocess.STDOUT)
        wait_for("jackd", TIMEOUT_SERVER, lambda: jack_ports(environment) is not None, interval=0.3)
        log("jackd '%s' is up" % server)

        state = make_state_block(arguments.cli, work)
        with open(state, "rb") as stream:
            state_block = stream.read()
        screen = Screen(display, work)

        write_first_settings(home, state_block)
        run_once("first", arguments, processes, environment, work, screen,
                 render_reference(arguments.cli, work, state, DEFAULT_TEMPO, playing=False), DEFAULT_TEMPO,
                 set_by_hand=True)
        saved = read_settings(home)
        check("windowX" in saved, "the standalone did not write its settings when it quit: %s" % saved)
        check_chosen_device(saved.get("audioSetup"), "after the first run")
        check_saved_tempo(home, DRAGGED_TEMPO, "after the tempo was typed and dragged")

        save_own_tempo(home, OWN_TEMPO)
        run_once("own-tempo", arguments, processes, environment, work, screen,
                 render_reference(arguments.cli, work, state, OWN_TEMPO, playing=False), OWN_TEMPO)
        check_chosen_device(read_settings(home).get("audioSetup"), "after the own-tempo run")

        run_once("jack-transport", arguments, processes, environment, work, screen,
                 render_reference(arguments.cli, work, state, TRANSPORT_TEMPO, playing=True), TRANSPORT_TEMPO,
                 transport_tempo=TRANSPORT_TEMPO)
        # The transport's tempo is followed, never taken for the standalone's own.
        check_saved_tempo(home, OWN_TEMPO, "after following the JACK transport")
        log("passed")
        return 0
    except Failure as failure:
        log("FAILED: %s" % failure)
        for name in sorted(os.listdir(work)):
            if name.endswith(".log"):
                print("----- %s" % name)
                print(open(os.path.join(work, name), errors="replace").read()[-3000:])
        return 1
    finally:
        processes.stop_all()
        if arguments.artifacts:
            shutil.rmtree(arguments.artifacts, ignore_errors=True)
            shutil.copytree(work, arguments.artifacts, ignore=shutil.ignore_patterns("home"))
        if not os.environ.get("QUILLMERE_KEEP_WORK"):
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
