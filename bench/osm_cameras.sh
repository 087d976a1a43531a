#!/usr/bin/env bash
# Times `tarvelin-cli import --osm-cameras` of a synthetic extract (written by
# osm_extract_generator: 10 M nodes, 1 M ways, 2 000 cameras) against GDAL's OSM driver reading
# the cameras of the same file (ogr2ogr, points layer, -where "highway='speed_camera'"), three
# runs each after a warm-up, and the tool's peak memory (the GIS reader's, where it reads).
# Needs hyperfine, GNU time and gdal-bin.
#   bench/osm_cameras.sh [BINARY_DIR]     (default: build/bin)
# Targets: at most 10 s and 300 MB, and faster than ogr2ogr.
set -euo pipefail

. "$(dirname "$0")/common.sh"
bench_setup "${1:-}"
generator=$(bench_program osm_extract_generator)
command -v ogr2ogr >/dev/null || { echo "needs ogr2ogr (gdal-bin)" >&2; exit 2; }
extract=$work/extract.osm.pbf
"$generator" "$extract" "${NODES:-10000000}" "${WAYS:-1000000}" "${CAMERAS:-2000}"
echo "extract: $(($(stat -c %s "$extract") / 1048576)) MiB"

q() { printf %q "$1"; }
c=$(q "$cli") x=$(q "$extract") w=$(q "$work")
hyperfine --warmup 1 --runs 3 --export-csv "$work/times.csv" \
    -n tarvelin "$c import $x $w/cameras.txt --osm-cameras --force -q" \
    -n ogr2ogr "rm -f $w/gdal.csv && ogr2ogr -f CSV $w/gdal.csv $x points -where \"highway='speed_camera'\" -q"
read -r ours gdal < <(awk -F, '$1 == "tarvelin" { a = $2 } $1 == "ogr2ogr" { b = $2 } END { print a, b }' \
    "$work/times.csv")
peak=$(peak_kib "$cli" import "$extract" "$work/m.txt" --osm-cameras --force -q)
printf "tarvelin %.2f s, %.0f MiB; ogr2ogr %.2f s (%d cameras; GDAL finds %d, no devices)\n" \
    "$ours" "$((peak / 1024))" "$gdal" "$(($(wc -l <"$work/cameras.txt") - 1))" \
    "$(($(wc -l <"$work/gdal.csv") - 1))"
awk -v t="$ours" -v g="$gdal" -v p="$peak" 'BEGIN { exit !(t <= 10 && p <= 300 * 1024 && t < g) }' ||
    { echo "target missed: at most 10 s and 300 MB, and faster than ogr2ogr" >&2; exit 1; }
