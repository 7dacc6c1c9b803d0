#!/bin/sh
# Runs a program under valgrind memcheck with the one policy of this project: any memory error, and
# any block lost or still reachable when it ends, fails it. Options before the program go to valgrind
# (a suppression file, say). Exits 77 (skipped) where valgrind is not installed.
# Usage: sh tools/memcheck.sh [valgrind option...] program [argument...]
set -eu
if ! command -v valgrind >/dev/null 2>&1; then
    echo "valgrind is not installed: skipped"
    exit 77
fi
exec valgrind --quiet --error-exitcode=1 --leak-check=full --show-leak-kinds=all --errors-for-leak-kinds=all "$@"
