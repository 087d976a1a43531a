#!/usr/bin/env bash
# Times `tarvelin-cli map` against `tarvelin-cli earth` on the same generated point list of a
# million lines, twice: roads in one country, and the same with 2 % of the points spread over
# the whole world as real lists are (which the map's density drawing must keep cheap); and
# measures the map's peak memory with GNU time at one and at four million lines of the spread
# list, which shows whether memory grows with the file.
#   bench/map.sh [BINARY_DIR]     (default: build/bin; needs a release build)
# Targets: the map in under 3 times the Earth conversion's time on both lists; peak memory at
# four million lines within 10 % of that at one million.
set -euo pipefail

. "$(dirname "$0")/common.sh"
bench_setup "${1:-}"

q_cli=$(printf %q "$cli") q_work=$(printf %q "$work")
seconds() { awk -v s="$1" 'BEGIN { printf "%.3f", s }'; }
quotient() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
status=0
summary=()
for list in roads spread; do
    points="$work/$list.txt"
    share=0
    [ "$list" = spread ] && share=0.02
    generate_roads 1000000 "$share" > "$points"
    echo "$list list: $(wc -l < "$points") lines, $(stat -c %s "$points") bytes"
    q_points=$(printf %q "$points")
    time_pair earth "$q_cli earth $q_points $q_work/earth.txt" \
        map "$q_cli map $q_points $q_work/map.png"
    ratio=$(quotient "$mean_b" "$mean_a")
    summary+=("$list: tarvelin-cli map: mean $(seconds "$mean_b") s; earth: mean $(seconds "$mean_a") s; ratio ${ratio}x (target < 3); CPU time (user + system): map $(seconds "$cpu_b") s, earth $(seconds "$cpu_a") s, ratio $(quotient "$cpu_b" "$cpu_a")x")
    awk -v x="$ratio" 'BEGIN { exit !(x < 3) }' || { echo "speed target missed on $list" >&2; status=1; }
done

rss_one=$(peak_kib "$cli" map "$work/spread.txt" "$work/map.png")
generate_roads 4000000 0.02 > "$work/spread-4m.txt"
rss_four=$(peak_kib "$cli" map "$work/spread-4m.txt" "$work/map.png")
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

echo
printf '%s\n' "${summary[@]}"
echo "tarvelin-cli map peak RSS (spread list): $(mib "$rss_one") MiB at 1 000 000 lines," \
     "$(mib "$rss_four") MiB at 4 000 000 (target: within 10 %)"

awk -v a="$rss_one" -v b="$rss_four" 'BEGIN { exit !(b <= a * 1.1) }' ||
    { echo "memory grows with the file" >&2; status=1; }
exit $status
