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
# usage: with-test-address.sh COMMAND ARGS...
set -euo pipefail
if ! unshare -n true 2>/dev/null; then
    echo "skipped: cannot make a network namespace here (needs root)"
    exit 77
fi
export IPBLOCKS_TEST_NETWORK_HOST=192.0.2.1
exec unshare -n sh -c 'ip link set lo up && ip addr add 192.0.2.1/32 dev lo &&
    ip link add own0 type veth peer name own1 && ip link set own0 up && ip link set own1 up &&
    ip addr add 100.64.0.7/32 dev own0 && ip addr add 100.128.0.7/32 dev own0 &&
    ip -6 addr add 2a01:4f8::7/128 dev own0 nodad &&
    ip route add default dev own0 && ip -6 route add default dev own0 && exec "$@"' sh "$@"
