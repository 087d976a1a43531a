#!/usr/bin/env bash
# Runs the console sessions of the README as a newcomer would type them, from the top folder
# of a clone whose programs are built, and checks that each command prints what the README
# shows (standard output and standard error together, as on a terminal).
#
# Usage: readme_session.sh SOURCE_DIR BIN_DIR
set -uo pipefail
source_dir=$(realpath "$1")
bin_dir=$(realpath "$2")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A clone as the session sees it: the tests' data and the built programs where a build puts them.
mkdir -p "$work/clone/build" "$work/steps"
ln -s "$source_dir/tests" "$work/clone/tests"
ln -s "$bin_dir" "$work/clone/build/bin"

# Every "$ " line of a console block starts a command, "> " lines continue it, and the lines up
# to the next command are what it prints: steps/N.command and steps/N.expected.
awk -v steps="$work/steps" '
    /^```console$/ { inside = 1; next }
    /^```/ { inside = 0; next }
    !inside { next }
    /^\$ / { n++; command = steps "/" n ".command"; expected = steps "/" n ".expected"
             printf "%s\n", substr($0, 3) > command; printf "" > expected; next }
    /^> / || /^>$/ { if (n) printf "%s\n", substr($0, 3) >> command; next }
    { if (n) printf "%s\n", $0 >> expected }
' "$source_dir/README.md"

count=$(find "$work/steps" -name '*.command' | wc -l)
[ "$count" -gt 0 ] || { echo "FAIL: no console session found in README.md" >&2; exit 1; }

failures=0
cd "$work/clone" || exit 1
for ((i = 1; i <= count; i++)); do
    command=$(cat "$work/steps/$i.command")
    # In this shell, not a pipe's subshell, so that cd and PATH carry over to the next command.
    { eval "$command"; } >"$work/steps/$i.output" 2>&1 </dev/null
    # A terminal shows no carriage return, and the README has none: the jobs' CR LF lines
    # compare as the text a user sees.
    tr -d '\r' <"$work/steps/$i.output" >"$work/steps/$i.actual"
    if ! cmp -s "$work/steps/$i.expected" "$work/steps/$i.actual"; then
        echo "FAIL: \$ $command" >&2
        diff -u --label README "$work/steps/$i.expected" --label actual "$work/steps/$i.actual" >&2
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] && echo "all $count commands of the README's sessions print what it shows"
exit $((failures > 0))
