#!/usr/bin/env bash
# Drives the real dialog's Map window offscreen (map_window_driver) on a generated list of
# 3 000 000 points: the time to the first picture, the time of each redraw after a wheel
# step, how long clicks on the dialog queued every 20 ms waited for their answer meanwhile,
# the longest time the user-interface thread was away, how long the fields of the list's last
# point take to come when it is pointed at, and the peak memory. Then the same over street
# tiles from a tile server on 127.0.0.1, with an empty tile cache, a picture counting once all
# the tiles of its view are in it.
#   bench/map_window.sh [BINARY_DIR] [POINTS]     (defaults: build/bin, 3000000)
# Targets: every click answered within 100 ms, while the map is read and drawn; over tiles,
# the first picture within 1.5 times the first picture without, the median redraw within the
# median redraw without.
set -euo pipefail

. "$(dirname "$0")/common.sh"
bench_setup "${1:-}"
driver=$(bench_program map_window_driver)
bench_offscreen
points=${2:-3000000}
generate_points "$points" > "$work/points.txt"
echo "point list: $points lines, $(stat -c %s "$work/points.txt") bytes"

# Prints the figures of one run and sets $first and $median (the redraws', in seconds).
run_window() {
    export XDG_CACHE_HOME="$work/cache-$1"
    /usr/bin/time -o "$work/peak.txt" -f %M "$driver" "$work/points.txt" "$work/GpsData.mdb" 6 \
        ${2:-} > "$work/driver.txt"
    awk '$1 == "open" { printf "first picture: %.2f s\n", $2 }
         $1 == "redraw" { r[++n] = $2 }
         END { if (n) { printf "redraws:"; for (i = 1; i <= n; i++) printf " %.2f", r[i]; print " s" } }' \
        "$work/driver.txt"
    first=$(awk '$1 == "open" { print $2 }' "$work/driver.txt")
    median=$(awk '$1 == "redraw" { print $2 }' "$work/driver.txt" | sort -n |
        awk '{ r[++n] = $1 } END { print n % 2 ? r[(n + 1) / 2] : (r[n / 2] + r[n / 2 + 1]) / 2 }')
    read -r answer_ms median_ms clicks < <(awk '$1 == "answer" { print $2, $3, $4 }' "$work/driver.txt")
    stall_ms=$(awk '$1 == "stall" { print $2 }' "$work/driver.txt")
    echo "dialog's clicks: longest answer $answer_ms ms, median $median_ms ms, $clicks clicks" \
         "(target <= 100); user-interface thread away at most $stall_ms ms"
    awk '$1 == "name" { printf "the last point named %.2f s after it was pointed at\n", $2 }' \
        "$work/driver.txt"
    echo "peak memory: $(( $(cat "$work/peak.txt") / 1024 )) MB"
    awk -v x="$answer_ms" 'BEGIN { exit !(x <= 100) }' || { echo "answer target missed" >&2; exit 1; }
}

echo "-- built-in coastlines"
run_window coastlines
plain_first=$first
plain_median=$median
echo "-- street tiles from a server on 127.0.0.1"
run_window tiles tiles
awk -v t="$first" -v p="$plain_first" 'BEGIN { printf "first picture over tiles: %.2f x without (target <= 1.5)\n", t / p; exit !(t <= 1.5 * p) }' \
    || { echo "first picture target missed" >&2; exit 1; }
awk -v t="$median" -v p="$plain_median" 'BEGIN { printf "median redraw over tiles: %.2f s, without %.2f s (target: no slower)\n", t, p; exit !(t <= p) }' \
    || { echo "redraw target missed" >&2; exit 1; }
