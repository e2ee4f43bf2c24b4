#!/usr/bin/env python3
"""Start-up figures of a Wayland client, as xwatch gives them on X11.

usage: wlwatch.py [--later MS] -- PROGRAM ARGS...
Runs PROGRAM with WAYLAND_DEBUG=client and takes its first paint to be the
first surface commit that follows the attaching of a buffer, timed from
just before the program is started. Prints, like xwatch: first paint ms,
banner drawn ms (-1: not seen on Wayland), RSS and PSS at first paint, RSS
and PSS LATER ms afterwards, and the PSS of all its descendants then (kB).
"""
import os
import re
import subprocess
import sys
import time

ATTACH = re.compile(rb"-> wl_surface@(\d+)\.attach\(wl_buffer@")
COMMIT = re.compile(rb"-> wl_surface@(\d+)\.commit\(\)")


def memory_of(pid):
    rss = pss = 0
    try:
        with open(f"/proc/{pid}/smaps_rollup") as rollup:
            for line in rollup:
                if line.startswith("Rss:"):
                    rss = int(line.split()[1])
                elif line.startswith("Pss:"):
                    pss = int(line.split()[1])
    except OSError:
        pass
    return rss, pss


def parent_of(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return int(stat.read().rsplit(")", 1)[1].split()[1])
    except (OSError, ValueError, IndexError):
        return 0


def descendants_pss(root):
    total = 0
    for name in os.listdir("/proc"):
        if not name.isdigit() or int(name) == root:
            continue
        parent = parent_of(int(name))
        while parent > 1:
            if parent == root:
                total += memory_of(int(name))[1]
                break
            parent = parent_of(parent)
    return total


def main():
    args = sys.argv[1:]
    later = 3000
    if args[:1] == ["--later"]:
        later, args = int(args[1]), args[2:]
    if args[:1] == ["--"]:
        args = args[1:]
    start = time.monotonic()
    program = subprocess.Popen(args, stderr=subprocess.PIPE, stdout=subprocess.DEVNULL,
                               env={**os.environ, "WAYLAND_DEBUG": "client"})
    attached = set()
    first_paint, at_paint = -1.0, (0, 0)
    for line in program.stderr:
        found = ATTACH.search(line)
        if found:
            attached.add(found.group(1))
            continue
        found = COMMIT.search(line)
        if found and found.group(1) in attached:
            first_paint = (time.monotonic() - start) * 1000
            at_paint = memory_of(program.pid)
            break
    # Keep reading, or the program blocks on a full pipe.
    drain = subprocess.Popen(["cat"], stdin=program.stderr, stdout=subprocess.DEVNULL)
    if first_paint >= 0:
        time.sleep(later / 1000)
    later_memory = memory_of(program.pid)
    helpers = descendants_pss(program.pid)
    print(f"{first_paint:.1f} -1.0 {at_paint[0]} {at_paint[1]} "
          f"{later_memory[0]} {later_memory[1]} {helpers}")
    program.terminate()
    program.wait(10)
    drain.wait(10)


main()
