#!/bin/sh
# Builds the library and its demo (a small model imported and printed), then runs the demo.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/demo}

sh "$root/tools/install-dependencies.sh" --demo
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build "$build" --target regioncatalog_demo
"$build/examples/regioncatalog_demo"
