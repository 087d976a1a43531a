#!/usr/bin/env bash
# Checks the dialog's manual page against the program. The dialog prints no list of its
# options, so each option the page's OPTIONS section names must be one the program answers
# itself: at once, on standard output, without a display or a staging database; or one that
# starts the dialog in its own way, which the usage of --help must name. --version must print
# the name and version the page's header carries.
#
# Usage: dialog_page_matches_program.sh TARVELIN MANUAL_PAGE
set -uo pipefail
# shellcheck source=manual_page.sh
source "$(dirname "$0")/manual_page.sh"

program=$(realpath "$1")
page=$2

options=$(roff_section OPTIONS | roff_tag_options)
[ -n "$options" ] || fail "the manual page lists no options"
page_version=$(sed -n 's/^\.TH [^"]*"[^"]*" "\([^"]*\)".*/\1/p' "$page")

workdir=$(mktemp -d)
trap 'rm -rf "$workdir"' EXIT
dialog_options=" --data-folder "
help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 10 "$program" --help)
for option in $options; do
    if [[ "$dialog_options" == *" $option "* ]]; then
        grep -q -- "$option" <<< "$help" || fail "tarvelin --help does not name $option"
        continue
    fi
    # A dialog that started instead would find no display and fail, or wait until the timeout.
    output=$(cd "$workdir" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
        timeout 10 "$program" "$option" 2>"$workdir/errors")
    status=$?
    if [ "$status" -ne 0 ] || [ -z "$output" ]; then
        fail "tarvelin $option: exit status $status, output [$output], errors [$(cat "$workdir/errors")]"
    fi
    if [ "$option" = --version ] && [ "$output" != "$page_version" ]; then
        fail "tarvelin --version prints [$output], the page's header says [$page_version]"
    fi
done

[ "$failures" -eq 0 ] && echo "every option of the dialog's manual page is answered by the program"
exit $((failures > 0))
