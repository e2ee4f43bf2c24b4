#!/usr/bin/env bash
# Runs COMMAND in a network namespace of its own, with only a loopback device
# that also carries 192.0.2.1 (TEST-NET-1, RFC 5737, for documentation), which
# IPBLOCKS_TEST_NETWORK_HOST tells the banner to count as a host on the
# network, as a real maker's host is; and the addresses this machine would have
# on its other interfaces: one in the shared address space that carrier NAT
# and VPNs use, and a global IPv4 and IPv6 address (which no route here leads
# anywhere but to this machine). Needs root (or user namespaces); skipped (77)
# otherwise.
# usage: with-test-address.sh COMMAND ARGS...
set -euo pipefail
if ! unshare -n true 2>/dev/null; then
    echo "skipped: cannot make a network namespace here (needs root)"
    exit 77
fi
export IPBLOCKS_TEST_NETWORK_HOST=192.0.2.1
exec unshare -n sh -c 'ip link set lo up && ip addr add 192.0.2.1/32 dev lo &&
    ip addr add 100.64.0.7/32 dev lo && ip addr add 100.128.0.7/32 dev lo &&
    ip -6 addr add 2a01:4f8::7/128 dev lo nodad && exec "$@"' sh "$@"
