#!/usr/bin/env bash
# Checks the source tree's form: `format` compares every C++ file with what
# clang-format makes of it under the tree's .clang-format; `shell` has every
# shell script (*.sh, and files that start with a sh or bash #! line) read
# by ShellCheck. Exits 77 (skipped) when the tool is missing, or when only a
# clang-format of another major version than the tree's is found: versions
# lay out a few constructs differently, so another one would report the tree
# and the code others format with the tree's as wrong.
# usage: lint.sh format|shell SOURCE_DIR
set -euo pipefail
what=$1
cd "$2"
# The clang-format major version the tree is formatted with (Debian 12's).
format_version=14

skip() { echo "SKIP: $*"; exit 77; }

# The tree's files, NUL-separated: those git has or would take, or, in a
# tree without git (an archive of it), every file outside build folders.
# (The suite may run as root in a user's clone: git would refuse it.)
git() { command git -c safe.directory="$PWD" "$@"; }
files() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z --cached --others --exclude-standard
    else
        find . \( -name .git -o -name 'build*' -o -name 'obj-*' \) -prune -o -type f -print0 |
            sed -z 's|^\./||'
    fi
}

case $what in
    format)
        tool=
        for candidate in "clang-format-$format_version" clang-format; do
            command -v "$candidate" >/dev/null || continue
            version=$("$candidate" --version | sed -n 's/.*version \([0-9]*\)\..*/\1/p')
            if [[ $version == "$format_version" ]]; then
                tool=$candidate
                break
            fi
            found="$candidate $version"
        done
        [[ -n $tool ]] || skip "the tree is formatted with clang-format $format_version, which is not installed${found:+ (found $found)}"
        mapfile -d '' sources < <(files | grep -zE '\.(cpp|h|cc|hpp)$')
        echo "$tool --dry-run -Werror on ${#sources[@]} files"
        "$tool" --dry-run -Werror "${sources[@]}" || {
            echo "FAIL: run $tool -i on the files above"
            exit 1
        }
        ;;
    shell)
        command -v shellcheck >/dev/null || skip "shellcheck is not installed"
        scripts=()
        while IFS= read -r -d '' file; do
            [[ -f $file ]] || continue
            if [[ $file == *.sh ]] || head -n 1 "$file" | grep -qE '^#!.*(/|env )(ba)?sh( |$)'; then
                scripts+=("$file")
            fi
        done < <(files)
        echo "shellcheck on ${#scripts[@]} scripts"
        shellcheck "${scripts[@]}"
        ;;
    *)
        echo "usage: lint.sh format|shell SOURCE_DIR" >&2
        exit 2
        ;;
esac
