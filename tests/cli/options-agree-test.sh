#!/usr/bin/env bash
# The help, the man page, docs/cli.md's list and each shell's completion name
# the same options: all are made from cli/OptionTable.h, and this holds them
# to it. bash's is run; zsh's and fish's are read (their shells may be
# missing where this runs).
# usage: options-agree-test.sh TOOL MAN_PAGE DOCS BASH ZSH FISH
# (IPBLOCKS_CLI_COMMAND, such as "wine ipblocks-cli.exe", stands for TOOL.)
set -euo pipefail
tool=$1 man=$2 docs=$3 bash_file=$4 zsh_file=$5 fish_file=$6
fail=0
sorted() { tr ' ' '\n' | sed '/^$/d' | sort -u | tr '\n' ' '; }

read -ra command <<<"${IPBLOCKS_CLI_COMMAND:-$tool}"
help=$("${command[@]}" --help)
# The options' lines, from "Options:" to the blank line after.
entries=$(sed -n '/^Options:$/,/^$/p' <<<"$help" | sed '1d;$d')
too_wide=$(awk 'length > 79' <<<"$entries")
[[ -z $too_wide ]] || { echo "FAIL: help lines wider than 79 columns:"; echo "$too_wide"; fail=1; }
declare -A from
from_help=$(grep -oE '^  (-[a-z], )?--[a-z-]+' <<<"$entries" | tr -d ',' | sorted)
[[ -n $from_help ]] || { echo "FAIL: no options in the help"; exit 1; }

from[man]=$(sed -n '/^\.SH OPTIONS/,/^\.SH /{/^\.TP$/{n;p}}' "$man" | sed 's/\\-/-/g' |
           grep -oE '\\fB-{1,2}[a-z-]+' | sed 's/^\\fB//' | sorted)
# shellcheck disable=SC2016 # the backquotes are Markdown's
from[docs]=$(sed -n '/^<!-- The options, made from/,/^<!-- The end of the options/p' "$docs" |
            grep -E '^- `' | sed 's/:.*//' | grep -oE '`-{1,2}[a-z-]+`' | tr -d '`' | sorted)
from[bash]=$(bash -c 'source "$1"; COMP_WORDS=(ipblocks-cli -); COMP_CWORD=1; _ipblocks_cli
                     printf "%s\n" "${COMPREPLY[@]}"' sh "$bash_file" | sorted)
# zsh: the names each spec of _arguments gives, '(...)--json[' or {-v,--invert}.
from[zsh]=$(grep -E "^    '" "$zsh_file" | sed -E "s/^    '(\([^)]*\))?'?//" |
           grep -oE '^(\{-[a-z],--[a-z-]+\}|--[a-z-]+)' | tr '{},' '   ' | sorted)
from[fish]=$(grep -E '^complete -c ipblocks-cli .*-d ' "$fish_file" | sed 's/ -n .*//;s/ -d .*//' |
            grep -oE ' -[sl] [a-z-]+' |
            sed -E 's/^ -s (.*)/-\1/;s/^ -l (.*)/--\1/' | sorted)

for source in man docs bash zsh fish; do
    if [[ ${from[$source]} != "$from_help" ]]; then
        echo "FAIL: the $source options differ from the help's"
        echo "  help: $from_help"
        echo "  $source: ${from[$source]}"
        fail=1
    fi
done
(( fail == 0 )) && echo "help, man page, docs and completions name the same $(wc -w <<<"$from_help") spellings: $from_help"
exit "$fail"
