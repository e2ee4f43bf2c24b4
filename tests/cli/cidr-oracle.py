#!/usr/bin/env python3
"""The tool's --block and --range against Python's ipaddress module, an
independent implementation, over a seeded table of blocks and ranges: every
prefix length, the edges of both families, IPv4-mapped IPv6 addresses.

usage: cidr-oracle.py TOOL  (IPBLOCKS_CLI_COMMAND, if set, runs the tool instead)
"""
import ipaddress
import json
import os
import random
import shlex
import subprocess
import sys

rng = random.Random(20261215)


def v4(value):
    return ipaddress.IPv4Address(value)


def v6(value):
    return ipaddress.IPv6Address(value)


def blocks():
    v4_edges = [0, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 0x0A0000C8]
    for prefix in range(33):
        for value in v4_edges + [rng.getrandbits(32) for _ in range(3)]:
            address = str(v4(value))
            mask = str(ipaddress.IPv4Network(f"0.0.0.0/{prefix}").netmask)
            yield f"{address}/{prefix}", address, prefix
            yield f"{address} {mask}", address, prefix
            yield f"{address}/{mask}", address, prefix
    v6_edges = [0, (1 << 128) - 1, 0xFFFF_0A00_0001, 1 << 127]
    for prefix in range(129):
        for value in v6_edges + [rng.getrandbits(128) for _ in range(2)]:
            address = v6(value).compressed
            yield f"{address}/{prefix}", address, prefix
    yield "::ffff:10.0.0.1/120", "::ffff:10.0.0.1", 120


def ranges():
    for bits, make in ((32, v4), (128, v6)):
        top = (1 << bits) - 1
        pairs = [(0, top), (0, 0), (top, top), (1, top - 1), (top - 1, top)]
        for _ in range(150):
            a, b = rng.getrandbits(bits), rng.getrandbits(bits)
            pairs.append((min(a, b), max(a, b)))
            start = rng.getrandbits(bits)
            pairs.append((start, min(top, start + rng.getrandbits(rng.randrange(1, 20)))))
        for first, last in pairs:
            spaces = rng.choice(["", " "])
            yield f"{make(first)}{spaces}-{spaces}{make(last)}", make(first), make(last)


def run(mode, texts):
    command = shlex.split(os.environ.get("IPBLOCKS_CLI_COMMAND") or "") or [sys.argv[1]]
    done = subprocess.run(command + [mode, "--json"], input="\n".join(texts) + "\n",
                          capture_output=True, text=True, check=False)
    if done.returncode != 0:
        sys.exit(f"{mode}: status {done.returncode}: {done.stderr}")
    lines = done.stdout.splitlines()
    if len(lines) != len(texts):
        sys.exit(f"{mode}: {len(lines)} answers to {len(texts)} texts")
    return [json.loads(line) for line in lines]


failures = []


def check(text, field, got, want):
    if got != want:
        failures.append(f"{text}: {field} is {got!r}, the oracle says {want!r}")


def address(text):
    return ipaddress.ip_address(text)


cases = list(blocks())
for (text, given, prefix), answer in zip(cases, run("--block", [c[0] for c in cases])):
    net = ipaddress.ip_network(f"{given}/{prefix}", strict=False)
    check(text, "outcome", answer["outcome"], "block")
    if answer["outcome"] != "block":
        continue
    check(text, "network", address(answer["network"]), net.network_address)
    check(text, "prefixLength", answer["prefixLength"], net.prefixlen)
    check(text, "mask", address(answer["mask"]), net.netmask)
    check(text, "addresses", answer["addresses"], str(net.num_addresses))
    check(text, "isNetwork", answer["isNetwork"], address(given) == net.network_address)
    if net.version == 4:
        check(text, "wildcard", address(answer["wildcard"]), net.hostmask)
        check(text, "broadcast", address(answer["broadcast"]), net.broadcast_address)
        if prefix <= 30:
            first, last = net.network_address + 1, net.broadcast_address - 1
        else:  # RFC 3021
            first, last = net.network_address, net.broadcast_address
    else:
        check(text, "no broadcast", "broadcast" in answer or "wildcard" in answer, False)
        first, last = net.network_address, net.broadcast_address
    check(text, "firstUsable", address(answer["firstUsable"]), first)
    check(text, "lastUsable", address(answer["lastUsable"]), last)

cases = list(ranges())
for (text, first, last), answer in zip(cases, run("--range", [c[0] for c in cases])):
    want = list(ipaddress.summarize_address_range(first, last))
    got = [ipaddress.ip_network(block) for block in answer.get("blocks", [])]
    check(text, "blocks", got, want)

for failure in failures[:20]:
    print("FAIL:", failure)
if failures:
    sys.exit(f"{len(failures)} answers differ from the oracle's")
print("--block and --range agree with Python's ipaddress on", sum(1 for _ in blocks()),
      "blocks and", len(cases), "ranges")
