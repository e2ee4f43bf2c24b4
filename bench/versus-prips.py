#!/usr/bin/env python3
"""ipblocks-cli --list beside prips on the same seeded blocks and ranges, run
alternately (which goes first changes each round), their output to
/dev/null, CPU time (user + system) of each run measured by wait4. Prints
the median CPU time of each, their ratio beside the target, and the load.
Reports only; nothing here fails on a figure.

usage: versus-prips.py TOOL [ROUNDS]
"""
import hashlib
import random
import statistics
import subprocess
import sys

from runs import cpu_seconds, dotted

tool = sys.argv[1]
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
rng = random.Random(20270104)


def digest(command):
    """The SHA-256 of what a command writes, read as it comes."""
    child = subprocess.Popen(command, stdout=subprocess.PIPE)
    hashed = hashlib.sha256()
    while chunk := child.stdout.read(1 << 20):
        hashed.update(chunk)
    if child.wait() != 0:
        sys.exit(f"{command} ended with status {child.returncode}")
    return hashed.hexdigest()


def a_slash_8():
    return (f"{rng.randrange(1, 224)}.0.0.0/8",)


def a_range():
    first = rng.randrange((1 << 32) - (1 << 24))
    return dotted(first), dotted(first + rng.randrange(1 << 23, 1 << 24))


# Each round a new /8 and a new range, both tools on the same one.
jobs = (
    ("a /8 (16,777,216 lines)", a_slash_8,
     lambda block: [tool, "--list", block], lambda block: ["prips", block]),
    ("a range of 2^23 to 2^24 addresses", a_range,
     lambda first, last: [tool, "--list", f"{first}-{last}"],
     lambda first, last: ["prips", first, last]),
)

# The same answer first: a benchmark of different work compares nothing.
for _, pick, ours, theirs in jobs:
    inputs = pick()
    if digest(ours(*inputs)) != digest(theirs(*inputs)):
        sys.exit(f"ipblocks-cli --list and prips disagree on {inputs}")

with open("/proc/loadavg") as load:
    print("load before:", " ".join(load.read().split()[:3]))
print(f"{'job':<40} {'ours s':>8} {'prips s':>8} {'ratio':>6} {'target':>7}")
for job, pick, ours, theirs in jobs:
    mine, peer = [], []
    for round_ in range(rounds):
        inputs = pick()
        pair = [(mine, ours(*inputs)), (peer, theirs(*inputs))]
        for times, command in pair if round_ % 2 == 0 else reversed(pair):
            times.append(cpu_seconds(command))
    mine, peer = statistics.median(mine), statistics.median(peer)
    print(f"{job:<40} {mine:8.3f} {peer:8.3f} {mine / peer:6.2f} {0.5:7.2f}")
with open("/proc/loadavg") as load:
    print("load after:", " ".join(load.read().split()[:3]))
