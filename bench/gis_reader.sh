#!/usr/bin/env bash
# Times `tarvelin-cli import` of 1 000 000 points read by the GIS reader, a process of its own
# (BINARY_DIR), against the same import read in the program itself (BASELINE_DIR: a build of a
# commit from before the reader, made the same way), through GeoJSON, CSV and GeoPackage, the
# tools taking turns; checks first that both write the same list. Peak memory is that of the
# largest process of a run (the reader's, where it runs). Needs hyperfine and GNU time.
#   bench/gis_reader.sh [BINARY_DIR] BASELINE_DIR     (default BINARY_DIR: build/bin)
# Target: the reader's import at most 1.1 times the time of the import in the program.
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: bench/gis_reader.sh [BINARY_DIR] BASELINE_DIR" >&2; exit 2; }
baseline_dir=${*: -1}
binary_dir=
[ $# -lt 2 ] || binary_dir=$1
. "$(dirname "$0")/common.sh"
bench_setup "$binary_dir"
before=$(realpath "$baseline_dir/tarvelin-cli")
points=${POINTS:-1000000}
generate_points "$points" > "$work/points.txt"

run() { "$@" > /dev/null 2> "$work/err" || { cat "$work/err" >&2; exit 1; }; }

q() { printf %q "$1"; }
c=$(q "$cli") b=$(q "$before") w=$(q "$work")
status=0
echo "format      in program (s)  reader (s)  ratio  peak MiB (program, reader)"
for format in geojson csv gpkg; do
    run "$cli" export "$work/points.txt" "$work/points.$format"
    run "$cli" import "$work/points.$format" "$work/reader.txt"
    run "$before" import "$work/points.$format" "$work/program.txt"
    cmp -s "$work/reader.txt" "$work/program.txt" ||
        { echo "$format: the reader's list differs from the program's" >&2; exit 1; }
    time_pair program "$b import $w/points.$format $w/out.txt" \
        reader "$c import $w/points.$format $w/out.txt"
    ratio=$(awk -v r="$mean_b" -v p="$mean_a" 'BEGIN { printf "%.3f", r / p }')
    printf "%-8s %15.3f %11.3f %6s  %.1f, %.1f\n" "$format" "$mean_a" "$mean_b" "$ratio" \
        "$(peak_kib "$before" import "$work/points.$format" "$work/m.txt" | awk '{ print $1 / 1024 }')" \
        "$(peak_kib "$cli" import "$work/points.$format" "$work/m.txt" | awk '{ print $1 / 1024 }')"
    awk -v r="$ratio" 'BEGIN { exit !(r <= 1.1) }' || status=1
done
[ $status -eq 0 ] || echo "target missed: the reader costs more than a tenth" >&2
exit $status
