#!/usr/bin/env bash
# scripts/run-dialog on a machine without a display: it says what to run instead, at once,
# before it configures or builds anything.
#
# Usage: run_dialog_without_display.sh SOURCE_DIR
set -uo pipefail
# shellcheck source=manual_page.sh
source "$(dirname "$0")/manual_page.sh"

source_dir=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
    TARVELIN_BUILD_DIR="$work/build" timeout 60 "$source_dir/scripts/run-dialog" \
    >"$work/out" 2>"$work/errors"
status=$?
[ "$status" -eq 1 ] || fail "exit status $status, not 1"
grep -q "xvfb-run scripts/run-dialog" "$work/errors" || fail "no xvfb-run: [$(cat "$work/errors")]"
grep -q "scripts/run-dialog -platform offscreen" "$work/errors" ||
    fail "no -platform offscreen: [$(cat "$work/errors")]"
[ ! -e "$work/build" ] || fail "a build was begun in $work/build"

[ "$failures" -eq 0 ] && echo "run-dialog without a display says what to run, before any build"
exit $((failures > 0))
