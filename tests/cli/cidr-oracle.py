#!/usr/bin/env python3
"""The tool's --block, --range, --aggregate, --split, --in, --except, --common,
--count, --list and --hosts against Python's ipaddress module, an independent
implementation, over seeded tables: every prefix length, the edges of both
families, IPv4-mapped IPv6 addresses, and IPv6 zone ids.

usage: cidr-oracle.py TOOL  (IPBLOCKS_CLI_COMMAND, if set, runs the tool instead)
"""
import ipaddress
import itertools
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


# A run that has not ended in this time has hung, and the failure names it.
# Under Wine (the Windows tool) a run now and then never ends (seen in whole
# suites, not reproduced alone; never with the Linux tool): there it is made
# once more, and the hang is said on standard error.
HUNG_SECONDS = 30


def call(args, texts):
    command = shlex.split(os.environ.get("IPBLOCKS_CLI_COMMAND") or "") or [sys.argv[1]]
    tries = 2 if os.environ.get("IPBLOCKS_CLI_COMMAND") else 1
    for _ in range(tries):
        try:
            return subprocess.run(command + args, input="\n".join(texts) + "\n",
                                  capture_output=True, text=True, check=False,
                                  timeout=HUNG_SECONDS)
        except subprocess.TimeoutExpired:
            print(f"cidr-oracle: {args[:3]} did not end in {HUNG_SECONDS} s", file=sys.stderr)
    sys.exit(f"{args[:3]}: hung {tries} times")


def run(mode, texts, answers=None, status=0):
    args = mode if isinstance(mode, list) else [mode]
    done = call(args + ["--json"], texts)
    if status is not None and done.returncode != status:
        sys.exit(f"{args}: status {done.returncode}: {done.stderr}")
    lines = done.stdout.splitlines()
    if len(lines) != (len(texts) if answers is None else answers):
        sys.exit(f"{args}: {len(lines)} answers to {len(texts)} texts")
    return [json.loads(line) for line in lines]


def run_filter(args, texts):
    """The lines the tool prints with `args` and no format: a filter's."""
    done = call(args, texts)
    if done.returncode not in (0, 1):
        sys.exit(f"{args}: status {done.returncode}: {done.stderr}")
    return done.stdout.splitlines()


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
    step, labels = (8, 4) if net.version == 4 else (4, 32)
    pointer = net.network_address.reverse_pointer.split(".")
    check(text, "reverseZone", answer["reverseZone"],
          ".".join(pointer[labels - prefix // step:]))
    if net.version == 4:
        check(text, "wildcard", address(answer["wildcard"]), net.hostmask)
        if prefix <= 30:
            check(text, "broadcast", address(answer["broadcast"]), net.broadcast_address)
            first, last = net.network_address + 1, net.broadcast_address - 1
        else:  # RFC 3021: no broadcast address
            check(text, "no broadcast", "broadcast" in answer, False)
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


def near(bits, base, spread):
    """A random address within 2^spread of base: lists that overlap and touch."""
    return (base + rng.getrandbits(spread)) & ((1 << bits) - 1)


def entry(bits, base, spread):
    """An address, a block or a range near base, as text, and its networks."""
    make = v4 if bits == 32 else v6
    kind = rng.randrange(3)
    if kind == 0:
        a = make(near(bits, base, spread))
        return str(a), [ipaddress.ip_network(a)]
    if kind == 1:
        prefix = rng.randrange(bits - spread, bits + 1)
        a = make(near(bits, base, spread))
        return f"{a}/{prefix}", [ipaddress.ip_network(f"{a}/{prefix}", strict=False)]
    a, b = sorted((near(bits, base, spread), near(bits, base, spread)))
    return f"{make(a)} - {make(b)}", list(ipaddress.summarize_address_range(make(a), make(b)))


aggregated = 0
for round_ in range(12):
    texts, v4s, v6s = [], [], []
    for _ in range(300):
        bits = rng.choice((32, 128))
        base = (0xC0A80000 if bits == 32 else 0x20010DB8 << 96) if round_ % 2 else 0
        text, nets = entry(bits, base, rng.choice((4, 8, 12)))
        texts.append(text)
        (v4s if bits == 32 else v6s).extend(nets)
    want = [str(n) for n in ipaddress.collapse_addresses(v4s)]
    want += [str(n) for n in ipaddress.collapse_addresses(v6s)]
    answers = run("--aggregate", texts, answers=len(want))
    check(f"aggregate round {round_}", "blocks", [a["cidr"] for a in answers], want)
    aggregated += len(texts)

# Zone ids (RFC 4007): each zone is a network of its own. ipaddress keeps an
# address's scope id but not through summarize_address_range or
# collapse_addresses, so the oracle works on the zone-free addresses and
# writes the zone back. A seeded generator of its own leaves the cases above
# as they were.
zrng = random.Random(20261217)
ZONES = ["eth0", "br-lan", "2", "Eth0"]
LINK = 0xFE80 << 112


def with_zone(network, zone):
    return str(network).replace("/", f"%{zone}/") if zone else str(network)


def zoned_end(address, zone):
    return f"{address}%{zone}" if zone else str(address)


zoned_ranges = 0
texts, want = [], []
for _ in range(60):
    a, b = sorted((LINK + zrng.getrandbits(20), LINK + zrng.getrandbits(20)))
    zone = zrng.choice(ZONES)
    on_first, on_last = zrng.choice(((True, False), (False, True), (True, True)))
    texts.append(f"{zoned_end(v6(a), zone if on_first else '')} - "
                 f"{zoned_end(v6(b), zone if on_last else '')}")
    want.append([with_zone(n, zone) for n in ipaddress.summarize_address_range(v6(a), v6(b))])
for text, answer, covered in zip(texts, run("--range", texts), want):
    check(text, "blocks", answer.get("blocks"), covered)
zoned_ranges = len(texts)

zoned_aggregated = 0
for round_ in range(4):
    texts, v4s, nets = [], [], {}
    for _ in range(200):
        zone = zrng.choice([None, ""] + ZONES)
        if zone is None:
            a = v4(0xC0A80000 + zrng.getrandbits(12))
            texts.append(str(a))
            v4s.append(ipaddress.ip_network(a))
            continue
        kind = zrng.randrange(3)
        if kind == 0:
            a = v6(LINK + zrng.getrandbits(12))
            texts.append(zoned_end(a, zone))
            got = [ipaddress.ip_network(a)]
        elif kind == 1:
            prefix = zrng.randrange(116, 129)
            a = v6(LINK + zrng.getrandbits(12))
            texts.append(f"{zoned_end(a, zone)}/{prefix}")
            got = [ipaddress.ip_network(f"{a}/{prefix}", strict=False)]
        else:
            a, b = sorted((LINK + zrng.getrandbits(12), LINK + zrng.getrandbits(12)))
            texts.append(f"{zoned_end(v6(a), zone)} - {v6(b)}")
            got = list(ipaddress.summarize_address_range(v6(a), v6(b)))
        nets.setdefault(zone, []).extend(got)
    want = [str(n) for n in ipaddress.collapse_addresses(v4s)]
    for zone in sorted(nets, key=lambda z: z.encode()):
        want += [with_zone(n, zone) for n in ipaddress.collapse_addresses(nets[zone])]
    answers = run("--aggregate", texts, answers=len(want))
    check(f"zoned aggregate round {round_}", "blocks", [a["cidr"] for a in answers], want)
    zoned_aggregated += len(texts)

split = 0
for length, bits in ((24, 32), (30, 32), (32, 32), (64, 128), (66, 128), (127, 128), (1, 32)):
    texts, want = [], []
    for _ in range(8):
        prefix = rng.randrange(max(0, length - 10), length + 1)
        net = ipaddress.ip_network(
            f"{(v4 if bits == 32 else v6)(rng.getrandbits(bits))}/{prefix}", strict=False)
        texts.append(str(net))
        want.append([str(n) for n in net.subnets(new_prefix=length)])
    for text, answer, subnets in zip(texts, run(["--split", str(length)], texts), want):
        check(f"{text} split to /{length}", "subnets", answer.get("subnets"), subnets)
    split += len(texts)

# --in on log lines made from a table of the forms logs write addresses in,
# each address written in one of its notations; ipaddress says which block is
# the longest to hold it. A line may hold a second address, which counts
# unless --first is given. An IPv4-mapped address is also the IPv4 address it
# maps. The filter (no --json) prints the lines --json says matched.
irng = random.Random(20270104)
FORMS = [
    ("from {a} port 22", "both"), ("{a}:443 accepted", "v4"), ("from [{a}]:22", "both"),
    ("client_ip:{a} user:bob", "both"), ("IP:{a}", "both"), ("addr:{a} up", "both"),
    ("relay=[IPv6:{a}]", "v6"), ("{a}: connection reset", "both"), ("refused {a}.", "both"),
    ("x[{a}]", "both"), ("{a} - - GET /", "both"), ("src={a} dst={b}", "both"),
    ("{a},{b}", "both"),
]


def notation(a):
    """One of the ways a log writes the address: compressed, in full, in
    upper case, with its last 32 bits dotted (up to 45 bytes)."""
    if a.version == 4:
        return str(a)
    kind = irng.randrange(5)
    text = a.compressed if kind < 2 else a.exploded
    if kind == 3:
        text = text[:30] + str(v4(int(a) & 0xFFFFFFFF))
    return text.upper() if irng.random() < 0.3 else text


def client(family):
    """An address of the family ("both": either, or IPv4-mapped); at times
    the first or last of a listed block, or one past it."""
    if irng.random() < 0.2:
        net = irng.choice([n for n in listed if family == "both" or n.version == family])
        edge = int(irng.choice([net.network_address, net.broadcast_address]))
        edge += irng.choice([-1, 0, 0, 1])
        return (v4 if net.version == 4 else v6)(edge % (1 << net.max_prefixlen))
    if family == 4 or (family == "both" and irng.random() < 0.5):
        a = v4(near(32, 0x0A000000, 20))
        return v6((0xFFFF << 32) | int(a)) if family == "both" and irng.random() < 0.2 else a
    return v6(near(128, 0x20010DB8 << 96, 24))


def holding(a, networks):
    """The networks that hold the address, or its IPv4 address if mapped."""
    found = [n for n in networks if n.version == a.version and a in n]
    if not found and a.version == 6 and a.ipv4_mapped:
        found = [n for n in networks if n.version == 4 and a.ipv4_mapped in n]
    return found


# Blocks that hold about half the clients: lines that match and lines that do not.
listed = [ipaddress.ip_network(f"{v4(near(32, 0x0A000000, 20))}/{irng.randrange(15, 33)}",
                               strict=False) for _ in range(30)]
listed += [ipaddress.ip_network(f"{v6(near(128, 0x20010DB8 << 96, 24))}/{irng.randrange(104, 129)}",
                                strict=False) for _ in range(30)]
listed += [ipaddress.ip_network("::ffff:10.0.0.0/120")]
lines, held = [], []
for _ in range(1200):
    form, family = irng.choice(FORMS)
    family = 6 if family == "v6" else 4 if family == "v4" else "both"
    a, b = client(family), client("both")
    lines.append(form.format(a=notation(a), b=notation(b)))
    held.append([a, b] if "{b}" in form else [a])
list_text = ",".join(str(n) for n in listed)
for args, counted in (([], None), (["--first"], 1)):
    answers = run(["--in", list_text] + args, lines, status=None)
    printed = run_filter(["--in", list_text] + args, lines)
    want_printed = []
    for line, addresses, answer in zip(lines, held, answers):
        want = (None, None)
        for a in addresses[:counted]:
            if found := holding(a, listed):
                want = (a, max(found, key=lambda n: n.prefixlen))
                break
        got = answer.get("address"), answer.get("block")
        got = (got[0] and address(got[0]), got[1] and ipaddress.ip_network(got[1]))
        check(f"{line} {args}", "address and block", got, want)
        if want[0]:
            want_printed.append(line)
    check(f"--in {args} as a filter", "lines printed", printed, want_printed)
# A LIST of a whole family holds every line with an address of that family.
for whole, version in (("0.0.0.0/0", 4), ("::/0", 6)):
    want_printed = [line for line, addresses in zip(lines, held)
                    if any(a.version == version or (version == 4 and a.version == 6
                                                     and a.ipv4_mapped) for a in addresses)]
    check(f"--in {whole}", "lines printed", run_filter(["--in", whole], lines), want_printed)

# --in with zone ids: a block with a zone holds only the addresses in that
# zone, one without holds an address in any; the longest wins, and of two as
# long the zone's.
zlisted = []
for _ in range(30):
    net = ipaddress.ip_network(f"{v6(LINK + zrng.getrandbits(16))}/{zrng.randrange(112, 129)}",
                               strict=False)
    zlisted.append((net, zrng.choice(["", ""] + ZONES)))
zlisted += [(net, "") for net, zone in zlisted[:15] if zone]  # as long, without the zone
zlines, zwant = [], []
for _ in range(300):
    a, zone = v6(LINK + zrng.getrandbits(17)), zrng.choice([""] + ZONES)
    zlines.append(zrng.choice(["from [{a}]:22", "{a} - - GET /", "x {a}, y"])
                  .format(a=zoned_end(a, zone)))
    holding = [(n.prefixlen, bool(z), with_zone(n, z)) for n, z in zlisted
               if a in n and z in ("", zone)]
    zwant.append((zoned_end(a, zone), max(holding)[2]) if holding else (None, None))
answers = run(["--in", ",".join(with_zone(n, z) for n, z in zlisted)], zlines, status=None)
for line, want, answer in zip(zlines, zwant, answers):
    check(line, "address and block", (answer.get("address"), answer.get("block")), want)

# --list: every address of a small block or range, as ipaddress iterates
# it, the tops of both families among them; --ranges: their union's ranges.
# --hosts: each count's subnet is the smallest whose hosts() (IPv4, /31 and
# /32 included, RFC 3021) or addresses (IPv6: every one is a host's, as
# --block counts them) hold it, placed largest first from the block's
# network; the rest is what address_exclude leaves, collapsed.
lrng = random.Random(20270105)
texts, want, nets4, nets6 = [], [], [], []
for bits, make in ((32, v4), (128, v6)):
    top = (1 << bits) - 1
    for _ in range(30):
        start = lrng.choice((0, top - lrng.getrandbits(8), lrng.getrandbits(bits)))
        if lrng.random() < 0.5:
            net = ipaddress.ip_network(f"{make(start)}/{bits - lrng.randrange(9)}", strict=False)
            texts.append(str(net))
            want.append(list(net))
            (nets4 if bits == 32 else nets6).append(net)
        else:
            first = min(start, top - lrng.getrandbits(9))
            last = min(top, first + lrng.getrandbits(9))
            texts.append(f"{make(first)} - {make(last)}")
            want.append([make(a) for a in range(first, last + 1)])
            (nets4 if bits == 32 else nets6).extend(
                ipaddress.summarize_address_range(make(first), make(last)))
for text, answer, addresses in zip(texts, run("--list", texts), want):
    check(text, "addresses", [address(a) for a in answer.get("addresses", [])], addresses)
listed_texts, listed_addresses = len(texts), sum(len(w) for w in want)
merged = []
for net in list(ipaddress.collapse_addresses(nets4)) + list(ipaddress.collapse_addresses(nets6)):
    if merged and merged[-1][1].version == net.version and \
            int(merged[-1][1]) + 1 == int(net.network_address):
        merged[-1][1] = net.broadcast_address
    else:
        merged.append([net.network_address, net.broadcast_address])
answers = run(["--list", "--ranges"], texts, answers=len(merged))
check("--list --ranges", "ranges", [[address(a["first"]), address(a["last"])] for a in answers],
      merged)


def plan(net, counts):
    """The oracle's subnets (count, network) and leftover networks, or None."""
    def holds(candidate, count):
        if candidate.version == 6:
            return candidate.num_addresses >= count
        return sum(1 for _ in itertools.islice(candidate.hosts(), count)) >= count
    make = type(net.network_address)
    subnets, start = [], int(net.network_address)
    for count in sorted(counts, key=lambda c: -c):
        prefix = next((p for p in range(net.max_prefixlen, net.prefixlen - 1, -1)
                       if holds(ipaddress.ip_network((make(0), p)), count)), None)
        if prefix is None:
            return None
        subnet = ipaddress.ip_network((make(start), prefix))
        if subnet.broadcast_address > net.broadcast_address:
            return None
        subnets.append((count, subnet))
        start += subnet.num_addresses
    rest = [net]
    for _, subnet in subnets:
        rest = [piece for block in rest
                for piece in (block.address_exclude(subnet) if subnet.subnet_of(block)
                              else [block])]
    return subnets, sorted(ipaddress.collapse_addresses(rest))


planned = 0
for _ in range(40):
    bits, make = lrng.choice(((32, v4), (128, v6)))
    prefix = lrng.randrange(bits - 12, bits + 1)
    net = ipaddress.ip_network(f"{make(lrng.getrandbits(bits))}/{prefix}", strict=False)
    counts = [lrng.choice((1, 2, 3, lrng.randrange(1, 1 << 11))) for _ in range(lrng.randrange(1, 6))]
    want = plan(net, counts)
    answers = run(["--hosts", ",".join(map(str, counts))], [str(net)], status=None,
                  answers=1 if want is None else len(want[0]) + len(want[1]))
    text = f"--hosts {','.join(map(str, counts))} {net}"
    if want is None:
        check(text, "outcome", answers[0]["outcome"], "error")
        continue
    got = [(a["outcome"], a.get("hosts"), ipaddress.ip_network((a["network"], a["prefixLength"])))
           for a in answers]
    check(text, "plan", got, [("subnet", str(c), s) for c, s in want[0]] +
          [("leftover", None, n) for n in want[1]])
    planned += 1
# --except and --common: the input's union against LIST's, worked out on the
# sets of the addresses themselves (small spans, at each family's start,
# middle and top), and --count of each answer. A seeded generator of its own
# leaves the cases above as they were.
srng = random.Random(20270105)


def span_text(bits, base, spread):
    """An address, a block or a range near base, as text, and its numbers."""
    make = v4 if bits == 32 else v6
    a, b = sorted((base + srng.getrandbits(spread), base + srng.getrandbits(spread)))
    kind = srng.randrange(3)
    if kind == 0:
        return str(make(a)), range(a, a + 1)
    if kind == 1:
        net = ipaddress.ip_network(f"{make(a)}/{srng.randrange(bits - spread, bits + 1)}",
                                   strict=False)
        first = int(net.network_address)
        return str(net), range(first, first + net.num_addresses)
    return f"{make(a)}-{make(b)}", range(a, b + 1)


def blocks_of(numbers, bits):
    """The fewest blocks of a set of numbers, in order, as Python makes them."""
    make = v4 if bits == 32 else v6
    out, start, previous = [], None, None
    for n in sorted(numbers) + [None]:
        if previous is not None and n != previous + 1:
            out += ipaddress.summarize_address_range(make(start), make(previous))
            start = None
        start = n if start is None else start
        previous = n
    return [str(b) for b in out]


set_texts = 0
for round_ in range(9):
    base = {32: (0, 0xC0A80000, 2**32 - 2**12)[round_ % 3],
            128: (0, 0x20010DB8 << 96, 2**128 - 2**12)[round_ % 3]}
    texts, listed = [], []
    have, take = {32: set(), 128: set()}, {32: set(), 128: set()}
    for count, into, numbers in ((150, texts, have), (40, listed, take)):
        for _ in range(count):
            bits = srng.choice((32, 128))
            text, span = span_text(bits, base[bits], srng.choice((4, 8, 12)))
            into.append(text)
            numbers[bits].update(span)
    for option, op in (("--except", set.difference), ("--common", set.intersection)):
        left = {bits: op(have[bits], take[bits]) for bits in (32, 128)}
        want = blocks_of(left[32], 32) + blocks_of(left[128], 128)
        answers = run([option, ",".join(listed)], texts, answers=len(want))
        check(f"{option} round {round_}", "blocks", [a["cidr"] for a in answers], want)
        (counted,) = run([option, ",".join(listed), "--count"], texts, answers=1)
        check(f"{option} --count round {round_}", "count",
              (counted["ipv4"], counted["ipv6"], counted["total"]),
              (str(len(left[32])), str(len(left[128])), str(len(left[32]) + len(left[128]))))
    set_texts += len(texts)

for failure in failures[:20]:
    print("FAIL:", failure[:400])
if failures:
    sys.exit(f"{len(failures)} answers differ from the oracle's")
print("--block, --range, --aggregate, --split and --in agree with Python's ipaddress on",
      sum(1 for _ in blocks()), "blocks,", len(cases), "ranges,", aggregated,
      "texts to aggregate,", split, "blocks to split and", len(lines), "lines to filter;",
      "with zone ids,", zoned_ranges, "ranges,", zoned_aggregated, "texts to aggregate and",
      len(zlines), "lines to filter; --list on", listed_texts, "texts and", listed_addresses,
      "addresses; --hosts on", planned, "plans")
print("--except, --common and --count agree with Python's ipaddress on", set_texts,
      "texts against a LIST")
