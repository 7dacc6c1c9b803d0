#!/bin/sh
# Builds the library and its demo (a small model imported and printed), then runs the demo. regioncat
# is left out, so that configure runs no npm.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/demo}

sh "$root/tools/install-dependencies.sh" --demo
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DREGIONCATALOG_BUILD_REGIONCAT=OFF
cmake --build "$build" --target regioncatalog_demo
"$build/examples/regioncatalog_demo"
