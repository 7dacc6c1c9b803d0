#!/bin/sh
# Runs a program under valgrind memcheck: any memory error, and any block lost when it ends, fails
# it. Exits 77 (skipped) where valgrind is not installed.
set -eu
if ! command -v valgrind >/dev/null 2>&1; then
    echo "valgrind is not installed: skipped"
    exit 77
fi
exec valgrind --quiet --error-exitcode=1 --leak-check=full --show-leak-kinds=definite,indirect,possible \
    --errors-for-leak-kinds=definite,indirect,possible "$@"
