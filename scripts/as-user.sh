# shellcheck shell=bash
# Sourced by run.sh and test.sh: who builds, and what a failed step says
# first.
#
# Run through sudo to install packages, the builds are still the user's who
# asked: the build folders stay theirs, so that ./run.sh and sudo ./run.sh
# (or ./test.sh and sudo ./test.sh) take turns in one checkout.
# "${as_user[@]}" COMMAND... runs COMMAND as that user (as is, without sudo).
as_user=()
if [[ $(id -u) -eq 0 && -n ${SUDO_USER:-} && ${SUDO_USER} != root ]]; then
    as_user=(runuser -u "$SUDO_USER" --)
fi

# Makes the build folder DIR one the builds can write: through sudo, the
# user's (also what an earlier sudo run left to root); otherwise it must
# already be ours, and fails saying whose it is when it is not.
claim_build_dir() {  # DIR
    local dir=$1 stranger
    if [[ ${#as_user[@]} -gt 0 ]]; then
        mkdir -p "$dir"
        if [[ -n $(find "$dir" ! -user "$SUDO_USER" -print -quit) ]]; then
            chown -R "$SUDO_USER": "$dir"
        fi
    elif [[ -e $dir ]]; then
        stranger=$(find "$dir" ! -user "$(id -u)" -printf '%u\n' -quit)
        if [[ -n $stranger ]]; then
            echo "${0##*/}: $dir belongs to $stranger, not to $(id -un), and cannot be rebuilt; sudo ./${0##*/} gives it back to you (or remove it)" >&2
            return 1
        fi
    fi
}

# The first error a build's tools reported in LOG: its own paragraph, at
# most 8 lines (nothing when none is recognised).
first_build_error() {  # LOG
    local line
    line=$(grep -n -m 1 -E 'CMake Error|[Ee]rror:|Permission denied|No space left' "$1" | cut -d: -f1 || true)
    [[ -n $line ]] || line=$(grep -n -m 1 'FAILED:' "$1" | cut -d: -f1 || true)
    [[ -n $line ]] || return 0
    sed -n "$line,\$p" "$1" | awk 'NR > 1 && NF == 0 { exit } { print } NR == 8 { exit }'
}
