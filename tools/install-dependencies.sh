#!/bin/sh
# Installs the Debian packages the build needs, only when one is missing, and with npm eslint for the
# explorer page's script (tools/format.sh), into build/eslint: the checkout is left as cloned.
#   install-dependencies.sh          everything: library, tests, sanitizers, clang + libc++, fuzzing,
#                                    memcheck, benchmarks, regioncat and its browser tests, the Python
#                                    package, the API reference, the Debian package, Windows + Wine,
#                                    the formatters and linters of tools/format.sh
#   install-dependencies.sh --demo   only what building the library and its demo needs
set -eu

demo_packages="cmake ninja-build g++ libboost-dev"
all_packages="$demo_packages pkg-config libgtest-dev libgmock-dev libbenchmark-dev python3-matplotlib valgrind clang libc++-dev
    libc++abi-dev libclang-rt-14-dev g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64
    gmsh-doc libgmsh-dev zlib1g-dev libcli11-dev help2man nlohmann-json3-dev libvalijson-dev graphviz libexpat1-dev
    python3-jsonschema chromium chromium-driver python3-selenium python3-pytest doxygen dpkg-dev file lintian man-db
    python3-venv python3-setuptools python3-wheel python3-pip pybind11-dev python3-numpy python3-gmsh
    python3-networkx clang-format-14 black shellcheck python3-mypy python3-hypothesis"

explorer=""
case "${1:-}" in
--demo) packages=$demo_packages ;;
"") packages=$all_packages explorer=$(cd "$(dirname "$0")/.." && pwd)/regioncat/explorer ;;
*) echo "usage: install-dependencies.sh [--demo]" >&2; exit 2 ;;
esac

missing=""
for package in $packages; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    as_root=""
    if [ "$(id -u)" -ne 0 ]; then
        as_root=sudo
    fi
    export DEBIAN_FRONTEND=noninteractive
    $as_root apt-get update
    # shellcheck disable=SC2086 # one word per package
    $as_root apt-get install -y $missing
fi

# The versions that package-lock.json pins, from a copy of it, whenever node_modules is older than
# it; no package's install scripts run (none is needed). Node.js and npm come with the machine:
# Debian's npm package conflicts with that Node.js.
[ -z "$explorer" ] && exit 0
eslint_folder=$(dirname "$(dirname "$explorer")")/build/eslint
stamp="$eslint_folder/node_modules/.package-lock.json"
if [ ! -f "$stamp" ] || [ -n "$(find "$explorer/package-lock.json" -newer "$stamp")" ]; then
    if ! command -v npm >/dev/null 2>&1; then
        echo "install-dependencies.sh: npm not found: eslint for the explorer page's script needs Node.js and npm" >&2
        exit 1
    fi
    mkdir -p "$eslint_folder"
    cp "$explorer/package.json" "$explorer/package-lock.json" "$eslint_folder/"
    (cd "$eslint_folder" && npm ci --prefer-offline --ignore-scripts --no-audit --no-fund)
fi
