#!/usr/bin/env bash
# The banner is rendered only inside the browser's sandbox. As root, where the
# sandbox cannot run, the strip stays empty and says why on stderr; as an
# ordinary user the page is fetched and its renderer runs under seccomp.
# usage: sandbox.sh PROGRAM PLUGIN HOST:PORT BANNER_SERVER
set -euo pipefail
program=$1 plugin=$2 port=${3##*:} server=$4
work=$(mktemp -d)
chmod 755 "$work"
trap 'kill "$server_pid" 2>/dev/null; rm -rf "$work"' EXIT
printf '<!doctype html><body style="background:#00c000">banner</body>\n' >"$work/portbanner.asp"
python3 "$server" "$port" "$work" 2>"$work/requests" &
server_pid=$!
sleep 0.5
failed=0
fail() { echo "FAIL: $*"; failed=1; }
xvfb="$(dirname "$0")/../with-xvfb.sh"
export QT_QPA_PLATFORM=xcb
unset QTWEBENGINE_DISABLE_SANDBOX

if [[ $(id -u) -eq 0 ]]; then
    "$xvfb" timeout 6 "$program" >/dev/null 2>"$work/root.err" || true
    grep -q 'the banner stays empty: run as root, its browser cannot be sandboxed' "$work/root.err" ||
        { cat "$work/root.err"; fail "as root, no line said why the strip stays empty"; }
    ! grep -q 'GET /portbanner.asp' "$work/requests" || fail "as root, the banner was fetched"
    echo "as root: strip empty, said so, nothing fetched"

    # The program, its plugin and the display's cookie where nobody can read them.
    mkdir "$work/bin" "$work/home"
    cp "$program" "$plugin" "$work/bin/"
    chown nobody "$work/home"
    # No runtime folder, as a user started by su or cron has none: a normal
    # start prints nothing all the same.
    run_as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups
                 env -u XDG_RUNTIME_DIR HOME="$work/home")
else
    run_as_user=(env)
    mkdir "$work/bin"
    cp "$program" "$plugin" "$work/bin/"
fi

cat >"$work/as-user.sh" <<INNER
source "$(dirname "$(realpath "$0")")/../lib/wait-for.sh"
cp "\$XAUTHORITY" "$work/xauthority" && chmod 644 "$work/xauthority"
XAUTHORITY="$work/xauthority" ${run_as_user[*]} "$work/bin/$(basename "$program")" >/dev/null 2>"$work/user.err" &
wait_for 10 grep -q 'GET /portbanner.asp' "$work/requests"
sleep 2
for pid in \$(pgrep -f QtWebEngineProcess); do
    grep -q 'Seccomp:[[:space:]]*2' /proc/\$pid/status && echo "\$pid" >>"$work/seccomp"
done
kill %1
INNER
"$xvfb" bash "$work/as-user.sh"
grep -q 'GET /portbanner.asp' "$work/requests" || { cat "$work/user.err"; fail "the banner was not fetched"; }
[[ -s $work/seccomp ]] || fail "no renderer ran under seccomp"
# A normal start prints nothing.
[[ ! -s $work/user.err ]] || { cat "$work/user.err"; fail "the program said something on a normal start"; }
[[ $failed -eq 0 ]] && echo "as $(id -un nobody 2>/dev/null || id -un): banner fetched, renderer under seccomp"
exit $failed
