#!/usr/bin/env bash
# Installs the build tree into a temporary root, as the Debian package holds it, and checks
# what a desktop and a shell find there: every file in its place, the tool's GDAL module and
# basemap found from the installed program, the desktop entry and the AppStream metadata valid (the
# metadata's launchable naming the installed entry), manual pages that render without a
# warning, a completion file bash reads.
#
# Usage: installed_tree_valid.sh BUILD_DIR APPSTREAM_ID
set -uo pipefail
# shellcheck source=manual_page.sh
source "$(dirname "$0")/manual_page.sh"

build=$1
id=$2

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null || fail "cmake --install failed"
usr=$root/usr

for file in bin/tarvelin bin/tarvelin-cli share/applications/tarvelin.desktop \
    share/icons/hicolor/48x48/apps/tarvelin.png share/man/man1/tarvelin.1.gz \
    share/man/man1/tarvelin-cli.1.gz share/bash-completion/completions/tarvelin-cli \
    "share/metainfo/$id.metainfo.xml" share/doc/tarvelin/copyright share/doc/tarvelin/changelog.gz \
    share/doc/tarvelin/examples/points-sample.txt \
    share/tarvelin/basemap/world-110m.tvbm share/tarvelin/basemap/world-50m.tvbm \
    share/tarvelin/basemap/world-10m.tvbm; do
    [ -f "$usr/$file" ] || fail "not installed: /usr/$file"
done

# The installed tool finds the module it loads for GDAL's formats.
printf '%s' '{"type": "FeatureCollection", "features": [{"type": "Feature", "properties": {},' \
    '"geometry": {"type": "Point", "coordinates": [113.93245, 22.54012]}}]}' >"$root/one.geojson"
imported=$("$usr/bin/tarvelin-cli" import "$root/one.geojson" "$root/one.txt" 2>&1) ||
    fail "the installed tarvelin-cli cannot import: $imported"

# ... and the shipped basemap it draws under a map.
drawn=$("$usr/bin/tarvelin-cli" map "$root/one.txt" "$root/one.png" 2>&1) ||
    fail "the installed tarvelin-cli cannot draw a map: $drawn"
desktop-file-validate "$usr/share/applications/tarvelin.desktop" || fail "desktop-file-validate"
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree --no-net"

for page in "$usr"/share/man/man1/*.1.gz; do
    warnings=$(zcat "$page" | groff -man -ww -z -Tutf8 2>&1)
    [ -z "$warnings" ] || fail "$(basename "$page") renders with warnings: $warnings"
done

bash -n "$usr/share/bash-completion/completions/tarvelin-cli" || fail "completion is not valid bash"
registered=$(bash -c 'source "$1" && complete -p tarvelin-cli' _ \
    "$usr/share/bash-completion/completions/tarvelin-cli")
[[ $registered == *"-F _tarvelin_cli tarvelin-cli" ]] || fail "completion registers [$registered]"

[ "$failures" -eq 0 ] && echo "installed tree complete and valid"
exit $((failures > 0))
