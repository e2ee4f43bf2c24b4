#!/usr/bin/env python3
"""ipblocks-cli beside iprange on the same seeded inputs, run alternately,
CPU time (user + system) of each run measured by wait4. Prints the median
CPU time of each, their ratio, and the rates the issue of these modes asks
for. Reports only; nothing here fails on a figure.

usage: versus-iprange.py TOOL WORKDIR [ROUNDS]
"""
import os
import random
import subprocess
import sys

import runs
from runs import dotted

tool, work = sys.argv[1], sys.argv[2]
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
rng = random.Random(20261216)


def write(name, lines):
    path = os.path.join(work, name)
    with open(path, "w") as out:
        out.writelines(lines)
    return path


points = sorted(rng.sample(range(2**32), 200_000))
pairs = [(points[2 * i], points[2 * i + 1]) for i in range(100_000)]
rng.shuffle(pairs)
ranges = write("ranges.txt", (f"{dotted(a)}-{dotted(b)}\n" for a, b in pairs))
prefixes = write("prefixes.txt", (f"{dotted(rng.getrandbits(32))}/{rng.randrange(8, 33)}\n"
                                  for _ in range(1_000_000)))
blocks = write("blocks.txt", (f"{dotted(rng.getrandbits(32))}/{rng.randrange(33)}\n"
                              for _ in range(1_000_000)))
addresses = write("addresses.txt", (dotted(rng.getrandbits(32)) + "\n" for _ in range(1_000_000)))
# --except's LIST: 100,000 prefixes taken out of the 1,000,000 above, long
# enough that each cuts a hole rather than the whole space.
exceptions = write("except.txt", (f"{dotted(rng.getrandbits(32))}/{rng.randrange(12, 33)}\n"
                                  for _ in range(100_000)))


def median_cpu(commands, source):
    return runs.median_cpu(commands, source, rounds)


# The same answer first: a benchmark of different work compares nothing.
ours = subprocess.run([tool, "--aggregate"], stdin=open(ranges), capture_output=True,
                      text=True).stdout.split()
theirs = subprocess.run(["iprange", ranges], capture_output=True, text=True).stdout.split()
if [b if "/" in b else b + "/32" for b in theirs] != ours:
    sys.exit("ipblocks-cli --aggregate and iprange disagree on the ranges")

print(f"{'job':<48} {'ours s':>8} {'iprange s':>10} {'ratio':>6} {'target':>7}")
for job, source, target in (
    ("100,000 disjoint IPv4 ranges to CIDR", ranges, 0.67),
    ("1,000,000 IPv4 prefixes aggregated", prefixes, 1.0),
):
    mine, peer = median_cpu([[tool, "--aggregate"], ["iprange", source]], source)
    print(f"{job:<48} {mine:8.3f} {peer:10.3f} {mine / peer:6.2f} {target:7.2f}")
# --except beside iprange --except, after the same answer.
ours = subprocess.run([tool, "--except", "@" + exceptions], stdin=open(prefixes),
                      capture_output=True, text=True).stdout.split()
theirs = subprocess.run(["iprange", prefixes, "--except", exceptions], capture_output=True,
                        text=True).stdout.split()
if [b if "/" in b else b + "/32" for b in theirs] != ours:
    sys.exit("ipblocks-cli --except and iprange --except disagree")
mine, peer = median_cpu([[tool, "--except", "@" + exceptions],
                         ["iprange", prefixes, "--except", exceptions]], prefixes)
print(f"{'1,000,000 IPv4 prefixes --except 100,000':<48} {mine:8.3f} {peer:10.3f} "
      f"{mine / peer:6.2f} {0.5:7.2f}")
(mine,) = median_cpu([[tool, "--range"]], ranges)
print(f"{'  the ranges with --range (no merging)':<48} {mine:8.3f}")

print()
print(f"{'job':<48} {'CPU s':>8} {'lines/s':>12} {'target':>10}")
for job, command, source, target in (
    ("--block --json, 1,000,000 IPv4 blocks", [tool, "--block", "--json"], blocks, 2e6),
    ("nine rows --json, 1,000,000 addresses", [tool, "--json"], addresses, 1.5e6),
):
    (seconds,) = median_cpu([command], source)
    print(f"{job:<48} {seconds:8.3f} {1e6 / seconds:12,.0f} {target:10,.0f}")
