#!/usr/bin/python3
"""A drop target for the export drag, written with GTK 3 rather than JUCE.

The standalone's drag must be understood by software that shares no code with
it, as a DAW's track area or a file manager would; GTK's XDND implementation
is such a receiver. The window accepts text/uri-list drops only, and at the
moment the data arrives it reads every file the URIs name: a file that is gone
or still empty then is as useless to a DAW as one that never came.

Rewrites a JSON report ({"drops": [...]}) after every drop and exits once the
expected number of drops arrived, or with status 3 when they did not come
within the time limit.
"""

import argparse
import base64
import json
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def describe_uri(uri):
    entry = {"uri": uri}
    try:
        # The conversion GTK applications use, so a URI it rejects is one
        # they would reject too.
        path, host = GLib.filename_from_uri(uri)
    except GLib.Error as error:
        entry["error"] = "filename_from_uri: " + error.message
        return entry

    entry["path"] = path
    entry["host"] = host
    try:
        with open(path, "rb") as stream:
            data = stream.read()
        entry["size"] = len(data)
        entry["bytes"] = base64.b64encode(data).decode("ascii")
    except OSError as error:
        entry["error"] = "read: " + str(error)
    return entry


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--report", required=True, help="JSON file written after the drop")
    parser.add_argument("--ready", required=True, help="written once the window is mapped, with its geometry")
    parser.add_argument("--x", type=int, default=0)
    parser.add_argument("--y", type=int, default=0)
    parser.add_argument("--width", type=int, default=320)
    parser.add_argument("--height", type=int, default=240)
    parser.add_argument("--drops", type=int, default=1, help="how many drops to wait for")
    parser.add_argument("--timeout", type=float, default=40.0)
    args = parser.parse_args()

    window = Gtk.Window(title="Quillmere drop target")
    window.set_default_size(args.width, args.height)
    window.move(args.x, args.y)
    window.add(Gtk.Label(label="drop a MIDI file here"))

    events = {"motions": 0, "leaves": 0, "drops": 0}
    drops = []
    state = {"exit": 3}

    def write_json(path, content):
        temporary = path + ".part"
        with open(temporary, "w") as stream:
            json.dump(content, stream, indent=1)
        # Renamed into place so that the driver never reads half a file.
        os.replace(temporary, path)

    def on_motion(_widget, _context, _x, _y, _time):
        events["motions"] += 1
        return False

    def on_leave(_widget, _context, _time):
        events["leaves"] += 1

    def on_drop(_widget, _context, _x, _y, _time):
        events["drops"] += 1
        return False

    def on_data(_widget, context, x, y, selection, _info, _time):
        raw = selection.get_data()
        drops.append({
            "target": selection.get_target().name(),
            "raw": raw.decode("utf-8", "replace") if raw is not None else None,
            "uris": [describe_uri(uri) for uri in (selection.get_uris() or [])],
            "position": [x, y],
            "suggestedAction": int(context.get_suggested_action()),
            "events": dict(events),
        })
        for key in events:
            events[key] = 0
        write_json(args.report, {"drops": drops})

        if len(drops) >= args.drops:
            state["exit"] = 0
            # GTK sends XdndFinished once this handler returns; quitting a
            # little later lets that message reach the source first.
            GLib.timeout_add(300, Gtk.main_quit)

    def on_mapped(widget, _event):
        def announce():
            gdk_window = widget.get_window()
            _, left, top = gdk_window.get_origin()
            write_json(args.ready, {
                "xid": gdk_window.get_xid(),
                "x": left, "y": top,
                "width": gdk_window.get_width(), "height": gdk_window.get_height(),
            })
            return False

        GLib.idle_add(announce)
        return False

    def give_up():
        state["exit"] = 3
        Gtk.main_quit()
        return False

    window.drag_dest_set(Gtk.DestDefaults.ALL, [Gtk.TargetEntry.new("text/uri-list", 0, 0)], Gdk.DragAction.COPY)
    window.connect("drag-motion", on_motion)
    window.connect("drag-leave", on_leave)
    window.connect("drag-drop", on_drop)
    window.connect("drag-data-received", on_data)
    window.connect("map-event", on_mapped)
    window.connect("destroy", lambda *_: Gtk.main_quit())

    GLib.timeout_add(int(args.timeout * 1000), give_up)
    window.show_all()
    Gtk.main()

    if state["exit"] != 0:
        print("drop target: %d of %d drops arrived (since the last: %s)" % (len(drops), args.drops, events),
              file=sys.stderr)
    return state["exit"]


if __name__ == "__main__":
    sys.exit(main())
