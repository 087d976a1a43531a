#!/usr/bin/env bash
# Checks that tarvelin-cli's manual page and bash completion offer exactly the commands,
# options and arguments that the program's own --help texts list. The commands are read from
# the top-level help, so a new command or option cannot be left out of either.
#
# Usage: docs_match_help.sh TARVELIN_CLI MANUAL_PAGE COMPLETION
set -uo pipefail
# shellcheck source=manual_page.sh
source "$(dirname "$0")/manual_page.sh"

cli=$1
page=$2
completion=$(realpath "$3")

# The lines of a CLI11 help section ("Options:", "Subcommands:", ...) up to the next blank line.
help_section() {
    awk -v heading="$2" '$0 == heading { inside = 1; next } inside && /^$/ { exit } inside' <<<"$1"
}

# Option names of a help text, one a line: "-h,--help" gives -h and --help.
help_options() {
    help_section "$1" "Options:" | awk '$1 ~ /^-/ { print $1 }' | tr ',' '\n' | sort -u
}

# The roff of one command: its ".SS NAME" subsection of COMMANDS.
roff_command() {
    roff_section COMMANDS | awk -v heading=".SS $1" '/^\.SS/ { inside = ($0 == heading); next } inside'
}

# What the completion offers for the words given, the last being the one being completed.
complete_words() {
    (
        # shellcheck source=/dev/null
        source "$completion" || exit 1
        COMP_WORDS=(tarvelin-cli "$@")
        COMP_CWORD=$#
        COMP_LINE="tarvelin-cli $*"
        COMP_POINT=${#COMP_LINE}
        _tarvelin_cli tarvelin-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf '%s\n' "${COMPREPLY[@]}"
    ) | sed '/^$/d' | sort -u
}

# Fails with both lists when they differ.
expect_same() {
    local what=$1 expected=$2 actual=$3
    if [ "$expected" != "$actual" ]; then
        fail "$what: --help lists [$(echo $expected)], but found [$(echo $actual)]"
    fi
}

top_help=$("$cli" --help) || fail "tarvelin-cli --help failed"
commands=$(help_section "$top_help" "Subcommands:" | awk '{ print $1 }' | sort -u)
[ -n "$commands" ] || fail "no commands found in tarvelin-cli --help"
global_options=$(help_options "$top_help")

# Options that every command has are described once, in OPTIONS, beside the global ones.
shared_options=
first=1
for command in $commands; do
    options=$(help_options "$("$cli" "$command" --help)")
    if [ "$first" = 1 ]; then
        shared_options=$options
        first=0
    else
        shared_options=$(comm -12 <(echo "$shared_options") <(echo "$options"))
    fi
done
described_once=$(printf '%s\n%s\n' "$global_options" "$shared_options" | sed '/^$/d' | sort -u)

expect_same "commands in the manual page" "$commands" \
    "$(roff_section COMMANDS | awk '/^\.SS/ { print $2 }' | sort -u)"
expect_same "commands completed" "$commands" "$(complete_words "")"
expect_same "global and shared options in the manual page" "$described_once" \
    "$(roff_section OPTIONS | roff_tag_options)"
expect_same "global options completed" "$global_options" "$(complete_words -)"

workdir=$(mktemp -d)
trap 'rm -rf "$workdir"' EXIT
touch "$workdir/sample-points.txt"

for command in $commands; do
    help=$("$cli" "$command" --help) || fail "tarvelin-cli $command --help failed"
    options=$(help_options "$help")
    own_options=$(comm -23 <(echo "$options") <(echo "$described_once"))
    roff=$(roff_command "$command")

    expect_same "options of $command in the manual page" "$own_options" \
        "$(roff_tag_options <<<"$roff")"
    expect_same "options of $command completed" "$options" "$(complete_words "$command" -)"

    for positional in $(help_section "$help" "Positionals:" | awk '{ print $1 }'); do
        grep -q -- "$positional" <<<"$roff" ||
            fail "the manual page's $command does not name its argument $positional"
    done
    if [ -n "$(help_section "$help" "Positionals:")" ]; then
        found=$(cd "$workdir" && complete_words "$command" sample)
        [ "$found" = sample-points.txt ] ||
            fail "completion of a file argument of $command offers [$found]"
    fi
done

[ "$failures" -eq 0 ] && echo "manual page and completion match --help of every command"
exit $((failures > 0))
