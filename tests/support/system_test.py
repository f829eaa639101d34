"""What the system tests written in Python share: a timed log, failures and
skips with ctest's exit codes, the child processes a test starts (ended in
reverse order, whatever happens) and a private X server.

A script imports it from tests/support (see its sys.path line)."""

import os
import select
import signal
import subprocess
import sys
import time

SKIP = 77
START = time.monotonic()


# Every step is logged with its time, so that a failure shows how far the run
# came and a slow machine shows where the time went.
def log(message):
    print("[%6.2f] %s" % (time.monotonic() - START, message), flush=True)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def skip(reason):
    print("SKIPPED: " + reason, flush=True)
    sys.exit(SKIP)


def wait_for(description, timeout, probe, interval=0.2):
    """probe()'s first true result, polled until `timeout` seconds have gone."""
    deadline = time.monotonic() + timeout
    while True:
        result = probe()
        if result:
            return result
        check(time.monotonic() < deadline, "timed out after %.0f s waiting for %s" % (timeout, description))
        time.sleep(interval)


class Processes:
    """Children started by this script, ended in reverse order by their ids."""

    def __init__(self):
        self.children = []

    def start(self, name, command, stop_signal=signal.SIGTERM, **kwargs):
        """stop_signal is the one the child quits cleanly on, for stop_all."""
        log("starting %s: %s" % (name, " ".join(command)))
        process = subprocess.Popen(command, **kwargs)
        self.children.append((name, process, stop_signal))
        return process

    def stop(self, name, process, first_signal=signal.SIGTERM, timeout=5):
        if process.poll() is None:
            process.send_signal(first_signal)
            try:
                process.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                log("%s did not stop, killing it" % name)
                process.kill()
                process.wait()

    def stop_all(self):
        for name, process, stop_signal in reversed(self.children):
            self.stop(name, process, stop_signal)


def start_x_server(processes, log_file, width, height, timeout):
    """A private Xvfb; returns its display name.

    Xvfb picks a free display number itself and writes it to the pipe once it
    accepts connections, so parallel runs never collide. The pipe stays open
    until the whole line is read: Xvfb treats a failed write of the closing
    newline as fatal."""
    read_end, write_end = os.pipe()
    server = processes.start(
        "Xvfb",
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (width, height),
         "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stdout=log_file, stderr=subprocess.STDOUT)
    os.close(write_end)
    text = ""
    deadline = time.monotonic() + timeout
    while not text.endswith("\n") and time.monotonic() < deadline:
        ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
        chunk = os.read(read_end, 64).decode() if ready else ""
        if not chunk:
            break
        text += chunk
    os.close(read_end)
    text = text.strip()
    check(text.isdigit(), "Xvfb did not report a display number (exit code %s)" % server.poll())
    return ":" + text
