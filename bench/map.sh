#!/usr/bin/env bash
# Times `tarvelin-cli map` against `tarvelin-cli earth` on the same generated point list of a
# million lines, and measures the map's peak memory with GNU time at one and at four million
# lines, which shows whether memory grows with the file.
#   bench/map.sh [BINARY_DIR]     (default: build/bin; needs a release build)
# Targets: the map in under 3 times the Earth conversion's time; peak memory at four million
# lines within 10 % of that at one million.
set -euo pipefail

. "$(dirname "$0")/common.sh"
bench_setup "${1:-}"

# Seeded, so every run measures the same file: roads of 500 points each, wandering across
# southern China in steps of about a hundred metres, as devices' point lists follow roads.
generate() {
    awk -v lines="$1" 'BEGIN {
        srand(20240611)
        print "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE"
        for (i = 1; i <= lines; i++) {
            if (i % 500 == 1) {
                lon = 97 + rand() * 25; lat = 18 + rand() * 14
                dlon = (rand() - 0.5) * 0.002; dlat = (rand() - 0.5) * 0.002
                type = 1 + int(rand() * 9)
            }
            lon += dlon + (rand() - 0.5) * 0.0004; lat += dlat + (rand() - 0.5) * 0.0004
            r = rand()
            mode = r < 0.7 ? 1 : (r < 0.9 ? 2 : 0)
            printf "%d,%.5f,%.5f,%d,%d,%d,%d\n", i, lon, lat, type, 10 * (3 + int(rand() * 10)),
                   mode, int(rand() * 360)
        }
    }' > "$2"
}

points="$work/points.txt"
generate 1000000 "$points"
echo "point list: $(wc -l < "$points") lines, $(stat -c %s "$points") bytes"

q_cli=$(printf %q "$cli") q_points=$(printf %q "$points") q_work=$(printf %q "$work")
time_pair earth "$q_cli earth $q_points $q_work/earth.txt" map "$q_cli map $q_points $q_work/map.png"
earth_mean=$mean_a map_mean=$mean_b earth_cpu=$cpu_a map_cpu=$cpu_b
ratio=$(awk -v e="$earth_mean" -v m="$map_mean" 'BEGIN { printf "%.2f", m / e }')
cpu_ratio=$(awk -v e="$earth_cpu" -v m="$map_cpu" 'BEGIN { printf "%.2f", m / e }')

rss_one=$(peak_kib "$cli" map "$points" "$work/map.png")
generate 4000000 "$work/points-4m.txt"
rss_four=$(peak_kib "$cli" map "$work/points-4m.txt" "$work/map.png")
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

echo
echo "tarvelin-cli map: mean $(awk -v s="$map_mean" 'BEGIN { printf "%.3f", s }') s;" \
     "earth: mean $(awk -v s="$earth_mean" 'BEGIN { printf "%.3f", s }') s;" \
     "ratio ${ratio}x (target < 3)"
echo "CPU time (user + system): map $(awk -v s="$map_cpu" 'BEGIN { printf "%.3f", s }') s;" \
     "earth $(awk -v s="$earth_cpu" 'BEGIN { printf "%.3f", s }') s; ratio ${cpu_ratio}x"
echo "tarvelin-cli map peak RSS: $(mib "$rss_one") MiB at 1 000 000 lines," \
     "$(mib "$rss_four") MiB at 4 000 000 (target: within 10 %)"

status=0
awk -v x="$ratio" 'BEGIN { exit !(x < 3) }' || { echo "speed target missed" >&2; status=1; }
awk -v a="$rss_one" -v b="$rss_four" 'BEGIN { exit !(b <= a * 1.1) }' ||
    { echo "memory grows with the file" >&2; status=1; }
exit $status
