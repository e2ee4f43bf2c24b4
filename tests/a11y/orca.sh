#!/usr/bin/env bash
# The window as a blind user meets it: Orca runs with speech and braille off
# but its debug log on, the keys come from xdotool, and each step checks what
# Orca would have said. The banner comes from a loopback server; the desktop
# opener only records what it is asked to open.
# usage: orca.sh PROGRAM HOST:PORT BANNER_SERVER
set -euo pipefail
program=$1 host=$2 server=$3
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
server_pid=
trap '[[ -z $server_pid ]] || kill "$server_pid" 2>/dev/null || true; rm -rf "$work"' EXIT

printf '<!doctype html><body style="background:#00c000">banner</body>\n' >"$work/portbanner.asp"
python3 "$server" "${host##*:}" "$work" 2>"$work/requests" &
server_pid=$!

mkdir "$work/bin" "$work/orca"
cat >"$work/bin/xdg-open" <<OPENER
#!/bin/sh
echo "\$@" >>"$work/opened"
OPENER
chmod +x "$work/bin/xdg-open"

cat >"$work/session.sh" <<'SESSION'
set -u
work=$1 program=$2 host=$3
# shellcheck source=tests/lib/wait-for.sh
source "$wait_for_lib"
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
wait_for 10 test -S "$XDG_RUNTIME_DIR/at-spi/bus_${DISPLAY#:}"
# Orca wants a terminal; `script` gives it one, and records it. A log file
# of Orca's own is written in blocks, long after the words; on the terminal
# it goes out line by line. Speech on, Orca would wait for a speech server
# forever. Orca speaks in the locale's language ("Druckknopf" in German):
# the words checked are its English ones, whatever the caller's locale; the
# program keeps the caller's.
# shellcheck disable=SC2086 # a command's words
$orca_isolate script -qfc "LC_ALL=C.UTF-8 orca -u $work/orca -d speech -d braille --debug-file=/dev/stderr" \
    "$work/orca.log" >/dev/null 2>&1 &
orca=$!
wait_for 10 grep -qs 'ORCA: Starting registry' "$work/orca.log"

# The browser's sandbox cannot run as root; this test opts out by name.
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$program" >"$work/program.log" 2>&1 &
wait_for 10 grep -q 'GET /portbanner.asp' "$work/requests"

failed=0
spoken() { tr -d '\r' <"$work/orca.log" | sed -nE "s/.*SPEECH OUTPUT: '(.*)' ?\{'established.*/\1/p"; }
heard=0
# Whether every one of `phrases`, in one of its wordings, is among what Orca
# has said since line `heard`; what it said is left in `text`.
heard_all() {
    local phrase wordings words w
    text=$(spoken | tail -n +"$((heard + 1))")
    for phrase in "${phrases[@]}"; do
        wordings=()
        IFS='|' read -ra words <<<"$phrase"
        for w in "${words[@]}"; do wordings+=(-e "$w"); done
        grep -qxF "${wordings[@]}" <<<"$text" || return 1
    done
}
# step WHAT KEYS... -- PHRASES...: presses KEYS, then waits for every phrase
# among what Orca says from then on; "A|B" is either wording.
step() {
    local what=$1 keys=() phrases=() text
    shift
    while [ "$1" != -- ]; do keys+=("$1"); shift; done
    shift
    phrases=("$@")
    [ ${#keys[@]} -eq 0 ] || heard=$(spoken | wc -l)
    for key in "${keys[@]}"; do
        case $key in
            type:*) xdotool type --delay 50 "${key#type:}" ;;
            *) xdotool key "$key" ;;
        esac
        sleep 0.3
    done
    if wait_for 10 heard_all; then
        echo "ok   $what: $(tr '\n' ' ' <<<"$text")"
    else
        echo "FAIL $what: wanted [${phrases[*]}], heard: $(tr '\n' ' ' <<<"$text")"
        failed=1
    fi
}

window=$(xdotool search --sync --onlyvisible --class ipblocks | head -n 1)
xdotool windowactivate --sync "$window"
step "at start" -- "IP Address: text."
sleep 1
others=$(tr -d '\r' <"$work/orca.log" | grep -o 'object:state-changed:focused (1, 0, \[.*\])' |
    grep -vF '[text | IP Address:]' || true)
if [ -z "$others" ]; then echo "ok   at start only the field has focus"; else
    echo "FAIL at start more than the field had focus: $others"; failed=1; fi
# Orca's own wording changed between releases: 48 says "button" for "push
# button", reads a panel as its name and description in one line, and names
# no tree around a cell it reads.
version=$(orca --version 2>/dev/null | grep -oE '[0-9]+' | head -n 1)
list=("Address blocks tree")
[ "${version:-0}" -lt 48 ] || list=()
banner="Banner Web page from $host Web page from $host."
step "address and Enter" type:192.168.1.10 Return -- \
    "${list[@]}" "1." "192.168.1.10." "255.255.255.255."
step "Tab to the button" Tab -- "確定 push button.|確定 button."
step "Tab to the list" Tab -- "${list[@]}" "1." "192.168.1.10."
step "Tab to the banner" Tab -- "Banner panel.|$banner" "Web page from $host.|$banner"
step "Tab to the link" Tab -- "$host link."
xdotool key Return
sleep 1
if grep -qF "http://$host" "$work/opened" 2>/dev/null; then echo "ok   Enter on the link opened it"; else
    echo "FAIL Enter on the link opened nothing"; failed=1; fi
step "Tab back to the field" Tab -- "IP Address: text." \
    "Nine blocks, from 192.168.1.10 alone to 192.168.1.0 to 192.168.1.255."
step "a wrong address" ctrl+a type:192.168.1.x Return -- "'x' is not a valid integer value."
if [ $failed -ne 0 ] && ! kill -0 $orca 2>/dev/null; then
    echo "Orca ended early; its last lines:"
    tr -d '\r' <"$work/orca.log" | tail -n 5
fi
kill %3 2>/dev/null
# In a PID namespace, Orca goes with the namespace's first process, which
# only SIGKILL reaches from here; unshare ignores SIGTERM.
kill ${orca_isolate:+-KILL} %2 2>/dev/null
exit $failed
SESSION

# Orca will not start while another Orca of the same user runs anywhere on
# the machine, whatever its display and bus: it asks `pgrep -u UID -x orca`.
# In a PID namespace with a /proc of its own, this run's Orca sees no other,
# so it runs beside the user's own screen reader and beside other runs (a
# user's Orca started anew while this one runs still sees this one).
orca_isolate="unshare --pid --fork --mount-proc --kill-child"
[[ $(id -u) -eq 0 ]] || orca_isolate="unshare --user --map-current-user ${orca_isolate#unshare }"
# shellcheck disable=SC2086 # a command's words
if ! $orca_isolate true 2>/dev/null; then
    # No namespaces here: runs of this test take turns, and an Orca of the
    # user's own is named, not heard as silence. The lock is Orca's own
    # program file, which every checkout shares and no one can replace
    # through /tmp; this shell alone holds it, not the session.
    orca_isolate=
    exec 9</usr/bin/orca
    flock -w 90 9 || { echo "FAIL: another run of this test kept Orca for 90 s"; exit 1; }
    # The last run's Orca may still be on its way out.
    source "$here/../lib/wait-for.sh"
    # shellcheck disable=SC2317 # called by wait_for
    no_other_orca() { ! others=$(pgrep -u "$(id -u)" -x orca | paste -sd ' '); }
    wait_for 10 no_other_orca || true
    if [[ -n $others ]]; then
        echo "FAIL: another Orca of this user is running (pid $others), and no PID namespace" \
            "can be made here to run this test's beside it"
        exit 1
    fi
fi

# The accessibility bus's socket is named after the display alone, in the
# runtime folder (the cache folder without one): a folder of this run's own,
# or a run that had the same display number before can take it away.
mkdir -m 700 "$work/runtime"
export PATH="$work/bin:$PATH" XDG_RUNTIME_DIR=$work/runtime orca_isolate \
       wait_for_lib=$here/../lib/wait-for.sh
status=0
# shellcheck disable=SC2016 # expanded by the inner shell
"$here/../with-xvfb.sh" -s 1280x800x24 sh -c '
    openbox >/dev/null 2>&1 &
    dbus-run-session -- bash "$0" "$1" "$2" "$3"' "$work/session.sh" "$work" "$program" "$host" 9<&- ||
    status=$?
# The program's banner port is built in: a second run in the same network
# (two suites outside test.sh's loopback-only networks) cannot serve it, and
# its window would show the other run's page.
if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "FAIL: the banner server for $host ended early (another run in this network?):" \
        "$(tail -n 1 "$work/requests")"
    status=1
fi
exit "$status"
