#!/usr/bin/env bash
# Runs the program for a few seconds under strace, with its banner server on
# 127.0.0.1, and checks that every inet connection it makes goes there, or to
# the program itself: its connection gate, through which the browser engine
# sends all it fetches, listens on 127.0.0.1.
# usage: only-loopback.sh PROGRAM HOST:PORT BANNER_SERVER
set -euo pipefail
program=$1 host=${2%:*} port=${2##*:} server=$3
[[ $host == 127.0.0.1 ]] || { echo "the program must be built with a 127.0.0.1 MAKER_HOST (is $2)"; exit 1; }

work=$(mktemp -d)
trap 'kill "$server_pid" 2>/dev/null; rm -rf "$work"' EXIT
printf '<!doctype html><body style="background:#00c000">banner</body>\n' >"$work/portbanner.asp"
python3 "$server" "$port" "$work" 2>"$work/requests" &
server_pid=$!
sleep 0.5

# Until the banner is fetched (slow under the sanitizers) and a moment more.
cat >"$work/run.sh" <<INNER
source "$(dirname "$(realpath "$0")")/../lib/wait-for.sh"
strace -f -qq -e trace=connect,getsockname,listen -o "$work/trace" timeout 60 "$program" >/dev/null 2>&1 &
wait_for 30 grep -q 'GET /portbanner.asp' "$work/requests"
sleep 2
# The timeout under strace: it ends the program it runs.
kill \$(pgrep -P \$!)
wait
INNER
QT_QPA_PLATFORM=xcb "$(dirname "$0")/../with-xvfb.sh" bash "$work/run.sh" || true

# The ports the program itself listens on at 127.0.0.1: a socket's address
# is read (getsockname) before listen() is called on it.
own_ports=$(python3 - "$work/trace" <<'PY'
import re, sys
named, ports = {}, set()
for line in open(sys.argv[1]):
    m = re.match(r'(\d+) +getsockname\((\d+), \{sa_family=AF_INET, sin_port=htons\((\d+)\), sin_addr=inet_addr\("127\.0\.0\.1"\)', line)
    if m:
        named[m[1], m[2]] = m[3]
    m = re.match(r'(\d+) +listen\((\d+),.*= 0', line)
    if m and (m[1], m[2]) in named:
        ports.add(named[m[1], m[2]])
print('|'.join(sorted(ports)) or 'none')
PY
)
inet=$(grep -E 'connect\(.*sa_family=AF_INET6?' "$work/trace" || true)
elsewhere=$(grep -vE "sin_port=htons\(($port|$own_ports)\), sin_addr=inet_addr\(\"127\.0\.0\.1\"\)" <<<"$inet" | grep . || true)
echo "inet connections: $(grep -c . <<<"$inet" || true) (the program's own ports: $own_ports)"
failed=0
if [[ -z $inet ]]; then
    echo "FAIL: the program made no inet connection at all (banner not loaded?)"; failed=1
fi
if [[ -n $elsewhere ]]; then
    echo "FAIL: connections that did not go to 127.0.0.1:$port:"; echo "$elsewhere"; failed=1
fi
if ! grep -q 'GET /portbanner.asp' "$work/requests"; then
    echo "FAIL: the server was not asked for /portbanner.asp"; cat "$work/requests"; failed=1
fi
[[ $failed -eq 0 ]] && echo "every inet connection went to 127.0.0.1:$port"
exit $failed
