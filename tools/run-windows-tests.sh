#!/bin/sh
# Builds the 64-bit Windows DLLs with MinGW-w64 and runs their tests under Wine: the DLLs' export and
# import tables, the callers that load the library by name, the demo and the whole GoogleTest suite,
# in one Wine session. Its private prefix (about 700 MB, made on first use) lives in the build folder.
# Usage: run-windows-tests.sh [build folder], by default build/windows of the repository.
set -eu
build=${1:-}
root=$(cd "$(dirname "$0")/.." && pwd)
case $build in
"") build=$root/build/windows ;;
/*) ;;
*) build=$PWD/$build ;;
esac
cd "$root"

cmake --preset windows -B "$build"
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure --no-tests=error
