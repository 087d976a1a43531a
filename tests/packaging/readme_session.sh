#!/usr/bin/env bash
# Runs the console sessions of the README as a newcomer would type them on a system where the
# package is installed, and checks that each command prints what the README shows (standard
# output and standard error together, as on a terminal). The package's files are the build
# tree installed into a temporary root: its programs come first on PATH, and the session's
# paths under /usr/share/doc/tarvelin/ are read there.
#
# Usage: readme_session.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$(realpath "$1")
build_dir=$(realpath "$2")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/root" "$work/home" "$work/steps"
DESTDIR=$work/root cmake --install "$build_dir" --prefix /usr >/dev/null ||
    { echo "FAIL: cmake --install" >&2; exit 1; }
docs=$work/root/usr/share/doc/tarvelin/
PATH=$work/root/usr/bin:$PATH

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
cd "$work/home" || exit 1
for ((i = 1; i <= count; i++)); do
    command=$(cat "$work/steps/$i.command")
    # In this shell, not a pipe's subshell, so that cd and PATH carry over to the next command.
    { eval "${command//\/usr\/share\/doc\/tarvelin\//$docs}"; } >"$work/steps/$i.output" 2>&1 </dev/null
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
