#!/usr/bin/env python3
"""ipblocks-cli --in beside grepcidr and grep -F on the same seeded log of
3,000,000 lines (about 30 % of them with an IPv6 address), run alternately,
the CPU time (user + system) of each run measured by wait4, its output to
/dev/null. Prints each one's median CPU time, the ratios to grepcidr's and
to grep -F's, and MB/s, with a LIST of 10 blocks and of 10,000, and the
peak memory of ours on the whole log and on a tenth of it (flat in the
number of lines). grep -F looks for a text the log does not hold: the
time it takes to read the same bytes. Reports only; nothing here fails on
a figure.

usage: versus-grepcidr.py TOOL WORKDIR [ROUNDS]
"""
import ipaddress
import os
import random
import subprocess
import sys

import runs

tool, work = sys.argv[1], sys.argv[2]
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
rng = random.Random(20270104)
LINES = 3_000_000

# Clients come from a few thousand networks, so that a LIST can hold some.
nets4 = [rng.getrandbits(16) << 16 for _ in range(12_000)]
nets6 = [(0x2001_0DB8 << 96) | (rng.getrandbits(32) << 64) for _ in range(12_000)]


def client4():
    return str(ipaddress.IPv4Address(rng.choice(nets4) | rng.getrandbits(16)))


def client6():
    return ipaddress.IPv6Address(rng.choice(nets6) | rng.getrandbits(16)).compressed


USERS = ["root", "admin", "bob", "oracle", "postgres", "ubuntu", "test"]
PATHS = ["/", "/index.html", "/api/v1/items?page=2", "/static/app.3f9c1e.js", "/login"]
AGENT = '"Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0"'


def stamp():
    return f"Jan {rng.randrange(1, 29):2} {rng.randrange(24):02}:{rng.randrange(60):02}:" \
           f"{rng.randrange(60):02}"


# The forms of a log line, each with the address it holds; those of IPv6
# are the forms grepcidr reads too, so both do the same work.
FORMS4 = [
    lambda a: f"{stamp()} gw sshd[{rng.randrange(99999)}]: Failed password for "
              f"{rng.choice(USERS)} from {a} port {rng.randrange(1024, 65536)} ssh2",
    lambda a: f'{a} - - [04/Jan/2027:10:{rng.randrange(60):02}:07 +0000] "GET '
              f'{rng.choice(PATHS)} HTTP/1.1" 200 {rng.randrange(99999)} "-" {AGENT}',
    lambda a: f"{stamp()} gw kernel: IN=eth0 OUT= SRC={a} DST=192.0.2.1 LEN=60 TTL=52 "
              f"PROTO=TCP SPT={rng.randrange(65536)} DPT=22 SYN",
]
FORMS6 = [
    lambda a: f"{stamp()} gw sshd[{rng.randrange(99999)}]: Accepted publickey for "
              f"{rng.choice(USERS)} from {a} port {rng.randrange(1024, 65536)} ssh2",
    lambda a: f'{a} - - [04/Jan/2027:10:{rng.randrange(60):02}:07 +0000] "GET '
              f'{rng.choice(PATHS)} HTTP/1.1" 304 0 "-" {AGENT}',
]
QUIET = [
    lambda: f"{stamp()} gw systemd[1]: Started Session {rng.randrange(9999)} of user "
            f"{rng.choice(USERS)}; version 2.4.1, unit session-c{rng.randrange(99)}.scope",
    lambda: f"{stamp()} gw CRON[{rng.randrange(99999)}]: (root) CMD (test -x /usr/sbin/"
            f"anacron || ( cd / && run-parts --report /etc/cron.daily ))",
]


def make_log(path):
    with open(path, "w") as out:
        for _ in range(LINES):
            kind = rng.random()
            if kind < 0.30:
                line = rng.choice(FORMS6)(client6())
            elif kind < 0.90:
                line = rng.choice(FORMS4)(client4())
            else:
                line = rng.choice(QUIET)()
            out.write(line + "\n")


log = os.path.join(work, "access.log")
make_log(log)
tenth = os.path.join(work, "tenth.log")
with open(log, "rb") as whole, open(tenth, "wb") as part:
    for _, line in zip(range(LINES // 10), whole):
        part.write(line)
megabytes = os.path.getsize(log) / 1e6


def lists(count):
    """`count` blocks of the clients' networks, half of each family."""
    blocks = [f"{ipaddress.IPv4Address(n | rng.getrandbits(8) << 8)}/{rng.randrange(16, 25)}"
              for n in rng.sample(nets4, count // 2)]
    blocks += [f"{ipaddress.IPv6Address(n)}/{rng.randrange(40, 65)}"
               for n in rng.sample(nets6, count - count // 2)]
    rng.shuffle(blocks)
    return blocks


def median_cpu(commands, source):
    # grep's statuses: 1 is no line found.
    return runs.median_cpu(commands, source, rounds, statuses=(0, 1))


def count(command):
    """The lines the command prints, counted as they come."""
    with open(log, "rb") as stdin:
        child = subprocess.Popen(command, stdin=stdin, stdout=subprocess.PIPE)
        lines = sum(block.count(b"\n") for block in iter(lambda: child.stdout.read(1 << 20), b""))
        child.wait()
    return lines


def peak_megabytes(command, source):
    """The command's peak resident memory, as GNU time measures it: a child
    forked from this script would count the script's own pages."""
    with open(source, "rb") as stdin:
        done = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdin=stdin,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
    return int(done.stderr.split()[-1]) / 1024


# grep -F for a network's text no line holds, as one greps for a /24 (the
# figure the targets compare with), and for a long text, which it reads by
# skipping most bytes.
grep = ["grep", "-F", "-e", "198.51.100."]
skipping = ["grep", "-F", "-e", "no-such-text-in-the-log"]
print(f"log: {LINES:,} lines, {megabytes:.0f} MB; {rounds} alternating runs, median CPU s")
print(f"{'LIST':>7} {'lines ours':>11} {'grepcidr':>9} {'ours s':>7} {'grepcidr s':>11} "
      f"{'grep -F s':>10} {'/grepcidr':>10} {'/grep -F':>9} {'ours MB/s':>10}")
for size in (10, 10_000):
    blocks = lists(size)
    path = os.path.join(work, f"list-{size}.txt")
    with open(path, "w") as out:
        out.writelines(b + "\n" for b in blocks)
    ours = [tool, "--in", f"@{path}"]
    theirs = ["grepcidr", "-f", path]
    mine, peer, plain, skip = median_cpu([ours, theirs, grep, skipping], log)
    print(f"{size:>7,} {count(ours):>11,} {count(theirs):>9,} {mine:7.3f} {peer:11.3f} "
          f"{plain:10.3f} {mine / peer:10.2f} {mine / plain:9.2f} {megabytes / mine:10.0f}")
    print(f"{'':>7} grep -F of a long text: {skip:.3f} s, {mine / skip:.2f} x ours")
    if size == 10_000:
        # --json reports the longest block, and so looks it up on each match.
        (json,) = median_cpu([ours + ["--json"]], log)
        print(f"{'':>7} --json: {json:.3f} s")
        peaks = [peak_megabytes(ours, source) for source in (tenth, log)]
        print(f"{'':>7} peak memory: {peaks[0]:.1f} MB on a tenth of the log, "
              f"{peaks[1]:.1f} MB on all of it")
print("targets: at most 0.33 x grepcidr's CPU time, within 3 x grep -F's")
