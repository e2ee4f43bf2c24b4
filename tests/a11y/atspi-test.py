#!/usr/bin/python3
"""The window as a screen reader meets it, over AT-SPI.

usage: atspi-test.py PROGRAM RECORD_FILE
Run inside dbus-run-session under X, with the program's desktop opener
replaced by one that appends what it is given to RECORD_FILE.
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

program, record = sys.argv[1], sys.argv[2]
failures = []
checks = 0


def check(ok, what):
    global checks
    checks += 1
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def wait_for(find, what, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        try:
            found = find()
        except GLib.GError:
            # A node went away while the tree was walked: the window is
            # still laying itself out. Walk it again.
            found = None
        if found is not None:
            return found
        time.sleep(0.2)
    raise SystemExit(f"FAIL {what} never appeared")


def descendants(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find(root, role, name=None):
    for node in descendants(root):
        if node.getRole() == role and (name is None or node.name == name):
            return node
    return None


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "ipblocks":
            return app
    return None


process = subprocess.Popen([program])
try:
    app = wait_for(application, "the ipblocks application")
    edit = wait_for(lambda: find(app, pyatspi.ROLE_TEXT, "IP Address:"), "the address field")
    button = find(app, pyatspi.ROLE_PUSH_BUTTON, "確定")
    table = next((n for n in descendants(app) if n.name == "Address blocks"), None)
    link = find(app, pyatspi.ROLE_LINK)
    check(button is not None, "the OK button is a push button named 確定")
    check(table is not None and table.getRole() in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE),
          "the list is a table named Address blocks")
    check(link is not None, "the link label is a link")
    check(find(app, pyatspi.ROLE_PANEL, "Banner") is not None, "the banner strip is a panel named Banner")
    window = app.getChildAtIndex(0)
    check(window.getRole() == pyatspi.ROLE_FRAME, f"the window is a frame ({window.getRoleName()})")
    check(find(window, pyatspi.ROLE_FRAME) is None and find(window, pyatspi.ROLE_SEPARATOR) is not None,
          "the bevel is a separator, not a frame inside the frame")

    edit.queryEditableText().setTextContents("192.168.1.10")
    button.queryAction().doAction(0)
    time.sleep(0.5)
    cells = table.queryTable()
    headings = [cells.getColumnDescription(c) or cells.getColumnHeader(c).name for c in range(cells.nColumns)]
    check(headings == ["IP", "Start IP", "End IP", "Subnet Mask", "Brocase IP"], f"headings read {headings}")
    check(cells.nRows == 9, f"nine rows read ({cells.nRows})")
    first = [cells.getAccessibleAt(0, c).name for c in range(cells.nColumns)]
    last = [cells.getAccessibleAt(cells.nRows - 1, c).name for c in range(cells.nColumns)]
    check(first == ["1", "192.168.1.10", "192.168.1.10", "255.255.255.255", "192.168.1.10"], f"first row {first}")
    check(last == ["256", "192.168.1.0", "192.168.1.255", "255.255.255.0", "192.168.1.255"], f"last row {last}")

    actions = link.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    check("press" in names or "Press" in names, f"the link offers press ({names})")
    actions.doAction(0)
    time.sleep(1)
    opened = open(record).read().split() if os.path.exists(record) else []
    check(len(opened) == 1 and opened[0].startswith("http://") and link.name in opened[0],
          f"pressing the link opened {opened}")

    edit.queryEditableText().setTextContents("192.168.1.x")
    button.queryAction().doAction(0)
    box = wait_for(lambda: find(app, pyatspi.ROLE_ALERT) or find(app, pyatspi.ROLE_DIALOG), "the error box", 10)
    texts = [n.name for n in descendants(box) if n.getRole() == pyatspi.ROLE_LABEL]
    check("'x' is not a valid integer value." in texts, f"the error box reads {texts}")
    ok = find(box, pyatspi.ROLE_PUSH_BUTTON)
    if ok is not None:
        ok.queryAction().doAction(0)
finally:
    process.terminate()
    process.wait(10)

print(f"{checks - len(failures)} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
