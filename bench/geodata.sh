#!/usr/bin/env bash
# Times `tarvelin-cli export` and `import` on a generated point list of 1 000 000 lines against
# `tarvelin-cli earth` on the same list, through GeoJSON (the round-trip format) and GeoPackage;
# checks that the GeoJSON round trip packages the same bytes as the original list; measures
# peak memory at 100 000 and 1 000 000 points. Needs a release build
# (cmake -DCMAKE_BUILD_TYPE=Release), hyperfine and GNU time.
#   bench/geodata.sh [BINARY_DIR]     (default: build/bin)
# Target: import and export each under 3 times the time of earth; memory that does not grow
# with the file where the driver streams.
set -euo pipefail

. "$(dirname "$0")/common.sh"
bench_setup "${1:-}"
generate_points 1000000 > "$work/points.txt"
generate_points 100000 > "$work/small.txt"
echo "point list: $(wc -l < "$work/points.txt") lines, $(stat -c %s "$work/points.txt") bytes"

run() { "$cli" "$@" > /dev/null 2> "$work/err" || { cat "$work/err" >&2; exit 1; }; }

# The round trip at full size: the list back from GeoJSON packages byte for byte the same.
run export "$work/points.txt" "$work/points.geojson"
run import "$work/points.geojson" "$work/back.txt"
run export "$work/points.txt" "$work/points.gpkg"
for list in points back; do
    mkdir "$work/$list"
    run init-db "$work/$list/GpsData.mdb"
    run package "$work/$list.txt" "$work/$list/dog.bin" --date 20240229 --db "$work/$list/GpsData.mdb"
done
if cmp -s "$work/points/dog.bin" "$work/back/dog.bin" &&
    cmp -s "$work/points/GpsData16Bit.bin" "$work/back/GpsData16Bit.bin"; then
    echo "GeoJSON round trip: packages identical ($(stat -c %s "$work/points/dog.bin") bytes)"
else
    echo "GeoJSON round trip: packages differ" >&2
    exit 1
fi
echo "GeoJSON: $(stat -c %s "$work/points.geojson") bytes; GeoPackage: $(stat -c %s "$work/points.gpkg") bytes"

q() { printf %q "$1"; }
c=$(q "$cli") w=$(q "$work")
hyperfine --warmup 1 --runs 3 --export-csv "$work/times.csv" \
    -n earth "$c earth $w/points.txt $w/earth.txt" \
    -n export-geojson "$c export $w/points.txt $w/out.geojson" \
    -n import-geojson "$c import $w/points.geojson $w/out.txt" \
    -n export-gpkg "$c export $w/points.txt $w/out.gpkg" \
    -n import-gpkg "$c import $w/points.gpkg $w/out.txt"

peak() { peak_kib "$cli" "$@"; }
run export "$work/small.txt" "$work/small.geojson"
echo
echo "peak RSS (MiB)        100 000 points  1 000 000 points"
printf "export GeoJSON        %14.1f  %16.1f\n" \
    "$(peak export "$work/small.txt" "$work/m.geojson" | awk '{ print $1 / 1024 }')" \
    "$(peak export "$work/points.txt" "$work/m.geojson" | awk '{ print $1 / 1024 }')"
printf "import GeoJSON        %14.1f  %16.1f\n" \
    "$(peak import "$work/small.geojson" "$work/m.txt" | awk '{ print $1 / 1024 }')" \
    "$(peak import "$work/points.geojson" "$work/m.txt" | awk '{ print $1 / 1024 }')"

# Columns: command,mean,stddev,median,user,system,min,max (seconds).
echo
status=0
earth=$(awk -F, '$1 == "earth" { print $2 }' "$work/times.csv")
for name in export-geojson import-geojson export-gpkg import-gpkg; do
    mean=$(awk -F, -v n="$name" '$1 == n { print $2 }' "$work/times.csv")
    ratio=$(awk -v m="$mean" -v e="$earth" 'BEGIN { printf "%.1f", m / e }')
    printf "%-15s mean %7.3f s = %5sx earth (%.3f s); target < 3x\n" "$name" "$mean" "$ratio" "$earth"
    awk -v r="$ratio" 'BEGIN { exit !(r < 3) }' || status=1
done
[ $status -eq 0 ] || echo "speed target missed" >&2
exit $status
