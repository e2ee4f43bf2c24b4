#!/usr/bin/python3
"""Presses the window's own Close over AT-SPI, as a user's click does, once the
banner is shown, and measures how long the process takes to end.

usage: quick-close.py PROGRAM REQUESTS_FILE
Run inside dbus-run-session with the accessibility bus up; REQUESTS_FILE is
the banner server's log. Fails only on a hang (3 s), and prints the figure.
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

program, requests = sys.argv[1], sys.argv[2]


def wait_for(find, what, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        try:
            found = find()
        except GLib.GError:
            # A node went away while the tree was walked: the window is
            # still laying itself out. Walk it again.
            found = None
        if found:
            return found
        time.sleep(0.1)
    raise SystemExit(f"FAIL: {what} never came")


def descendants(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield child
            yield from descendants(child)


def close_button():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "ipblocks":
            for node in descendants(app):
                if node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name == "Close":
                    return node
    return None


def banner_fetched():
    with open(requests) as log:
        return "GET /portbanner.asp" in log.read()


process = subprocess.Popen([program])
button = wait_for(close_button, "the window's Close button")
wait_for(banner_fetched, "the banner's request")
time.sleep(1)  # the page is drawn, and the engine's helpers are all up
start = time.monotonic()
button.queryAction().doAction(0)
try:
    process.wait(timeout=3)
except subprocess.TimeoutExpired:
    process.kill()
    raise SystemExit("FAIL: the process still ran 3 s after Close")
print(f"the process ended {(time.monotonic() - start) * 1000:.0f} ms after Close")
