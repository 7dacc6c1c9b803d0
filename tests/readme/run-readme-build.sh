#!/bin/sh
# The README's "Build and install" block, run exactly as written on a copy of the repository's tracked
# files (so no build folder), with HOME in a scratch folder; then the README's regioncat command
# against that install, its table compared with the committed one, and --html from it; the tree then
# holds nothing new but build/. Then, against that install and in the shell the README sets up, the
# C program of "Link a C program with pkg-config" built by the whole project of "Use it from CMake",
# the commands of "regioncat", and the Python and the commands of "Your own catalog in the explorer"
# (with PYTHON, an interpreter that imports the package). Then regioncat alone, configured against
# that install from a copy whose npm cannot fetch anything: it is built without the explorer page,
# and both configure and --html say how to get it.
#   run-readme-build.sh WORK_DIR PYTHON
# npm's cache is the caller's (npm_config_cache, else ~/.npm), so the graph library comes from there.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$1 python=$2
rm -rf "$work"
mkdir -p "$work/tree" "$work/home"
work=$(cd "$work" && pwd)
(cd "$root" && git ls-files -z | xargs -0 cp --parents -t "$work/tree")
# A repository of its own, so that what configure, build and install leave in the tree shows.
git -C "$work/tree" init -q
git -C "$work/tree" add -A
git -C "$work/tree" -c user.name=readme -c user.email=readme@example.invalid commit -q -m "as cloned"

fail() {
    echo "run-readme-build.sh: $*" >&2
    exit 1
}
# The first block fenced as language $2 (sh by default) after the heading $1 in README.md.
readme_block() {
    text=$(awk -v heading="$1" -v fence="\`\`\`${2:-sh}" '
        $0 == heading { found = 1; next }
        found && $0 == fence { inside = 1; next }
        inside && /^```$/ { exit }
        inside { print }' "$root/README.md")
    [ -n "$text" ] || fail "README.md: no ${2:-sh} block under $1"
    printf '%s\n' "$text"
}
build=$(readme_block "## Build and install")
run=$(readme_block "## Run regioncat on the shipped model")

export npm_config_cache="${npm_config_cache:-$HOME/.npm}"
export HOME="$work/home"
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-2}"
printf '%s\nexec >"%s"\n%s\n' "$build" "$work/table.txt" "$run" >"$work/readme.sh"
(cd "$work/tree" && sh -eu "$work/readme.sh") >"$work/build.log" 2>&1 || {
    cat "$work/build.log" >&2
    fail "the README's commands failed"
}
cmp "$work/table.txt" "$root/regioncat/tests/two-boxes.txt" || fail "the README's regioncat printed another table"
prefix="$HOME/regioncatalog"
(cd "$work/tree" && "$prefix/bin/regioncat" --html "$work/two-boxes.html" regioncat/models/two-boxes.geo >/dev/null) ||
    fail "the installed regioncat has no explorer page"
left=$(git -C "$work/tree" status --porcelain --ignored)
[ "$left" = "!! build/" ] || fail "the README's commands left in the tree more than build/: $left"

# The later sections, each in a folder of its own, run in the shell that the README's build leaves.
# section FOLDER SCRIPT: runs the script there after the build block's lines (less its build).
shell_after_build="prefix=$prefix
export PATH=\"\$prefix/bin:\$PATH\""
section() {
    mkdir -p "$1"
    printf '%s\n%s\n' "$shell_after_build" "$2" >"$1/section.sh"
    (cd "$1" && sh -eu section.sh) >"$1/section.log" 2>&1 || {
        cat "$1/section.log" >&2
        fail "the README's commands in $1 failed"
    }
}
cmake_project="$work/cmake-project"
mkdir -p "$cmake_project"
readme_block "## Link a C program with pkg-config" c >"$cmake_project/triangle.c"
readme_block "## Use it from CMake" cmake >"$cmake_project/CMakeLists.txt"
commands=$(readme_block "## Use it from CMake")
section "$cmake_project" "$commands"
commands=$(readme_block "## regioncat")
section "$work/tree" "$commands"
[ -s "$work/tree/two-boxes.html" ] || fail "the README's regioncat section wrote no two-boxes.html"
documents="$work/documents"
mkdir -p "$documents"
readme_block "## Your own catalog in the explorer" python >"$documents/document.py"
(cd "$documents" && "$python" document.py) || fail "the Python of Your own catalog in the explorer failed"
commands=$(readme_block "## Your own catalog in the explorer")
section "$documents" "$commands"
[ -s "$documents/page.html" ] || fail "the README's document section wrote no page.html"

# regioncat alone, with an npm that can only read an empty cache; configure writes into its build
# tree alone, so it builds from the same copy, beside the private libraries it takes from there.
mkdir -p "$work/without-page" "$work/empty-npm-cache"
npm_config_cache="$work/empty-npm-cache" npm_config_offline=true \
    cmake -S "$work/tree/regioncat" -B "$work/without-page/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_PREFIX_PATH="$prefix" >"$work/without-page/configure.log" 2>&1 || {
    cat "$work/without-page/configure.log" >&2
    fail "configure without the graph library failed"
}
grep -q "regioncat is built without its explorer page (--html)" "$work/without-page/configure.log" ||
    fail "configure does not say that the page is left out"
cmake --build "$work/without-page/build" >"$work/without-page/build.log" 2>&1 || {
    cat "$work/without-page/build.log" >&2
    fail "regioncat without the page did not build"
}
program="$work/without-page/build/regioncat"
"$program" "$root/regioncat/models/two-boxes.geo" | cmp - "$root/regioncat/tests/two-boxes.txt" ||
    fail "regioncat without the page printed another table"
status=0
"$program" --html "$work/no-page.html" "$root/regioncat/models/two-boxes.geo" >/dev/null 2>"$work/no-page.err" || status=$?
[ "$status" -eq 2 ] || fail "--html without the page exited with $status, not 2"
if [ "$(wc -l <"$work/no-page.err")" -ne 1 ] || ! grep -q "built without its explorer page.*npm" "$work/no-page.err"; then
    fail "--html without the page: $(cat "$work/no-page.err")"
fi
[ ! -e "$work/no-page.html" ] || fail "--html without the page wrote a file"
echo "README build: regioncat installed and run from $prefix; without the graph library: $(cat "$work/no-page.err")"
