#!/usr/bin/python3
"""The standalone on a JACK server: its ports, a note in, the sound out, and
the device it remembers.

A private jackd on the dummy back end (no sound card, no realtime) and a
private X server (Xvfb) host the standalone; quillmere-jack-probe, a JACK
client of the test's own, plays one note into the standalone's MIDI input and
records its audio outputs. The recording must be silent before the note and
afterwards be the instrument's own sound: quillmere-cli renders the same note
offline and the two must match once aligned.

The run is made twice. The first starts from a settings file that chooses
JACK with the probe as the output device, which the standalone must honour
(its outputs connect to the probe by themselves) and write back when it
quits; the second starts from the file the standalone wrote.

Exit status: 0 passed, 1 failed, 77 when jackd, Xvfb or numpy is missing.
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from xml.sax.saxutils import quoteattr
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from system_test import Failure, Processes, check, log, skip, start_x_server, wait_for  # noqa: E402


SAMPLE_RATE, PERIOD = 48000, 256
PROBE = "quillmere-probe"
NOTE, VELOCITY = 60, 100
BEFORE, HOLD, AFTER = 1.0, 1.0, 0.5

# Generous on purpose: CI runs this beside other tests on two loaded cores.
TIMEOUT_SERVER = 20.0
TIMEOUT_STANDALONE = 45.0
TIMEOUT_QUIT = 20.0


try:
    import numpy
except ImportError:
    skip("numpy is missing (python3-numpy)")

for tool in ("jackd", "Xvfb"):
    if shutil.which(tool) is None:
        skip("%s is missing (Debian packages jackd2, xvfb)" % tool)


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


def write_settings_choosing_the_probe(home):
    # What JUCE's audio settings dialog stores after the user picks JACK and
    # the probe's client as the output device.
    setup = ('<DEVICESETUP deviceType="JACK" audioOutputDeviceName="%s" audioInputDeviceName="" '
             'audioDeviceRate="%d" audioDeviceBufferSize="%d"/>' % (PROBE, SAMPLE_RATE, PERIOD))
    os.makedirs(os.path.dirname(settings_file(home)), exist_ok=True)
    with open(settings_file(home), "w") as stream:
        stream.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n'
                     '  <VALUE name="audioSetup" val=%s/>\n</PROPERTIES>\n' % quoteattr(setup))


def check_chosen_device(setup_text, where):
    check(setup_text, "%s: no audio setup saved" % where)
    setup = ElementTree.fromstring(setup_text)
    check(setup.get("deviceType") == "JACK", "%s: device type %r, not JACK" % (where, setup.get("deviceType")))
    check(setup.get("audioOutputDeviceName") == PROBE,
          "%s: output device %r, not %s" % (where, setup.get("audioOutputDeviceName"), PROBE))


def render_reference(cli, work):
    """The same note rendered offline, with no transport, as the standalone runs."""
    path = os.path.join(work, "reference.wav")
    result = subprocess.run([cli, "render", "-o", path, "--sample-rate", str(SAMPLE_RATE), "--playing", "off",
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


def run_once(label, arguments, processes, environment, work, reference):
    log("--- %s" % label)
    raw = os.path.join(work, "%s.raw" % label)
    probe_log = open(os.path.join(work, "%s-probe.log" % label), "w")
    probe = processes.start("probe", [arguments.probe, "--name", PROBE, "--target", "Quillmere", "--output", raw,
                                      "--note", str(NOTE), "--velocity", str(VELOCITY), "--before", str(BEFORE),
                                      "--hold", str(HOLD), "--after", str(AFTER),
                                      "--timeout", str(TIMEOUT_STANDALONE)],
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
    analyse(recording, info, reference)

    # SIGINT is JUCE's own way to quit from a terminal: the application shuts
    # down and saves its settings.
    processes.stop("standalone", app, signal.SIGINT, TIMEOUT_QUIT)
    check(app.returncode == 0, "the standalone quit with %s" % app.returncode)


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

        reference = render_reference(arguments.cli, work)

        write_settings_choosing_the_probe(home)
        run_once("first", arguments, processes, environment, work, reference)
        saved = read_settings(home)
        check("windowX" in saved, "the standalone did not write its settings when it quit: %s" % saved)
        check_chosen_device(saved.get("audioSetup"), "after the first run")

        run_once("second", arguments, processes, environment, work, reference)
        check_chosen_device(read_settings(home).get("audioSetup"), "after the second run")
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
