#!/bin/sh
# Formats every tracked C, C++ and Python file in place (clang-format-14 with the root's
# .clang-format, black with pyproject.toml's settings), then lints what has no formatter here: the
# shell scripts with shellcheck and the explorer page's script with eslint (its config and pinned
# version in regioncat/explorer/, installed into build/eslint by tools/install-dependencies.sh). With --check, changes nothing and fails on any file a formatter
# would change and on any finding; the test command runs it so. With --staged, checks the staged
# content of the staged files alone, as the pre-commit hook (tools/pre-commit) does.
#   format.sh [--check | --staged]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

check=false staged=false
case "${1:-}" in
--check) check=true ;;
--staged) check=true staged=true ;;
"") ;;
*) echo "usage: format.sh [--check | --staged]" >&2; exit 2 ;;
esac

eslint_folder=$root/build/eslint
eslint=$eslint_folder/node_modules/.bin/eslint
for tool in clang-format-14 black shellcheck "$eslint"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "format.sh: $tool not found (tools/install-dependencies.sh installs it)" >&2
        exit 1
    fi
done

# The files to look at: every tracked file, or with --staged the staged ones that are not deletions.
files() {
    if $staged; then
        git diff --cached --name-only --diff-filter=d -- "$@"
    else
        git ls-files -- "$@"
    fi
}

# Files by name, and those without the extension whose first line names the interpreter.
tracked() {
    extension=$1 interpreter=$2
    files "*.$extension"
    with_interpreter_line | while read -r file; do
        case "${file##*/}" in
        *.*) ;;
        *) if first_line "$file" | grep -Eq "^#!.*[/ ]${interpreter}[0-9.]*( |\$)"; then echo "$file"; fi ;;
        esac
    done
}

# The text files among files() that hold a line starting with #!.
with_interpreter_line() {
    if $staged; then
        # Each staged path on its own line; xargs runs nothing when none is staged.
        files | xargs -r git grep --cached -lI '^#!' --
    else
        git grep -lI '^#!'
    fi
}

first_line() {
    if $staged; then
        git show ":$1" | head -n 1
    else
        head -n 1 "$1"
    fi
}

# The config imports eslint's packages, which resolve from the config's own folder: it runs from a
# copy beside them, with its file patterns taken from the folder eslint runs in.
lint_explorer() {
    cp regioncat/explorer/eslint.config.mjs "$eslint_folder/eslint.config.mjs"
    (cd regioncat/explorer && "$eslint" --max-warnings 0 --config "$eslint_folder/eslint.config.mjs" explorer.js diff.js)
}

sources=$(files '*.c' '*.h' '*.cpp' '*.hpp')
python=$(tracked py python)
shell=$(tracked sh sh)
explorer=$(files regioncat/explorer/explorer.js regioncat/explorer/diff.js regioncat/explorer/eslint.config.mjs)
if $staged; then
    # The staged content, as the commit will hold it, in a scratch copy of the index with the
    # formatters' settings beside it; the working tree is left alone.
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    # shellcheck disable=SC2086
    git checkout-index --prefix="$scratch/" -- .clang-format pyproject.toml regioncat/explorer/eslint.config.mjs \
        regioncat/explorer/explorer.js regioncat/explorer/diff.js $sources $python $shell
    cd "$scratch"
fi

failed=0
run() {
    "$@" || failed=1
}
# Word splitting on purpose: one word per path, none of which holds a space. With --staged a list
# may be empty, and a tool given no file would read its standard input.
# shellcheck disable=SC2086
if $check; then
    [ -z "$sources" ] || run clang-format-14 --dry-run -Werror $sources
    [ -z "$python" ] || run black --check $python
else
    clang-format-14 -i $sources
    black $python
fi
# shellcheck disable=SC2086
[ -z "$shell" ] || run shellcheck $shell
[ -z "$explorer" ] || run lint_explorer
if [ "$failed" -ne 0 ]; then
    if $staged; then
        echo "format.sh: staged files to format or findings to fix above (sh tools/format.sh formats; then git add)" >&2
    else
        echo "format.sh: files to format or findings to fix above (sh tools/format.sh formats)" >&2
    fi
    exit 1
fi
