#!/usr/bin/env bash
# Times `tarvelin-cli earth` against an awk one-liner doing the same re-arrangement on a
# generated point list of a million lines, checks that both give the same bytes, and measures
# the tool's peak memory.
#   bench/earth.sh [BINARY_DIR]     (default: build/bin)
# Targets: at least 3 times faster than awk, peak resident memory below 20 MB.
set -euo pipefail

. "$(dirname "$0")/common.sh"
bench_setup "${1:-}"
points="$work/points.txt"
generate_points 1000000 > "$points"

awk_rearrange='awk -F, '\''$1 == "IDX" { next } { printf "%s-%s-%s-%s-%s(%s,%s)\r\n", $1, $2, $5, $6, $7, $3, $4 }'\'
echo "point list: $(wc -l < "$points") lines, $(stat -c %s "$points") bytes"

"$cli" earth "$points" "$work/cli.txt" > /dev/null 2> "$work/cli.err" || { cat "$work/cli.err" >&2; exit 1; }
eval "$awk_rearrange \"\$points\" > \"\$work/awk.txt\""
if cmp -s "$work/cli.txt" "$work/awk.txt"; then
    echo "outputs: identical ($(stat -c %s "$work/cli.txt") bytes)"
else
    echo "outputs differ:" >&2
    cmp "$work/cli.txt" "$work/awk.txt" >&2 || true
    exit 1
fi

q_cli=$(printf %q "$cli") q_points=$(printf %q "$points") q_work=$(printf %q "$work")
time_pair tarvelin-cli "$q_cli earth $q_points $q_work/cli.txt" \
    awk "$awk_rearrange $q_points > $q_work/awk.txt"
cli_mean=$mean_a awk_mean=$mean_b cli_cpu=$cpu_a awk_cpu=$cpu_b
speedup=$(awk -v c="$cli_mean" -v a="$awk_mean" 'BEGIN { printf "%.1f", a / c }')
cpu_speedup=$(awk -v c="$cli_cpu" -v a="$awk_cpu" 'BEGIN { printf "%.1f", a / c }')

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
echo "tarvelin-cli earth peak RSS: ${rss_mib} MiB (target < 20 MB)"

status=0
awk -v x="$speedup" 'BEGIN { exit !(x >= 3) }' || { echo "speed target missed" >&2; status=1; }
[ "$rss_kib" -lt $((20 * 1000 * 1000 / 1024)) ] || { echo "memory target missed" >&2; status=1; }
exit $status
