# usage: zsh -f zsh-complete.zsh COMPLETION_DIR 'ipblocks-cli --bl'
# Prints what zsh offers at the end of the line, one candidate a line.
dir=$1 line=$2
zmodload zsh/zpty || exit 1
zpty z zsh -f -i
zpty -w z "PROMPT= RPROMPT=; fpath=(${(q)dir} \$fpath); autoload -Uz compinit; compinit -u -D"
# The marks are spelt so that the shell's echo of these lines holds neither.
zpty -w z 'compadd() {
    local -a found
    builtin compadd -O found "$@"
    (( $#found )) && print -rn -- ${^found/#/$'"'"'\nCAND\x49DATE:'"'"'}
    builtin compadd "$@"
}'
zpty -w z 'ipblocks_done() { print -rn -- $'"'"'\nEND\x2dOF\x2dCOMPLETION\n'"'"'; exit; }'
zpty -w z 'comppostfuncs=(ipblocks_done)'
zpty -w z "bindkey '^I' complete-word"
zpty -n -w z "$line"$'\t'
zpty -r z output '*END-OF-COMPLETION*' || exit 1
zpty -d z
output=${output//$'\r'/}
print -r -- ${(F)${(M)${(f)output}:#CANDIDATE:*}#CANDIDATE:}
