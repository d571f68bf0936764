#!/usr/bin/python3
"""A GTK 3 peer for drag-and-drop tests: a window titled TITLE that either accepts dropped files
(prints "received ACTION URI..." per drop) or, given --source FILE..., drags those files out.

  gtk_peer.py --title TITLE [--source FILE... [--move-only] | --uri-source URI... | --text-source TEXT]

A file source prints "drag-end ACTION" when its drag ends, and "deleted" if the target asked it to delete
its data (a move).
"""
import argparse
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--title", required=True)
    parser.add_argument("--source", nargs="*")
    parser.add_argument("--text-source", help="drag this text out (no files)")
    parser.add_argument("--uri-source", nargs="*", help="drag these addresses out as they stand")
    parser.add_argument("--move-only", action="store_true", help="offer the files for a move only")
    args = parser.parse_args()

    window = Gtk.Window(title=args.title)
    window.set_default_size(300, 200)
    window.connect("destroy", Gtk.main_quit)
    area = Gtk.EventBox()
    area.add(Gtk.Label(label=args.title))
    window.add(area)

    if args.text_source is not None:
        area.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
        area.drag_source_add_text_targets()
        area.connect("drag-data-get", lambda w, c, data, i, t: data.set_text(args.text_source, -1))
    elif args.source is not None or args.uri_source is not None:
        if args.source is not None:
            uris = [GLib.filename_to_uri(f, None) for f in args.source]
        else:
            uris = args.uri_source
        actions = Gdk.DragAction.MOVE if args.move_only else Gdk.DragAction.COPY
        area.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], actions)
        area.drag_source_add_uri_targets()
        area.connect("drag-data-delete", lambda w, c: print("deleted", flush=True))

        def on_get(widget, context, data, info, time):
            data.set_uris(uris)

        def on_end(widget, context):
            # The action the target answered, as the source sees it ("none" for a refused drop).
            action = context.get_selected_action()
            print("drag-end", action.value_nicks[0] if action else "none", flush=True)

        area.connect("drag-data-get", on_get)
        area.connect("drag-end", on_end)
    else:
        area.drag_dest_set(Gtk.DestDefaults.ALL, [], Gdk.DragAction.COPY | Gdk.DragAction.MOVE)
        area.drag_dest_add_uri_targets()
        area.drag_dest_add_text_targets()

        def on_received(widget, context, x, y, data, info, time):
            action = context.get_selected_action().value_nicks[0]
            print("received", action, " ".join(data.get_uris() or []), flush=True)

        area.connect("drag-data-received", on_received)

    window.show_all()
    print("ready", flush=True)
    Gtk.main()


if __name__ == "__main__":
    sys.exit(main())
