#!/usr/bin/env bash
# Runs COMMAND in a network namespace of its own, with only a loopback device
# that also carries 192.0.2.1 (TEST-NET-1, RFC 5737, for documentation): a
# server there plays a host on the network, which no rule of ours counts as
# this machine. Needs root (or user namespaces); skipped (77) otherwise.
# usage: with-test-address.sh COMMAND ARGS...
set -euo pipefail
if ! unshare -n true 2>/dev/null; then
    echo "skipped: cannot make a network namespace here (needs root)"
    exit 77
fi
exec unshare -n sh -c 'ip link set lo up && ip addr add 192.0.2.1/32 dev lo && exec "$@"' sh "$@"
