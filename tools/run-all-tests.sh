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
# preset of CMakePresets.json.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
cd "$root"

sh "$root/tools/install-dependencies.sh"

step() { printf '\n==== %s\n' "$*"; }

step "Formatting and lint: clang-format, black, shellcheck and eslint in check mode"
sh "$root/tools/format.sh" --check

step "Linux: build and test"
cmake --preset linux
cmake --build "$root/build/linux" -j "$jobs"
ctest --test-dir "$root/build/linux" -j "$jobs" --output-on-failure

step "README: its Build and install followed on a copy without node_modules, regioncat run from the install"
CMAKE_BUILD_PARALLEL_LEVEL=$jobs sh "$root/tests/readme/run-readme-build.sh" "$root/build/readme-build"

step "Python: the package installed into a venv of Debian's Python, its tests, its stubs against the module"
/usr/bin/python3 -m venv --system-site-packages "$root/build/python-venv"
"$root/build/python-venv/bin/pip" install --no-build-isolation --no-index --quiet "$root"
# Run from the root, which holds no package: the tests import the installed one. Exit 5 (no tests) fails.
REGIONCATALOG_REGIONCAT="$root/build/linux/regioncat/regioncat" "$root/build/python-venv/bin/python" -m pytest -q "$root/python/tests"
# The stubs against the installed module, run from a folder that holds no package.
(cd "$root/build" && "$root/build/python-venv/bin/python" -m mypy.stubtest --mypy-config-file "$root/pyproject.toml" regioncatalog)
"$root/build/python-venv/bin/python" "$root/bench/python_bench.py" --quick >/dev/null
"$root/build/python-venv/bin/python" "$root/bench/gmsh_child_bench.py" --quick >/dev/null

step "Python: the same tests against the package built with AddressSanitizer + UndefinedBehaviorSanitizer"
/usr/bin/python3 -m venv --system-site-packages "$root/build/python-asan-venv"
REGIONCATALOG_SANITIZE=ON "$root/build/python-asan-venv/bin/pip" install --no-build-isolation --no-index --quiet "$root"
# The interpreter is not instrumented, so the runtimes are preloaded; it leaks by design, so leaks go
# unchecked. Gmsh's child processes inherit both.
LD_PRELOAD="$(gcc -print-file-name=libasan.so) $(gcc -print-file-name=libubsan.so)" \
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
REGIONCATALOG_REGIONCAT="$root/build/linux/regioncat/regioncat" \
    "$root/build/python-asan-venv/bin/python" -m pytest -q "$root/python/tests"

step "API reference: Doxygen over the public headers, every warning an error"
cmake --build "$root/build/linux" --target docs

step "Linux: the Debian package of a Release build, unpacked and used from a scratch root"
cmake --preset linux-release
cmake --build "$root/build/linux-release" -j "$jobs"
cmake -DBUILD_DIR="$root/build/linux-release" -DSOURCE_DIR="$root" -DWORK_DIR="$root/build/linux-release/deb-package" \
    -DGENERATOR=Ninja -DC_COMPILER=cc -DCXX_COMPILER=c++ -DPKG_CONFIG=pkg-config -P "$root/tests/consumer/run-deb-package.cmake"

step "Benchmarks: an optimised build, run once on small models"
cmake --preset linux-bench
cmake --build "$root/build/linux-bench" -j "$jobs"
"$root/bench/run" --quick --no-build >/dev/null
"$root/build/linux-bench/bench/regiontree_bench" --benchmark_min_time=0.01 >/dev/null
"$root/bench/regioncat_pictures.py" --repetitions 1 >/dev/null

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

step "Linux: valgrind memcheck of the demo and the C example"
if command -v valgrind >/dev/null 2>&1; then
    memcheck() {
        sh "$root/tools/memcheck.sh" "$1" >/dev/null || { echo "memcheck: $1 failed" >&2; return 1; }
    }
    memcheck "$root/build/linux/examples/regioncatalog_demo"
    memcheck "$root/build/linux/examples/regioncatalog_c_example"
    echo "memcheck: no error, no byte lost"
else
    echo "valgrind is not installed: skipped"
fi

step "Linux: ThreadSanitizer, catalogs on 16 threads"
cmake --preset linux-tsan
cmake --build "$root/build/linux-tsan" -j "$jobs" --target concurrent_catalogs
TSAN_OPTIONS=halt_on_error=1 "$root/build/linux-tsan/tests/concurrency/concurrent_catalogs"

step "Linux: differential fuzzing, bounded (clang, libFuzzer, ASan + UBSan)"
cmake --preset linux-fuzz
cmake --build "$root/build/linux-fuzz" -j "$jobs" --target fuzzers
sh "$root/fuzz/run-fuzzers.sh" "$root/build/linux-fuzz" "${REGIONCATALOG_FUZZ_RUNS:-50000}"

step "Windows: DLLs and their tests under Wine"
sh "$root/tools/run-windows-tests.sh" "$root/build/windows"

step "All tests passed"
