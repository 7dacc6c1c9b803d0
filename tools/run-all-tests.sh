#!/bin/sh
# Installs what is missing, then builds and runs every test: the Linux build with warnings as errors,
# the same suite under AddressSanitizer + UndefinedBehaviorSanitizer with leak checking, the
# benchmarks (built optimised and run once on small models, so that they cannot rot), the suite built
# with clang and libc++ (without benchmarks: Google Benchmark is installed for libstdc++ only), and the
# Windows DLLs with their suite under Wine. Build folders go under build/, one per preset of
# CMakePresets.json.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
cd "$root"

sh "$root/tools/install-dependencies.sh"

step() { printf '\n==== %s\n' "$*"; }

step "Linux: build and test"
cmake --preset linux
cmake --build "$root/build/linux" -j "$jobs"
ctest --test-dir "$root/build/linux" -j "$jobs" --output-on-failure

step "Benchmarks: an optimised build, run once on small models"
cmake --preset linux-bench
cmake --build "$root/build/linux-bench" -j "$jobs"
"$root/bench/run" --quick --no-build >/dev/null
"$root/build/linux-bench/bench/regiontree_bench" --benchmark_min_time=0.01 >/dev/null

step "Linux: AddressSanitizer + UndefinedBehaviorSanitizer"
cmake --preset linux-asan
cmake --build "$root/build/linux-asan" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:check_initialization_order=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$root/build/linux-asan" -j "$jobs" --output-on-failure

step "Linux: clang with libc++"
cmake --preset linux-clang-libcxx
cmake --build "$root/build/linux-clang-libcxx" -j "$jobs"
ctest --test-dir "$root/build/linux-clang-libcxx" -j "$jobs" --output-on-failure

step "Windows: DLLs and their tests under Wine"
sh "$root/tools/run-windows-tests.sh" "$root/build/windows"

step "All tests passed"
