#!/usr/bin/env bash
# Runs COMMAND under an Xvfb of its own. The server picks a free display
# itself (-displayfd), so tests started side by side cannot take the same one,
# as they can with `xvfb-run -a`.
# usage: with-xvfb.sh [-s WIDTHxHEIGHTxDEPTH] COMMAND ARGS...
set -euo pipefail
source "$(dirname "$(realpath "$0")")/lib/wait-for.sh"
screen=1024x768x24
if [[ ${1:-} == -s ]]; then
    screen=$2
    shift 2
fi
work=$(mktemp -d)
server=
trap '[[ -z $server ]] || kill "$server" 2>/dev/null; rm -rf "$work"' EXIT

# The server takes every cookie in its file, whatever display it names; our
# clients get the same cookie for the display it chose.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
touch "$work/server" "$work/client"
xauth -q -f "$work/server" add :0 . "$cookie"
# -noreset: a server that resets when its last client leaves refuses the
# next one for a moment.
Xvfb -displayfd 3 -noreset -auth "$work/server" -nolisten tcp -screen 0 "$screen" \
    3>"$work/display" 2>"$work/log" &
server=$!
started=0
wait_for -p "$server" 10 test -s "$work/display" || started=$?
case $started in
    0) ;;
    2) cat "$work/log" >&2; exit 1 ;;
    *) echo "Xvfb did not start" >&2; exit 1 ;;
esac

DISPLAY=:$(tr -d '\n' <"$work/display")
export DISPLAY XAUTHORITY=$work/client
xauth -q add "$DISPLAY" . "$cookie"
status=0
"$@" || status=$?
if [[ $status -ne 0 && -s $work/log ]]; then
    echo "--- Xvfb on $DISPLAY said:" >&2
    cat "$work/log" >&2
fi
exit "$status"
