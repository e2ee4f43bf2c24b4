#!/usr/bin/env python3
"""Peak resident memory of ipblocks-cli on one long line, in each output mode.

usage: cli-long-lines.py CLI
Lines of 1, 10 and 100 MB: a long first field ("aaa….b.c.7"), a long last
field ("1.2.3.000…7"), and long last fields that are no number: digits past
any 32-bit value, control bytes, C1 controls (U+0085) that a terminal shows
escaped. Read from standard input; output and errors go to /dev/null.
Reports only.
"""
import os
import sys
import tempfile

cli = sys.argv[1]


def peak_rss_mb(args, stdin_path):
    """Runs args with stdin from stdin_path; its own peak resident memory."""
    with open(stdin_path, "rb") as stdin, open(os.devnull, "wb") as devnull:
        pid = os.posix_spawn(args[0], args, os.environ,
                             file_actions=[(os.POSIX_SPAWN_DUP2, stdin.fileno(), 0),
                                           (os.POSIX_SPAWN_DUP2, devnull.fileno(), 1),
                                           (os.POSIX_SPAWN_DUP2, devnull.fileno(), 2)])
        _, status, usage = os.wait4(pid, 0)
    # 1: a last field that is no number, as some of these lines have.
    if os.waitstatus_to_exitcode(status) not in (0, 1):
        raise SystemExit(f"{args} failed")
    return usage.ru_maxrss / 1024


LINES = {
    "first": lambda size: b"a" * size + b".b.c.7\n",
    "last": lambda size: b"1.2.3." + b"0" * size + b"7\n",
    "digits": lambda size: b"1.2.3." + b"9" * size + b"\n",
    "control": lambda size: b"1.2.3." + b"\x01" * size + b"\n",
    "C1": lambda size: b"1.2.3." + b"\xc2\x85" * (size // 2) + b"\n",
}


def write_line(path, field, size):
    """A line whose `field` (a key of LINES) is `size` bytes long."""
    with open(path, "wb") as out:
        out.write(LINES[field](size))


print(f"{'line':>8} {'long field':>10} {'mode':>6} {'peak RSS MB':>12} {'x line':>7}")
with tempfile.TemporaryDirectory() as work:
    path = os.path.join(work, "line")
    for megabytes in (1, 10, 100):
        for field in LINES:
            # Written from a function, so that this process holds no copy of
            # the line while the tool runs (a spawned child counts it).
            write_line(path, field, megabytes * 1024 * 1024)
            for mode in ("table", "--json", "--tsv"):
                args = [cli] + ([] if mode == "table" else [mode])
                peak = peak_rss_mb(args, path)
                print(f"{megabytes:>6}MB {field:>10} {mode:>6} {peak:12.1f} {peak / megabytes:7.1f}")
