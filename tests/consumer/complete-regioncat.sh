#!/bin/bash
# Prints what bash's completion of regioncat offers for the command line "PROGRAM LINE", completing
# its last word (empty when LINE ends in a space, or is empty), one offer a line, sorted.
#   complete-regioncat.sh COMPLETION PROGRAM LINE
set -eu
completion=$1 program=$2 line=$3
# Only a completion that bash itself runs may set its options.
compopt() { :; }
# shellcheck source=/dev/null
. "$completion"
read -ra words <<<"$line"
case $line in
"" | *" ") words+=("") ;;
esac
COMP_WORDS=("$program" "${words[@]}")
COMP_CWORD=${#words[@]}
_regioncat
if [ ${#COMPREPLY[@]} -gt 0 ]; then
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
fi
