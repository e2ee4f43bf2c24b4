"""What the benchmarks beside other tools share: a run's CPU time, as wait4
gives it (user + system), and the median of runs made in turn."""
import os
import statistics
import subprocess
import sys


def dotted(value):
    """An IPv4 address from its 32-bit number."""
    return ".".join(str(value >> shift & 255) for shift in (24, 16, 8, 0))


def usage_of(command, source=None):
    """One run on `source` (none: an empty input), its output to /dev/null:
    its exit status and resource use."""
    with open(source or os.devnull, "rb") as stdin, open(os.devnull, "wb") as stdout:
        child = subprocess.Popen(command, stdin=stdin, stdout=stdout)
        _, status, usage = os.wait4(child.pid, 0)
    return os.waitstatus_to_exitcode(status), usage


def cpu_seconds(command, source=None, statuses=(0,)):
    """The CPU time of one run; a run that ends otherwise than `statuses`
    ends the benchmark: a failing run measures nothing."""
    status, usage = usage_of(command, source)
    if status not in statuses:
        sys.exit(f"{command} ended with status {status}")
    return usage.ru_utime + usage.ru_stime


def median_cpu(commands, source, rounds, statuses=(0,)):
    """The commands run in turn, `rounds` times: each one's median CPU time."""
    times = [[] for _ in commands]
    for _ in range(rounds):
        for i, command in enumerate(commands):
            times[i].append(cpu_seconds(command, source, statuses))
    return [statistics.median(t) for t in times]
