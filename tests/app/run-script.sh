#!/usr/bin/env bash
# run.sh as a user and through sudo, in turn, in one checkout: the build
# folder stays the user's (also one an older sudo ./run.sh left to root), and
# a failing step shows its cause first. CMake is a stand-in that says who ran
# it: a real build would take minutes.
# usage: run-script.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
user=nobody
[[ $(id -u) -eq 0 ]] || { echo "SKIP: needs root, to be another user and sudo's caller"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir -p "$work/checkout/scripts" "$work/bin"
cp "$source_dir/run.sh" "$work/checkout/"
cp "$source_dir/scripts/packages.sh" "$source_dir/scripts/ensure-packages.sh" "$source_dir/scripts/as-user.sh" \
    "$work/checkout/scripts/"
cat >"$work/bin/cmake" <<'FAKE'
#!/usr/bin/env bash
if [[ -n ${FAIL_WITH:-} ]]; then
    echo "-- Could NOT find XKB (missing: XKB_LIBRARY XKB_INCLUDE_DIR)"
    printf 'CMake Error at CMakeLists.txt:1 (project):\n  %s\n\n\n-- Configuring incomplete\n' "$FAIL_WITH"
    exit 1
fi
# cmake -S . -B DIR ..., or cmake --build DIR ...
if [[ $1 == --build ]]; then dir=$2; else dir=$4; fi
mkdir -p "$dir/bin" && touch "$dir/bin/built-by-$(id -un)"
FAKE
chmod 755 "$work/bin/cmake"
build=$work/checkout/build-run

failed=0
fail() { echo "FAIL: $*"; failed=1; }
# run.sh through "sudo" by $user, or as $user; its stderr in $work/said.
as_root() { env -u DISPLAY -u WAYLAND_DISPLAY SUDO_USER=$user PATH="$work/bin:$PATH" \
    "$work/checkout/run.sh" 2>"$work/said"; }
as_user() { runuser -u "$user" -- env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/bin:$PATH" "$@" \
    "$work/checkout/run.sh" 2>"$work/said"; }
owners() { find "$build" -printf '%u\n' | sort -u | tr '\n' ' '; }
built() { grep -q "^ipblocks: no display to open the window on" "$work/said" &&
    [[ $(wc -l <"$work/said") -eq 1 ]]; }

as_root
built || fail "sudo ./run.sh did not build: $(cat "$work/said")"
[[ $(owners) == "$user " ]] || fail "after sudo ./run.sh the build folder belongs to $(owners)"
as_user
built || fail "./run.sh after sudo ./run.sh did not build: $(cat "$work/said")"
[[ -e $build/bin/built-by-$user ]] || fail "./run.sh did not build as $user"

# As an older sudo ./run.sh left it.
chown -R root: "$build"
as_user
first=$(head -n 1 "$work/said")
[[ $first == "run.sh: build-run belongs to root, not to $user"* ]] ||
    fail "a build folder left to root: the first line said: $first"
as_root
[[ $(owners) == "$user " ]] || fail "sudo ./run.sh did not give the build folder back: $(owners)"

as_user FAIL_WITH="Unknown argument -DBOGUS"
mapfile -t said <"$work/said"
[[ ${said[0]} == "run.sh: configuring the build (cmake) failed:" &&
   ${said[1]} == "CMake Error at CMakeLists.txt:1 (project):" &&
   ${said[2]} == "  Unknown argument -DBOGUS" ]] ||
    fail "a failing step does not show its cause first: $(head -n 3 "$work/said")"

[[ $failed -eq 0 ]] && echo "run.sh: the build folder stays $user's through sudo and back; a failure's cause first"
exit $failed
