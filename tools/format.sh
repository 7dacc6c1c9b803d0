#!/bin/sh
# Formats every tracked C, C++ and Python file in place (clang-format-14 with the root's
# .clang-format, black with pyproject.toml's settings), then lints what has no formatter here: the
# shell scripts with shellcheck and the explorer page's script with eslint (its config and pinned
# version in regioncat/explorer/). With --check, changes nothing and fails on any file a formatter
# would change and on any finding; the test command runs it so.
#   format.sh [--check]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

check=false
case "${1:-}" in
--check) check=true ;;
"") ;;
*) echo "usage: format.sh [--check]" >&2; exit 2 ;;
esac

eslint=regioncat/explorer/node_modules/.bin/eslint
for tool in clang-format-14 black shellcheck "$eslint"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "format.sh: $tool not found (tools/install-dependencies.sh installs it)" >&2
        exit 1
    fi
done

# Tracked files by name, and those without the extension whose first line names the interpreter.
tracked() {
    extension=$1 interpreter=$2
    git ls-files -- "*.$extension"
    git grep -lI '^#!' | while read -r file; do
        case "${file##*/}" in
        *.*) ;;
        *) head -n 1 "$file" | grep -Eq "^#!.*[/ ]${interpreter}[0-9.]*( |\$)" && echo "$file" ;;
        esac
    done
    return 0
}

# eslint finds its config in the folder it runs in.
lint_explorer() {
    (cd regioncat/explorer && node_modules/.bin/eslint --max-warnings 0 explorer.js)
}

failed=0
run() {
    "$@" || failed=1
}
sources=$(git ls-files -- '*.c' '*.h' '*.cpp' '*.hpp')
python=$(tracked py python)
shell=$(tracked sh sh)
# Word splitting on purpose: one word per tracked path, none of which holds a space.
# shellcheck disable=SC2086
if $check; then
    run clang-format-14 --dry-run -Werror $sources
    run black --check $python
else
    clang-format-14 -i $sources
    black $python
fi
# shellcheck disable=SC2086
run shellcheck $shell
run lint_explorer
if [ "$failed" -ne 0 ]; then
    echo "format.sh: files to format or findings to fix above (sh tools/format.sh formats)" >&2
    exit 1
fi
