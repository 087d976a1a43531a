#!/usr/bin/env bash
# Times `tarvelin-cli earth` against an awk one-liner doing the same re-arrangement and against
# floor_earth (the same conversion with the list mapped into memory and nothing but the bytes
# copied: the in-memory limit) on a generated point list of a million lines, checks that all
# three give the same bytes, and measures the tool's peak memory.
#   bench/earth.sh [BINARY_DIR]     (default: build/bin)
# Targets: at least 3 times faster than awk, at most 1.5 times the floor's time (medians of
# alternating rounds), peak resident memory below 20 MB.
set -euo pipefail

. "$(dirname "$0")/common.sh"
bench_setup "${1:-}"
floor=$(bench_program floor_earth)
points="$work/points.txt"
generate_points 1000000 > "$points"

awk_rearrange='awk -F, '\''$1 == "IDX" { next } { printf "%s-%s-%s-%s-%s(%s,%s)\r\n", $1, $2, $5, $6, $7, $3, $4 }'\'
echo "point list: $(wc -l < "$points") lines, $(stat -c %s "$points") bytes"

"$cli" earth "$points" "$work/cli.txt" > /dev/null 2> "$work/cli.err" || { cat "$work/cli.err" >&2; exit 1; }
eval "$awk_rearrange \"\$points\" > \"\$work/awk.txt\""
"$floor" "$points" "$work/floor.txt"
for other in awk floor; do
    if ! cmp -s "$work/cli.txt" "$work/$other.txt"; then
        echo "outputs of tarvelin-cli and $other differ:" >&2
        cmp "$work/cli.txt" "$work/$other.txt" >&2 || true
        exit 1
    fi
done
echo "outputs: identical ($(stat -c %s "$work/cli.txt") bytes)"

q_cli=$(printf %q "$cli") q_points=$(printf %q "$points") q_work=$(printf %q "$work")
time_pair tarvelin-cli "$q_cli earth $q_points $q_work/cli.txt" \
    awk "$awk_rearrange $q_points > $q_work/awk.txt"
cli_mean=$mean_a awk_mean=$mean_b cli_cpu=$cpu_a awk_cpu=$cpu_b
speedup=$(awk -v c="$cli_mean" -v a="$awk_mean" 'BEGIN { printf "%.1f", a / c }')
cpu_speedup=$(awk -v c="$cli_cpu" -v a="$awk_cpu" 'BEGIN { printf "%.1f", a / c }')

# The floor is close to the tool's time, so the load of a shared machine moves the ratio: rounds
# alternate the two, and the median of the rounds' ratios is taken.
rounds=7
q_floor=$(printf %q "$floor")
floor_ratio=$(for _ in $(seq "$rounds"); do
    hyperfine --warmup 1 --runs 3 --export-csv "$work/round.csv" -N \
        -n tarvelin-cli "$q_cli earth $q_points $q_work/cli.txt" \
        -n floor "$q_floor $q_points $q_work/floor.txt" > /dev/null
    awk -F, '$1 == "tarvelin-cli" { c = $4 } $1 == "floor" { f = $4 } END { print c / f }' \
        "$work/round.csv"
done | sort -g | awk '{ r[NR] = $1 } END { printf "%.2f", r[int((NR + 1) / 2)] }')

rss_kib=$(peak_kib "$cli" earth "$points" "$work/cli.txt")
rss_mib=$(awk -v k="$rss_kib" 'BEGIN { printf "%.1f", k / 1024 }')

echo
echo "tarvelin-cli earth: mean $(awk -v s="$cli_mean" 'BEGIN { printf "%.3f", s }') s;" \
     "awk: mean $(awk -v s="$awk_mean" 'BEGIN { printf "%.3f", s }') s;" \
     "speed-up ${speedup}x (target >= 3)"
# The tool syncs its output before renaming it into place; awk does not, so on a slow disk
# the CPU times show the conversion itself better than the wall-clock times.
echo "CPU time (user + system): tarvelin-cli $(awk -v s="$cli_cpu" 'BEGIN { printf "%.3f", s }') s;" \
     "awk $(awk -v s="$awk_cpu" 'BEGIN { printf "%.3f", s }') s; ratio ${cpu_speedup}x"
echo "tarvelin-cli earth / floor_earth: ${floor_ratio}x (median of $rounds alternating rounds" \
     "of medians; target <= 1.5)"
echo "tarvelin-cli earth peak RSS: ${rss_mib} MiB (target < 20 MB)"

status=0
awk -v x="$speedup" 'BEGIN { exit !(x >= 3) }' || { echo "speed target missed" >&2; status=1; }
awk -v x="$floor_ratio" 'BEGIN { exit !(x <= 1.5) }' ||
    { echo "target missed: time against the floor" >&2; status=1; }
[ "$rss_kib" -lt $((20 * 1000 * 1000 / 1024)) ] || { echo "memory target missed" >&2; status=1; }
exit $status
