#!/bin/sh
# Installs what is missing, checks that every tracked C, C++, Python, shell and JavaScript file is
# formatted and lint-free (tools/format.sh --check), then builds and runs every test: the Linux
# build with warnings as errors, the README's build and install followed on a copy of the tracked
# files, the Python package installed into a venv with its pytest suite (the stateful test
# among it) and the same suite against the package built with AddressSanitizer +
# UndefinedBehaviorSanitizer, the API reference with Doxygen's warnings as errors, the Debian package of a Release build
# unpacked and used by the consumer projects, the same C++ suite under AddressSanitizer +
# UndefinedBehaviorSanitizer with leak checking, the benchmarks (built optimised and run once on
# small models, so that they cannot rot), the suite built with clang and libc++ (without
# benchmarks: Google Benchmark is installed for libstdc++ only), valgrind memcheck of the demo and
# the C example, the concurrent-catalogs program under ThreadSanitizer, every fuzz target for a
# bounded number of executions (REGIONCATALOG_FUZZ_RUNS, default 50000 each), and the Windows DLLs
# with their suite under Wine, the zip package among it. Build folders go under build/, one per
# preset of CMakePresets.json; the run changes nothing else in the checkout, and fails if it did.
#   run-all-tests.sh            every step, in the order of --list
#   run-all-tests.sh STEP...    the named steps alone, in the order given (dependencies installed
#                               first; a step that uses the linux build configures and builds it)
#   run-all-tests.sh --list     the steps' names and what each runs
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
cd "$root"
# No bytecode beside the Python sources that the tests and benchmarks import.
export PYTHONDONTWRITEBYTECODE=1

# Name and title of each step, in the order of a whole run; step_<name> (hyphens as underscores) runs it.
steps="format:Formatting and lint: clang-format, black, shellcheck and eslint in check mode
linux:Linux: build and test
readme:README: its Build and install followed on a copy of the tracked files, then its CMake, regioncat and document sections
python:Python: the package installed into a venv of Debian's Python, its tests, its stubs against the module, a script under mypy --strict
python-asan:Python: the same tests against the package built with AddressSanitizer + UndefinedBehaviorSanitizer
docs:API reference: Doxygen over the public headers, every warning an error
deb:Linux: the Debian package of a Release build, unpacked and used from a scratch root
bench:Benchmarks: an optimised build, run once on small models
asan:Linux: AddressSanitizer + UndefinedBehaviorSanitizer
clang-libcxx:Linux: clang with libc++
memcheck:Linux: valgrind memcheck of the demo and the C example
tsan:Linux: ThreadSanitizer, catalogs on 16 threads
fuzz:Linux: differential fuzzing, bounded (clang, libFuzzer, ASan + UBSan)
windows:Windows: DLLs and their tests under Wine"

names() { printf '%s\n' "$steps" | cut -d: -f1; }
title() { printf '%s\n' "$steps" | grep "^$1:" | cut -d: -f2-; }

# The linux build, for the steps that run what it built; after the linux step it is up to date.
linux_build() {
    cmake --preset linux
    cmake --build "$root/build/linux" -j "$jobs"
}

step_format() {
    sh "$root/tools/format.sh" --check
}

step_linux() {
    linux_build
    ctest --test-dir "$root/build/linux" -j "$jobs" --output-on-failure
}

# The Python package installed into a venv of Debian's Python, as the README installs it.
python_package() {
    /usr/bin/python3 -m venv --system-site-packages "$root/build/python-venv"
    "$root/build/python-venv/bin/pip" install --no-build-isolation --no-index --quiet "$root"
}

# Needs the linux configure: its npm ci fills the cache that the copy's own configure installs from;
# and the Python package, for the README's document section.
step_readme() {
    linux_build
    python_package
    CMAKE_BUILD_PARALLEL_LEVEL=$jobs sh "$root/tests/readme/run-readme-build.sh" "$root/build/readme-build" \
        "$root/build/python-venv/bin/python"
}

step_python() {
    linux_build
    python_package
    # Run from build/, which holds no package: the tests import the installed one, and Hypothesis's
    # folder goes there; no pytest cache in the checkout. Exit 5 (no tests) fails.
    (cd "$root/build" && REGIONCATALOG_REGIONCAT="$root/build/linux/regioncat/regioncat" \
        "$root/build/python-venv/bin/python" -m pytest -p no:cacheprovider -q "$root/python/tests")
    # The stubs against the installed module, run from a folder that holds no package.
    (cd "$root/build" && "$root/build/python-venv/bin/python" -m mypy.stubtest --mypy-config-file "$root/pyproject.toml" regioncatalog)
    # A user's script over every public entry point: mypy --strict against the installed package, then run.
    (cd "$root/build" && "$root/build/python-venv/bin/python" -m mypy --strict --config-file "$root/pyproject.toml" \
        "$root/python/tests/strictly_typed_use.py")
    mkdir -p "$root/build/strictly-typed-use"
    "$root/build/python-venv/bin/python" "$root/python/tests/strictly_typed_use.py" "$root/regioncat/models/two-boxes.geo" \
        "$root/build/strictly-typed-use"
    "$root/build/python-venv/bin/python" "$root/bench/python_bench.py" --quick >/dev/null
    "$root/build/python-venv/bin/python" "$root/bench/gmsh_child_bench.py" --quick >/dev/null
}

step_python_asan() {
    linux_build
    /usr/bin/python3 -m venv --system-site-packages "$root/build/python-asan-venv"
    REGIONCATALOG_SANITIZE=ON "$root/build/python-asan-venv/bin/pip" install --no-build-isolation --no-index --quiet "$root"
    # The interpreter is not instrumented, so the runtimes are preloaded; it leaks by design, so leaks go
    # unchecked. Gmsh's child processes inherit both.
    (cd "$root/build" && LD_PRELOAD="$(gcc -print-file-name=libasan.so) $(gcc -print-file-name=libubsan.so)" \
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    REGIONCATALOG_REGIONCAT="$root/build/linux/regioncat/regioncat" \
        "$root/build/python-asan-venv/bin/python" -m pytest -p no:cacheprovider -q "$root/python/tests")
}

step_docs() {
    cmake --preset linux
    cmake --build "$root/build/linux" --target docs
}

step_deb() {
    cmake --preset linux-release
    cmake --build "$root/build/linux-release" -j "$jobs"
    cmake -DBUILD_DIR="$root/build/linux-release" -DSOURCE_DIR="$root" -DWORK_DIR="$root/build/linux-release/deb-package" \
        -DGENERATOR=Ninja -DC_COMPILER=cc -DCXX_COMPILER=c++ -DPKG_CONFIG=pkg-config -P "$root/tests/consumer/run-deb-package.cmake"
}

step_bench() {
    cmake --preset linux-bench
    cmake --build "$root/build/linux-bench" -j "$jobs"
    "$root/bench/run" --quick --no-build >/dev/null
    "$root/build/linux-bench/bench/regiontree_bench" --benchmark_min_time=0.01 >/dev/null
    "$root/build/linux-bench/bench/diff_bench" --benchmark_min_time=0.01 --benchmark_filter=Million >/dev/null
    "$root/bench/regioncat_pictures.py" --repetitions 1 >/dev/null
}

step_asan() {
    cmake --preset linux-asan
    cmake --build "$root/build/linux-asan" -j "$jobs"
    ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:check_initialization_order=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir "$root/build/linux-asan" -j "$jobs" --output-on-failure
}

step_clang_libcxx() {
    cmake --preset linux-clang-libcxx
    cmake --build "$root/build/linux-clang-libcxx" -j "$jobs"
    ctest --test-dir "$root/build/linux-clang-libcxx" -j "$jobs" --output-on-failure
}

step_memcheck() {
    if ! command -v valgrind >/dev/null 2>&1; then
        echo "valgrind is not installed: skipped"
        return 0
    fi
    linux_build
    for program in regioncatalog_demo regioncatalog_c_example; do
        sh "$root/tools/memcheck.sh" "$root/build/linux/examples/$program" >/dev/null ||
            { echo "memcheck: $program failed" >&2; return 1; }
    done
    echo "memcheck: no error, no byte lost"
}

step_tsan() {
    cmake --preset linux-tsan
    cmake --build "$root/build/linux-tsan" -j "$jobs" --target concurrent_catalogs
    TSAN_OPTIONS=halt_on_error=1 "$root/build/linux-tsan/tests/concurrency/concurrent_catalogs"
}

step_fuzz() {
    cmake --preset linux-fuzz
    cmake --build "$root/build/linux-fuzz" -j "$jobs" --target fuzzers
    sh "$root/fuzz/run-fuzzers.sh" "$root/build/linux-fuzz" "${REGIONCATALOG_FUZZ_RUNS:-50000}"
}

step_windows() {
    sh "$root/tools/run-windows-tests.sh" "$root/build/windows"
}

case "${1:-}" in
--list)
    printf '%s\n' "$steps" | while IFS=: read -r name description; do
        printf '%-13s %s\n' "$name" "$description"
    done
    exit 0
    ;;
-*)
    echo "usage: run-all-tests.sh [--list | STEP...]" >&2
    exit 2
    ;;
esac
chosen=${*:-$(names)}
for name in $chosen; do
    if ! names | grep -qx -- "$name"; then
        echo "run-all-tests.sh: no step \"$name\"; the steps are: $(names | paste -sd ' ' -)" >&2
        exit 2
    fi
done

sh "$root/tools/install-dependencies.sh"

# The checkout as git sees it, ignored files included, less build/: the same after the run as before.
checkout() {
    git -C "$root" status --porcelain --ignored | grep -vx '!! build/' || true
}
checkout_before=$(checkout)

for name in $chosen; do
    printf '\n==== %s\n' "$(title "$name")"
    "step_$(printf '%s' "$name" | tr - _)"
done

checkout_after=$(checkout)
if [ "$checkout_after" != "$checkout_before" ]; then
    echo "run-all-tests.sh: the run changed the checkout outside build/; before:" >&2
    printf '%s\n' "$checkout_before" "after:" "$checkout_after" >&2
    exit 1
fi

if [ $# -eq 0 ]; then
    printf '\n==== %s\n' "All tests passed"
else
    printf '\n==== %s\n' "Passed: $*"
fi
