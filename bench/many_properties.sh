#!/usr/bin/env bash
# Times `import` and a map's `--basemap` on GeoJSON files of one feature with 10 000, 20 000 and
# 40 000 properties. GDAL 3.6's GeoJSON reader looks up each property's field by a linear
# search, so reading such a feature takes time quadratic in the number of properties: the
# import reads it once (no first pass to find the point layer), the basemap skips properties.
#   bench/many_properties.sh [BINARY_DIR]     (default: build/bin)
# Target: the basemap grows linearly (40 000 under 4 times 10 000); the import reads each
# feature once, so it stays within GDAL's own reading time.
set -euo pipefail

. "$(dirname "$0")/common.sh"
bench_setup "${1:-}"
printf '1,113.5,22.5,1,0,0,0\n' > "$work/points.txt"

seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true  # the basemap has no lines: it reads all, then fails
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.2f", e - s }'
}

echo "properties  import (s)  basemap (s)"
declare -A basemap
for count in 10000 20000 40000; do
    awk -v n="$count" 'BEGIN {
        printf "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{"
        for (i = 0; i < n; i++) printf "%s\"p%d\":%d", (i ? "," : ""), i, i
        print "},\"geometry\":{\"type\":\"Point\",\"coordinates\":[1,2]}}]}"
    }' > "$work/p$count.geojson"
    import=$(seconds "$cli" import "$work/p$count.geojson" "$work/out.txt")
    basemap[$count]=$(seconds "$cli" map "$work/points.txt" "$work/m.png" --basemap "$work/p$count.geojson")
    printf "%10d  %10s  %11s\n" "$count" "$import" "${basemap[$count]}"
done
awk -v a="${basemap[10000]}" -v b="${basemap[40000]}" 'BEGIN { exit !(b < 4 * a + 0.5) }' ||
    { echo "basemap target missed" >&2; exit 1; }
