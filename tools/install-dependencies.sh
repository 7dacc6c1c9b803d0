#!/bin/sh
# Installs the Debian packages the build needs, only when one is missing.
#   install-dependencies.sh          everything: library, tests, sanitizers, clang + libc++, fuzzing,
#                                    memcheck, benchmarks, regioncat, the API reference, the Debian
#                                    package, Windows + Wine
#   install-dependencies.sh --demo   only what building the library and its demo needs
set -eu

demo_packages="cmake ninja-build g++ libboost-dev"
all_packages="$demo_packages pkg-config libgtest-dev libgmock-dev libbenchmark-dev python3-matplotlib valgrind clang libc++-dev
    libc++abi-dev libclang-rt-14-dev g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64
    gmsh-doc libgmsh-dev libcli11-dev nlohmann-json3-dev graphviz libexpat1-dev doxygen dpkg-dev file"

case "${1:-}" in
--demo) packages=$demo_packages ;;
"") packages=$all_packages ;;
*) echo "usage: install-dependencies.sh [--demo]" >&2; exit 2 ;;
esac

missing=""
for package in $packages; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
as_root=""
if [ "$(id -u)" -ne 0 ]; then
    as_root=sudo
fi
export DEBIAN_FRONTEND=noninteractive
$as_root apt-get update
# shellcheck disable=SC2086 # one word per package
$as_root apt-get install -y $missing
