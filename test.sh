#!/usr/bin/env bash
# Builds everything and runs every test, in steps:
#   suite     the suite (ctest), in a network that holds only loopback
#   package   the Debian source package of the last commit, built twice
#   chroots   that package built and tested in clean Debian 12 and 13 chroots
#   debian13  the suite again, inside a Debian 13 system
#   asan      the suite again under Address-, UndefinedBehavior- and LeakSanitizer
#   windows   the Windows builds (MinGW-w64), tested under Wine
#   fuzz      the fuzz targets, for a bounded time
# usage: ./test.sh [STEP...]   (no step: all; those given run in this order)
# Installs what the steps need on Debian 12 or 13. A failed step does not stop
# the others; the output ends with a line per step (the first error of each
# that failed) and "summary: N passed, N failed[, N skipped]", and the exit
# status is 1 when anything failed. IPBLOCKS_QUICK=1 is the same as "suite".
set -uo pipefail
cd "$(dirname "$0")" || exit 1
source scripts/packages.sh
source scripts/as-user.sh

all_steps=(suite package chroots debian13 asan windows fuzz)

usage() {
    rm -rf "$logs"
    echo "usage: ./test.sh [$(IFS='|' && echo "${all_steps[*]}")]..." >&2
    exit 2
}

# sudo starts the script with an environment of its own; what the user set
# before "sudo" is still in sudo's, a parent of this script.
setting_before_sudo() {  # NAME
    [[ ${#as_user[@]} -gt 0 ]] || return 0
    local pid=$PPID
    for _ in 1 2 3; do
        if [[ $(cat "/proc/$pid/comm" 2>/dev/null) == sudo ]]; then
            tr '\0' '\n' <"/proc/$pid/environ" | sed -n "s/^$1=//p" | head -n 1
            return 0
        fi
        pid=$(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null | cut -d' ' -f2)
        [[ -n $pid ]] || return 0
    done
}

# The steps asked for, in their order.
chosen_steps() {  # ARGS...
    local step
    if [[ $# -eq 0 ]]; then
        local quick=${IPBLOCKS_QUICK:-$(setting_before_sudo IPBLOCKS_QUICK)}
        if [[ $quick == 1 ]]; then echo suite; else echo "${all_steps[@]}"; fi
        return
    fi
    for step in "${all_steps[@]}"; do
        [[ " $* " == *" $step "* ]] && echo "$step"
    done
}

# --- what each step counts, and the summary ---------------------------------

passed=0 failed=0 skipped=0
declare -A step_result=()   # the step's line in the summary
declare -A step_counts=()   # its own passed/failed/skipped, "P F S"
logs=$(mktemp -d)
summary_done=

count() {  # STEP PASSED FAILED SKIPPED
    local p f s
    read -r p f s <<<"${step_counts[$1]:-0 0 0}"
    step_counts[$1]="$((p + $2)) $((f + $3)) $((s + $4))"
    passed=$((passed + $2)) failed=$((failed + $3)) skipped=$((skipped + $4))
}
# Notes on the step's line: the first error of what failed, why something was
# skipped.
note() {  # STEP TEXT
    step_result[$1]+="${step_result[$1]:+
}      $2"
}
fail() {  # STEP WHAT FIRST_ERROR
    count "$1" 0 1 0
    note "$1" "FAILED $2${3:+: $3}"
}
skip() {  # STEP N WHY
    count "$1" 0 0 "$2"
    note "$1" "skipped: $3"
}

print_summary() {
    local step p f s status some_skipped
    summary_done=yes
    echo "== summary"
    for step in "${steps[@]}"; do
        read -r p f s <<<"${step_counts[$step]:-0 0 0}"
        status=passed
        ((s > 0 && p == 0 && f == 0)) && status=skipped
        ((f > 0)) && status=FAILED
        [[ -n ${step_started[$step]:-} ]] || status="not run"
        some_skipped=
        ((s == 0)) || some_skipped=", $s skipped"
        printf '%-9s %s: %d passed, %d failed%s%s\n' "$step" "$status" "$p" "$f" "$some_skipped" \
            "${step_time[$step]:+ (${step_time[$step]})}"
        [[ -z ${step_result[$step]:-} ]] || echo "${step_result[$step]}"
    done
    if ((skipped > 0)); then
        echo "summary: $passed passed, $failed failed, $skipped skipped"
    else
        echo "summary: $passed passed, $failed failed"
    fi
}

# Whatever happens (a step's own fault, Ctrl+C), the summary is the last word.
finish() {
    local status=$?
    [[ -z ${WINEPREFIX:-} ]] || /usr/lib/wine/wineserver -k 2>/dev/null || true
    if [[ -z $summary_done ]]; then
        echo "test.sh: stopped early (exit $status)" >&2
        [[ -z ${current_step:-} ]] || fail "$current_step" "stopped early" "exit $status"
        print_summary
    fi
    rm -rf "$logs"
}
trap 'exit 130' INT TERM

# --- the first error of what failed ------------------------------------------

# A script's own verdict ("FAIL: ..."), else the first error a tool
# reported, else its last line.
first_error() {  # LOG
    local line
    line=$(grep -m 1 -E '^FAIL( \([^)]*\))?:' "$1" || true)
    [[ -n $line ]] || line=$(first_build_error "$1" | head -n 3 | paste -sd' ')
    [[ -n $line ]] || line=$(grep -v '^[[:space:]]*$' "$1" | tail -n 1)
    echo "${line:0:300}"
}

# The tests ctest names as failed, and the first error in the first one's
# output: ctest prints each test's output after its result line. Its list
# reads "\t 12 - NAME (Failed)", and from CMake 3.29 the test's labels follow.
failed_list() {  # LOG
    sed -n '/^The following tests FAILED:/,$s/^[[:space:]]*[0-9]* - \([^ ]*\) (\([^)]*\)).*/\1 (\2)/p' "$1"
}
failed_tests() {  # LOG
    failed_list "$1" | paste -sd',' | sed 's/,/, /g'
}
first_test_error() {  # LOG
    local first name line
    first=$(failed_list "$1" | head -n 1)
    name=${first%% *}
    [[ -n $name ]] || return 0
    line=$(awk -v name="$name" '
        $0 ~ "Test +#[0-9]+: " name " " { inside = 1; next }
        inside && (/^ *[0-9]+\/[0-9]+ Test +#/ || /^[0-9]+% tests passed, /) { exit }
        inside && /FAIL!|^FAIL|FAIL:|: Failure$|\[  FAILED  \]|[Ee]rror:|ERROR: |runtime error|QFATAL|Received a fatal error|Assertion|Segmentation fault|Aborted/ {
            found = 1; print; if (/: Failure$/) { getline; print }; exit }
        inside && NF && first == "" { first = $0 }
        END { if (first != "" && !found) print first }' "$1" | paste -sd' ')
    line=${line:0:300}
    line=${line%"${line##*[![:space:]]}"}
    echo "$first${line:+: $line}"
}

# Counts a ctest run from its closing line, "N% tests passed, K tests failed
# out of M"; a run without one (ctest could not start, a build had no tests)
# is one failure.
count_ctest_log() {  # STEP WHAT LOG
    local step=$1 what=$2 log=$3 line total bad not_run
    line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
    if [[ -z $line ]]; then
        fail "$step" "$what: ctest gave no result" "$(first_error "$log")"
        return 1
    fi
    [[ $line =~ passed,\ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]
    bad=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
    # ctest counts the tests that skipped themselves as passed.
    not_run=$(sed -n '/^The following tests did not run:/,/^$/p' "$log" | grep -c '(Skipped)$')
    count "$step" $((total - bad - not_run)) 0 "$not_run"
    if ((bad > 0)); then
        count "$step" 0 "$bad" 0
        note "$step" "FAILED $what: $bad of $total tests: $(failed_tests "$log")"
        note "$step" "  first error: $(first_test_error "$log")"
        return 1
    fi
}

# --- how things run ----------------------------------------------------------

werror=OFF
[[ ${CI:-} == true ]] && werror=ON

loopback_only=yes
if [[ $(id -u) -ne 0 ]] || ! unshare -n true 2>/dev/null; then
    loopback_only=no
fi
# Tests get a network of their own with nothing but loopback in it.
in_loopback_world() {
    if [[ $loopback_only == yes ]]; then
        unshare -n sh -c 'ip link set lo up && exec "$@"' sh "$@"
    else
        "$@"
    fi
}

# Through sudo the checkout is the user's, and git refuses to read a
# repository that is somebody else's; the package steps read this one as
# root. A configuration of their own lets them (and nothing else).
if [[ ${#as_user[@]} -gt 0 ]]; then
    printf '[include]\n\tpath = %s/.gitconfig\n[safe]\n\tdirectory = %s\n\tdirectory = %s/.git\n' \
        "$HOME" "$PWD" "$PWD" >"$logs/gitconfig"
fi
git_reads_checkout() {  # COMMAND...
    if [[ -f $logs/gitconfig ]]; then
        GIT_CONFIG_GLOBAL=$logs/gitconfig "$@"
    else
        "$@"
    fi
}

# What tests run as root left in a build folder is the user's again.
give_back() {  # DIR
    [[ ${#as_user[@]} -eq 0 ]] || claim_build_dir "$1"
}

build_dir() {  # PRESET
    case $1 in
        dev) echo build ;;
        *) echo "build-$1" ;;
    esac
}

# Configures and builds a preset as the user; a failure is the step's, with
# the build's first error.
build_preset() {  # STEP PRESET [CMAKE OPTIONS]
    local step=$1 preset=$2 dir log
    shift 2
    dir=$(build_dir "$preset")
    log=$logs/build-$preset.log
    # Configured quietly (all it said when it fails), built with the build's
    # progress shown.
    if ! claim_build_dir "$dir" 2>"$log" ||
       ! "${as_user[@]}" cmake --preset "$preset" -DIPBLOCKS_WERROR=$werror "$@" >>"$log" 2>&1; then
        cat "$log"
        fail "$step" "configuring $dir (cmake --preset $preset)" "$(first_error "$log")"
        return 1
    fi
    if ! "${as_user[@]}" cmake --build --preset "$preset" 2>&1 | tee -a "$log"; then
        fail "$step" "building $dir (cmake --build --preset $preset)" "$(first_error "$log")"
        return 1
    fi
}

# Runs the tests of a preset's build in the loopback world, as root where
# test.sh is root (as CI runs them), and counts them.
ctest_runs=0
run_ctest() {  # STEP PRESET [CTEST OPTIONS]
    local step=$1 preset=$2 log status
    shift 2
    ctest_runs=$((ctest_runs + 1))
    log=$logs/ctest-$ctest_runs.log
    in_loopback_world "${run_wrapper[@]}" ctest --preset "$preset" -j2 "$@" 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    give_back "$(build_dir "$preset")"
    count_ctest_log "$step" "ctest --preset $preset${*:+ $*}" "$log" || return 1
    ((status == 0)) || { fail "$step" "ctest --preset $preset${*:+ $*} (exit $status)" ""; return 1; }
}

# What the test runs of a step are started through (see step_windows).
run_wrapper=()

# Runs a test script, one test: it passes when it exits 0.
run_check() {  # STEP WHAT COMMAND...
    local step=$1 what=$2 log
    shift 2
    log=$logs/check-$step.log
    if "${run_wrapper[@]}" "$@" 2>&1 | tee "$log"; then
        count "$step" 1 0 0
    else
        fail "$step" "$what" "$(first_error "$log")"
        return 1
    fi
}

# --- the steps ---------------------------------------------------------------

step_suite() {
    echo "== suite: the test suite"
    # Built for /usr, with Debian's flags, as docs/packaging.md's package is:
    # the package test checks what this build packs.
    build_preset suite dev || return
    run_ctest suite dev
}

step_package() {
    echo "== package: the Debian source package (of the last commit), built twice"
    # The network namespace only keeps its tests' servers on loopback.
    run_check package "tests/package/debian-source-test.sh" \
        git_reads_checkout in_loopback_world tests/package/debian-source-test.sh .
}

step_chroots() {
    echo "== chroots: the Debian source package in clean chroots of Debian 12 and Debian 13"
    # As Debian's build daemons build it: nothing installed but the build
    # dependencies, no network; then the autopkgtests against what it made.
    # The Windows builds are compiled with Debian 13's MinGW-w64 too. The
    # chroots are made once from the machine's own mirror and kept (see the
    # script). Unstable, another quarter of an hour, is its own step:
    # IPBLOCKS_CHROOT_SUITES="bookworm trixie sid", or the script with "sid".
    local suite windows
    for suite in ${IPBLOCKS_CHROOT_SUITES-bookworm trixie}; do
        windows=()
        [[ $suite == trixie ]] && windows=(--windows)
        run_check chroots "$suite" git_reads_checkout tests/package/debian-chroot-test.sh . "$suite" "${windows[@]}"
    done
}

step_debian13() {
    echo "== debian13: the test suite inside a Debian 13 system"
    local script=tests/package/debian13-suite.sh log=$logs/debian13.log status
    if [[ ! -f $script ]]; then
        skip debian13 1 "$script is missing"
        return
    fi
    # The script makes its own loopback-only network for the tests; it
    # fetches the system from the mirror first.
    git_reads_checkout bash "$script" . 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    count_ctest_log debian13 "$script" "$log" || return
    ((status == 0)) || fail debian13 "$script (exit $status)" "$(first_error "$log")"
}

step_asan() {
    echo "== asan: the test suite under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer"
    # The standard library's own checks too (the preset's -D_GLIBCXX_ASSERTIONS):
    # an index past a container's or a view's end that stays inside its
    # allocation is one the sanitizers miss.
    # The preset's ASAN_OPTIONS has intercept_tls_get_addr=0: with Debian 12's
    # glibc, the sanitizers' record of dynamically loaded libraries'
    # thread-local storage (the browser engine's) comes out as a bogus range,
    # and LeakSanitizer's tracer crashed reading it at exit in about half the
    # runs of a test that loads the engine ("Tracer caught signal 11", after
    # every case had passed). Without that record, leaks are still found; an
    # object that only such storage pointed to would be reported as one (none
    # is). Its suppressions are in tests/sanitizers/lsan.supp.
    build_preset asan asan || return
    run_ctest asan asan
}

# The tool's tests drive the Windows tool from the Linux test program: a few
# hundred short runs. Debian's wineserver stops as soon as its last program
# ends (its wrapper passes -p0), and a program that connects while it stops
# dies with "recvmsg: Connection reset by peer"; so the server stays up for
# these runs, and is stopped after them (the Windows suites and the installer
# tests wait for it to end). A server that still runs, the window tests' own
# for some seconds after their last program, refuses -p and stops as before:
# so it is waited for first. Wine writes the tool's UTF-8 to a pipe or a
# terminal in the locale's character set: a UTF-8 one, whatever the caller's.
cli_suite_under_wine() {  # WINE TOOL.exe
    /usr/lib/wine/wineserver -w
    if ! /usr/lib/wine/wineserver -p; then
        fail windows "the tool's tests under $(basename "$1")" "wineserver -p could not start a server that stays"
        return
    fi
    LC_ALL=C.UTF-8 IPBLOCKS_CLI_COMMAND="$1 $2" run_ctest windows dev -L cli
    /usr/lib/wine/wineserver -k && /usr/lib/wine/wineserver -w
}

step_windows() {
    echo "== windows: the Windows builds (MinGW-w64), tested under Wine"
    # The 32-bit build runs where this machine can be made to run 32-bit code
    # (itself, or under QEMU's emulator) and has the 32-bit Wine; first, so
    # that its build finds that Wine. Elsewhere it is compiled, with the same
    # warnings as errors, and its tests are counted as skipped.
    local i386=yes why_no_i386 x86=yes x64=yes tool=yes
    why_no_i386=$(scripts/enable-i386.sh) || i386=no
    build_preset windows windows-x86 -DMAKER_HOST=127.0.0.1:47811 || x86=no
    build_preset windows windows-x64 -DMAKER_HOST=127.0.0.1:47811 || x64=no
    # The tool's tests are the Linux build's, which the suite's step makes.
    build_preset windows dev || tool=no
    # A Wine of its own for this run, made before the tests run side by side
    # in it; it runs both builds. With a runtime folder of its own: where no
    # X display is set, Wine 10 tries Wayland for its desktop, and libwayland
    # says "error: XDG_RUNTIME_DIR is invalid or not set in the environment."
    # on the stderr of the program that started it, one of the tool's tests.
    local runtime_before=${XDG_RUNTIME_DIR-}
    # Now and then, about once in a thousand starts under load, Wine cannot
    # place the page it shares with every program where Windows has it, as
    # the kernel put something there first ("failed to map the shared user
    # data: c0000018"), and the program never runs: status 1, nothing said
    # with WINEDEBUG=-all. Without address randomization no start did so in
    # 3,000.
    run_wrapper=(setarch "$(uname -m)" -R)
    WINEPREFIX=$(mktemp -d)/wine
    XDG_RUNTIME_DIR=$(dirname "$WINEPREFIX")/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    export WINEPREFIX WINEDEBUG=-all XDG_RUNTIME_DIR
    "${run_wrapper[@]}" /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
    if [[ $x64 == yes ]]; then
        run_ctest windows windows-x64
        [[ $tool == no ]] || cli_suite_under_wine /usr/lib/wine/wine64 "$PWD/build-windows-x64/bin/ipblocks-cli.exe"
    fi
    if [[ $i386 == no ]]; then
        local tests=1  # and side by side
        [[ $x86 == no ]] || tests=$((tests + $(ctest --preset windows-x86 -N | sed -n 's/^Total Tests: //p')))
        [[ $tool == no ]] || tests=$((tests + $(ctest --preset dev -N -L cli | sed -n 's/^Total Tests: //p')))
        skip windows "$tests" "${why_no_i386#32-bit Windows tests skipped: }: the 32-bit tests"
    elif [[ $x86 == yes ]]; then
        run_ctest windows windows-x86
        [[ $tool == no ]] || cli_suite_under_wine /usr/lib/wine/wine "$PWD/build-windows-x86/bin/ipblocks-cli.exe"
        if [[ $x64 == yes ]]; then
            echo "== windows: the 32-bit and 64-bit installers side by side"
            run_check windows "tests/windows/side-by-side.sh" \
                tests/windows/side-by-side.sh build-windows-x86 build-windows-x64
        fi
    fi
    /usr/lib/wine/wineserver -k 2>/dev/null || true
    rm -rf "$(dirname "$WINEPREFIX")"
    unset WINEPREFIX XDG_RUNTIME_DIR
    run_wrapper=()
    [[ -z $runtime_before ]] || export XDG_RUNTIME_DIR=$runtime_before
    give_back build-windows-x86
    give_back build-windows-x64
}

step_fuzz() {
    echo "== fuzz: the fuzz targets"
    local log=$logs/fuzz.log ran
    claim_build_dir "$(build_dir fuzz)" || { fail fuzz "build-fuzz" "it is not yours"; return; }
    # Nothing in it needs root.
    "${as_user[@]}" fuzz/run.sh "${FUZZ_SECONDS:-20}" 2>&1 | tee "$log"
    local status=${PIPESTATUS[0]}
    # fuzz/run.sh stops at the first target that finds a fault.
    ran=$(grep -c '^== fuzz_' "$log")
    if ((status == 0)); then
        count fuzz "$ran" 0 0
    else
        count fuzz $((ran > 0 ? ran - 1 : 0)) 0 0
        fail fuzz "fuzz/run.sh" "$(first_error "$log")"
    fi
}

# --- what runs ---------------------------------------------------------------

for step in "$@"; do
    [[ " ${all_steps[*]} " == *" $step "* ]] || { echo "test.sh: no step \"$step\"" >&2; usage; }
done
read -r -a steps <<<"$(chosen_steps "$@" | paste -sd' ')"
trap finish EXIT

# Without root: no chroots, no Debian 13 system, no loopback-only network.
runnable=() not_root=()
declare -A why_not=()
for step in "${steps[@]}"; do
    if [[ $(id -u) -ne 0 && ( $step == chroots || $step == debian13 ) ]]; then
        why_not[$step]="needs root to build a chroot or a container"
        not_root+=("$step")
    else
        runnable+=("$step")
    fi
done
if [[ ${#not_root[@]} -gt 0 ]]; then
    echo "test.sh: not root: skipping ${not_root[*]}, which need root to build a chroot or a container; sudo ./test.sh runs them" >&2
fi
if [[ $loopback_only == no && " ${runnable[*]} " =~ \ (suite|package|asan|windows)\  ]]; then
    echo "test.sh: cannot make a loopback-only network here (needs root): the tests use the host's network" >&2
fi

# Only the packages of the steps that run.
needed=()
for step in "${runnable[@]}"; do
    case $step in
        suite | asan) needed+=("${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
        package) needed+=("${BUILD_PACKAGES[@]}" "${SOURCE_PACKAGE_PACKAGES[@]}") ;;
        chroots | debian13) needed+=("${CHROOT_PACKAGES[@]}") ;;
        # The Linux build too, for the tool's tests.
        windows) needed+=("${BUILD_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" libgtest-dev iproute2) ;;
        fuzz) needed+=("${BUILD_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}") ;;
    esac
done
if [[ ${#needed[@]} -gt 0 ]]; then
    read -r -a needed <<<"$(printf '%s\n' "${needed[@]}" | sort -u | paste -sd' ')"
    if ! scripts/ensure-packages.sh "${needed[@]}"; then
        for step in "${runnable[@]}"; do fail "$step" "installing its packages" "see above"; done
        runnable=()
    fi
fi

declare -A step_started=() step_time=()
for step in "${steps[@]}"; do
    if [[ -n ${why_not[$step]:-} ]]; then
        step_started[$step]=yes
        case $step in
            chroots) skip chroots "$(wc -w <<<"${IPBLOCKS_CHROOT_SUITES-bookworm trixie}")" "${why_not[$step]}" ;;
            *) skip "$step" 1 "${why_not[$step]}" ;;
        esac
    fi
done
for step in "${runnable[@]}"; do
    current_step=$step
    step_started[$step]=yes
    start=$SECONDS
    "step_$step"
    step_time[$step]="$(((SECONDS - start) / 60)) min $(((SECONDS - start) % 60)) s"
done
current_step=
print_summary
((failed == 0))
