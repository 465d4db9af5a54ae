#!/usr/bin/python3
"""Listens to the accessibility bus and prints what a screen reader hears
from Zettelkram: focus moves, name and description changes, children coming
and going, windows and dialogs opening, alerts. Run by hand (game-journey.sh
does), never by CTest.

  listen.py [--seconds N] [--dump-every N]

Each event is one line: seconds since the start, the event, the source's
role and name, and the new name or text where the event has one. With
--dump-every, the game window's tree is printed every N seconds.
"""

import argparse
import signal
import sys
import time

import pyatspi
from gi.repository import GLib

APP = "zettelkram"
START = time.monotonic()
EVENTS = [
    "focus:",
    "object:state-changed:focused",
    "object:property-change:accessible-name",
    "object:property-change:accessible-description",
    "object:children-changed",
    "object:announcement",
    "window:activate",
    "window:create",
]


def out(line):
    print(f"{time.monotonic() - START:7.2f} {line}", flush=True)


def describe(acc):
    try:
        return f"[{acc.getRoleName()}] {acc.name!r}"
    except Exception as err:  # a source gone meanwhile
        return f"[gone: {err}]"


def app_of(acc):
    try:
        return acc.getApplication().name
    except Exception:
        return ""


def on_event(event):
    src = event.source
    if APP not in app_of(src).lower():
        return
    kind = event.type
    if kind.startswith("object:state-changed:focused") and not event.detail1:
        return
    extra = ""
    if "accessible-name" in kind or "accessible-description" in kind:
        extra = f" -> {event.any_data!r}"
    elif "children-changed" in kind:
        extra = f" child {describe(event.any_data)}" if event.any_data else ""
    elif kind.startswith("object:announcement"):
        extra = f" -> {event.any_data!r}"
    out(f"{kind} {describe(src)}{extra}")
    try:
        if src.getRole() == pyatspi.ROLE_ALERT or kind.startswith("window:activate"):
            # Every part of a box or window as it opens, unnamed ones too.
            for i in range(src.childCount):
                child = src.getChildAtIndex(i)
                if child:
                    out(f"    part {describe(child)}")
    except Exception:
        pass


def dump(acc, depth=0, limit=4):
    try:
        ext = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        where = f" at {ext.x},{ext.y} {ext.width}x{ext.height}"
    except Exception:
        where = ""
    try:
        desc = f" desc={acc.description!r}" if acc.description else ""
        states = acc.getState().getStates()
        flags = "".join(
            f for s, f in ((pyatspi.STATE_FOCUSED, " focused"), (pyatspi.STATE_SHOWING, "")) if s in states
        )
        actions = ""
        try:
            act = acc.queryAction()
            actions = " actions=" + ",".join(act.getName(i) for i in range(act.nActions))
        except Exception:
            pass
    except Exception:
        desc = flags = actions = ""
    print("  " * depth + f"{describe(acc)}{where}{flags}{desc}{actions}", flush=True)
    if depth < limit:
        for i in range(acc.childCount):
            child = acc.getChildAtIndex(i)
            if child:
                dump(child, depth + 1, limit)


def dump_game():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app and APP in (app.name or "").lower():
            for win in app:
                if win and "Game" in (win.name or ""):
                    out("tree of the game window:")
                    dump(win)
    return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--dump-every", type=float, default=0)
    args = parser.parse_args()
    for kind in EVENTS:
        pyatspi.Registry.registerEventListener(on_event, kind)
    GLib.timeout_add(int(args.seconds * 1000), lambda: pyatspi.Registry.stop())
    if args.dump_every:
        GLib.timeout_add(int(args.dump_every * 1000), dump_game)
    signal.signal(signal.SIGTERM, lambda *_: pyatspi.Registry.stop())
    out("listening")
    pyatspi.Registry.start()
    dump_game()


if __name__ == "__main__":
    sys.exit(main())
