#!/usr/bin/env bash
# Runs COMMAND in a network namespace of its own, with a loopback device that
# also carries 192.0.2.1 (TEST-NET-1, RFC 5737, for documentation), which
# IPBLOCKS_TEST_NETWORK_HOST tells the banner to count as a host on the
# network, as a real maker's host is; and one more interface, as a machine has,
# with the default route and the addresses such an interface has: one in the
# shared address space that carrier NAT and VPNs use, and a global IPv4 and
# IPv6 address. It is one end of a virtual cable whose other end is here too:
# nothing leaves the namespace. Needs root (or user namespaces); skipped (77)
# otherwise.
#
# The IPv6 prefixes that carry an IPv4 address (NAT64, 6to4, Teredo, SIIT,
# IPv4-compatible) lead to this machine, as a translator or a relay on it
# would take them to its IPv4 services: a local route, so that no interface
# has such an address. Where TAYGA is installed, a real NAT64 translator
# takes 64:ff9b::100.64.0.0/112 to the machine's own 100.64.0.7 (it refuses
# RFC 1918 addresses, loopback and link-local with that prefix, as RFC 6052
# asks; not every translator does). /etc/hosts, in a mount namespace of its
# own, also names an address of each of them (NAME.embedded.test).
# usage: with-test-address.sh COMMAND ARGS...
set -euo pipefail
if ! unshare -n -m true 2>/dev/null; then
    echo "skipped: cannot make a network namespace here (needs root)"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
hosts=$work/hosts
{
    cat /etc/hosts
    echo "64:ff9b::7f00:1 nat64.embedded.test"              # 127.0.0.1
    echo "64:ff9b:1:a09:8:700:: local-nat64.embedded.test"  # 10.9.8.7
    echo "2002:c0a8:101::1 6to4.embedded.test"              # 192.168.1.1
    echo "::6464:101 compatible.embedded.test"              # 100.100.1.1
    echo "::ffff:0:a9fe:707 siit.embedded.test"             # 169.254.7.7
    echo "2001:0:808:808::f5f6:f7f8 teredo.embedded.test"   # client 10.9.8.7
} >"$hosts"
translator=
if command -v tayga >/dev/null; then
    translator=$work/tayga.conf
    printf '%s\n' "tun-device nat64" "prefix 64:ff9b::/96" "ipv4-addr 192.168.255.1" \
        "ipv6-addr 2001:db8:64::1" "dynamic-pool 192.168.255.0/24" >"$translator"
fi
export IPBLOCKS_TEST_NETWORK_HOST=192.0.2.1
# shellcheck disable=SC2016 # the inner shell expands them
unshare -n -m sh -c 'mount --bind "$1" /etc/hosts && shift &&
    ip link set lo up && ip addr add 192.0.2.1/32 dev lo &&
    ip link add own0 type veth peer name own1 && ip link set own0 up && ip link set own1 up &&
    ip addr add 100.64.0.7/32 dev own0 && ip addr add 100.128.0.7/32 dev own0 &&
    ip -6 addr add 2a01:4f8::7/128 dev own0 nodad &&
    ip route add default dev own0 && ip -6 route add default dev own0 &&
    for prefix in 64:ff9b::/96 64:ff9b:1::/48 2002::/16 2001::/32 ::ffff:0:0:0/96 ::/96; do
        ip -6 route add local "$prefix" dev lo || exit
    done || exit
    translator=
    if [ -n "$1" ] && tayga -c "$1" --mktun >/dev/null; then
        ip link set nat64 up && ip route add 192.168.255.0/24 dev nat64 &&
            ip -6 route add 64:ff9b::6440:0/112 dev nat64 table local || exit
        setpriv --pdeathsig KILL tayga -c "$1" --nodetach & translator=$!
    fi
    shift
    "$@"; status=$?
    if [ -n "$translator" ]; then kill "$translator"; wait "$translator"; fi
    exit "$status"' sh "$hosts" "$translator" "$@"
