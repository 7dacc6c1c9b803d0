#!/bin/sh
# Runs every fuzz target of a linux-fuzz build, from its committed seed corpus (fuzz/corpus/<target>),
# for a bounded number of executions. Inputs it finds go to a scratch corpus in the build folder, so
# the committed corpus stays as it is; a failing input is kept there too and its report is printed.
#   run-fuzzers.sh <build folder> [<executions per target, default 50000>] [<parallel jobs, default 1>]
set -eu
build=$(cd "$1" && pwd)
runs=${2:-50000}
jobs=${3:-1}
here=$(cd "$(dirname "$0")" && pwd)

for seeds in "$here"/corpus/*/; do
    target=$(basename "$seeds")
    work="$build/fuzz/work/$target"
    mkdir -p "$work/corpus" "$work/artifacts"
    echo "$target: $runs executions on each of $jobs jobs"
    if [ "$jobs" -eq 1 ]; then
        fuzzing="-runs=$runs"
    else
        # Each job is a run of its own, logged to fuzz-<n>.log in the work folder.
        fuzzing="-runs=$runs -jobs=$jobs -workers=$jobs"
    fi
    # shellcheck disable=SC2086 # one word per option
    if ! (cd "$work" && "$build/fuzz/$target" $fuzzing -max_len=512 -print_final_stats=1 \
            -artifact_prefix="$work/artifacts/" "$work/corpus" "$seeds" >"$work/log" 2>&1); then
        tail -n 80 "$work/log" "$work"/fuzz-*.log 2>/dev/null || true
        echo "$target: FAILED; the input is in $work/artifacts" >&2
        exit 1
    fi
    grep -h -E "stat::number_of_executed_units|stat::average_exec_per_sec" "$work/log" "$work"/fuzz-*.log 2>/dev/null | sed "s/^/  /"
done
