#!/usr/bin/env bash
# What bash, zsh and fish offer for ipblocks-cli: the options where one is
# begun, without those that cannot go with what is already on the line (a
# second mode or format, -v without --in); files where --in reads them or
# after --in's @; nothing where a text or a number is typed.
# usage: completions-test.sh BASH_FILE ZSH_FILE FISH_FILE
set -euo pipefail
here=$(dirname "$(realpath "$0")")
bash_file=$(realpath "$1") zsh_file=$(realpath "$2") fish_file=$(realpath "$3")
for shell in zsh fish; do
    command -v "$shell" >/dev/null || { echo "FAIL: $shell is not installed (scripts/packages.sh)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/zsh" "$work/files"
cp "$zsh_file" "$work/zsh/"
cd "$work/files"
touch auth.log drop.txt

# The candidates SHELL offers at the end of LINE, sorted, one line; the "@"
# of --in's @FILE dropped, as zsh keeps it out of the candidate.
offered() {  # SHELL LINE
    # shellcheck disable=SC2016 # $1 and $argv are the inner shells'
    case $1 in
        bash)
            local -a words
            read -ra words <<<"$2"
            [[ $2 == *' ' ]] && words+=("")
            bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _ipblocks_cli
                     printf "%s\n" "${COMPREPLY[@]}"' sh "$bash_file" "${words[@]}" ;;
        zsh) timeout 60 zsh -f "$here/zsh-complete.zsh" "$work/zsh" "$2" ;;
        fish) fish --no-config -c 'source $argv[1]; complete -C $argv[2]' "$fish_file" "$2" | cut -f1 ;;
    esac | tr ' ' '\n' | sed 's/^@//;/^$/d' | sort -u | tr '\n' ' '
}

fail=0
# LINE | what must be offered | what must not be ("-" for none); "=" alone:
# nothing at all.
while IFS='|' read -r line wanted unwanted; do
    [[ -z $line || $line == '#'* ]] && continue
    for shell in bash zsh fish; do
        got=$(offered "$shell" "$line")
        if [[ $wanted == '=' ]]; then
            [[ -z $got ]] || { echo "FAIL: $shell '$line': offers $got, not nothing"; fail=1; }
            continue
        fi
        for word in $wanted; do
            [[ " $got " == *" $word "* ]] || { echo "FAIL: $shell '$line': no $word in: $got"; fail=1; }
        done
        for word in $unwanted; do
            [[ $word == - || " $got " != *" $word "* ]] ||
                { echo "FAIL: $shell '$line': offers $word: $got"; fail=1; }
        done
    done
done <<'CASES'
ipblocks-cli --bl|--block|--json --range
ipblocks-cli --ag|--aggregate|-
ipblocks-cli -|--json --tsv --cidr --block --range --aggregate --split --in -v -c -h --version|-
# A mode rules out the others, and what goes with another.
ipblocks-cli --block --|--json --tsv --help --version|--range --aggregate --split --in --cidr --invert --count
ipblocks-cli --in 10.0.0.0/8 -|-v -c --invert --count --json|--block --cidr --split
ipblocks-cli -v --|--in --json|--block --cidr
ipblocks-cli --json --|--block --in|--tsv
ipblocks-cli --cidr --|--json|--block --in --invert
# --ranges goes with --list alone; --hosts's counts are typed.
ipblocks-cli --list --|--ranges --json|--block --hosts --invert
ipblocks-cli --ranges --|--list|--block --hosts --in
ipblocks-cli --hosts |=
# --in's FILEs, and @FILE in its LIST.
ipblocks-cli --in 10.0.0.0/8 |auth.log drop.txt|--json
ipblocks-cli --in 10.0.0.0/8 a|auth.log|drop.txt
ipblocks-cli --in 10.0.0.0/8 -c |auth.log drop.txt|-
ipblocks-cli --in @d|drop.txt|auth.log
ipblocks-cli --in |=
# Texts and numbers are typed: no file is a guess worth offering.
ipblocks-cli |=
ipblocks-cli --block |=
ipblocks-cli 10.0.0.1 a|=
ipblocks-cli --split |=
CASES
(( fail == 0 )) && echo "bash, zsh and fish complete options, modes and files as expected"
exit "$fail"
