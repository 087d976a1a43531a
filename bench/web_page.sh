#!/usr/bin/env bash
# The web page of a generated list of 100 000 points (POINTS chooses another count) opened from
# disk in headless Chromium (web_page_driver): the seconds from the navigation to the points
# drawn, in five rounds each in a fresh tab, and the page's size.
#   bench/web_page.sh [BINARY_DIR]
# Target: the median round at most 3 s.
set -euo pipefail

. "$(dirname "$0")/common.sh"
bench_setup "${1:-}"
driver=$(bench_program web_page_driver)
points=${POINTS:-100000}
generate_points "$points" > "$work/points.txt"
"$cli" map -q "$work/points.txt" "$work/points.html"
echo "page of $points points: $(( $(stat -c %s "$work/points.html") / 1024 )) KiB"

"$driver" "$work/points.html" "$work/profile" 5 > "$work/driver.txt"
awk '$1 == "open" { t[++n] = $2; markers = $4 }
     END { printf "opened in:"; for (i = 1; i <= n; i++) printf " %.2f", t[i]; print " s";
           print "markers: " markers }' "$work/driver.txt"
median=$(awk '$1 == "open" { print $2 }' "$work/driver.txt" | sort -n | awk '{ t[NR] = $1 }
     END { print t[int((NR + 1) / 2)] }')
echo "median: $median s (target <= 3)"
awk -v x="$median" 'BEGIN { exit !(x <= 3) }' || { echo "open target missed" >&2; exit 1; }
