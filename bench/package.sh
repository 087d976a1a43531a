#!/usr/bin/env bash
# Times `tarvelin-cli package` against baseline_package, the same job with the rows sorted in
# memory instead of in the staging store, on generated point lists of 1 000 000 and 5 000 000
# lines; checks that both give the same bytes and measures the tool's peak memory.
#   bench/package.sh [BINARY_DIR]     (default: build/bin)
# Targets: at 1 000 000 lines at most 2 times the baseline's time; at 5 000 000 at most 5.5
# times the tool's own time at 1 000 000; peak resident memory at most 200 MB at 5 000 000.
set -euo pipefail
cd "$(dirname "$0")/.."

bin_dir=${1:-build/bin}
cli="$bin_dir/tarvelin-cli"
baseline="$bin_dir/baseline_package"
for program in "$cli" "$baseline"; do
    [ -x "$program" ] || { echo "no executable $program; build first or name the binary folder" >&2; exit 2; }
done
cli=$(realpath "$cli")
baseline=$(realpath "$baseline")

work=$(mktemp -d "${TMPDIR:-/tmp}/tarvelin-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export LC_ALL=C
date=20240229
mkdir "$work/cli" "$work/baseline"
"$cli" init-db "$work/GpsData.mdb"

# Seeded, so every run measures the same files: points across southern China, 10 % all-round
# (nine rows), 40 % two-way (two rows), the rest one-way: about 2.3 rows per point.
generate() {
    awk -v lines="$1" 'BEGIN {
        srand(20240307)
        print "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE"
        for (i = 1; i <= lines; i++) {
            r = rand()
            mode = r < 0.1 ? 0 : (r < 0.5 ? 2 : 1)
            printf "%d,%.5f,%.5f,%d,%d,%d,%d\n", i, 97 + rand() * 25, 18 + rand() * 14,
                   1 + int(rand() * 9), 10 * (3 + int(rand() * 10)), mode, int(rand() * 360)
        }
    }' > "$2"
}

cli_command() { echo "$cli package $1 $work/cli/dog.bin --date $date --db $work/GpsData.mdb"; }
baseline_command() { echo "$baseline $1 $work/baseline/dog.bin $date"; }

# Mean wall-clock seconds of the named command in a hyperfine CSV export.
mean() { awk -F, -v name="$2" '$1 == name { print $2 }' "$1"; }

measure() {
    local lines=$1 runs=$2 points="$work/points-$1.txt"
    generate "$lines" "$points"
    echo "point list: $lines lines, $(stat -c %s "$points") bytes"
    $(cli_command "$points") > /dev/null 2>&1
    $(baseline_command "$points")
    for file in dog.bin GpsData16Bit.bin; do
        if ! cmp -s "$work/cli/$file" "$work/baseline/$file"; then
            echo "$file differs between tarvelin-cli and the baseline:" >&2
            cmp "$work/cli/$file" "$work/baseline/$file" >&2 || true
            exit 1
        fi
    done
    echo "outputs: identical ($(stat -c %s "$work/cli/dog.bin") + $(stat -c %s "$work/cli/GpsData16Bit.bin") bytes)"
    hyperfine --warmup 1 --runs "$runs" --export-csv "$work/times-$lines.csv" \
        -n tarvelin-cli "$(cli_command "$points") 2>/dev/null" \
        -n baseline "$(baseline_command "$points")"
}

measure 1000000 5
measure 5000000 2

rss_kib=$(/usr/bin/time -v $(cli_command "$work/points-5000000.txt") 2>&1 >/dev/null |
          awk -F': ' '/Maximum resident set size/ { print $2 }')
store_check=$(sqlite3 "$work/GpsData.mdb" "PRAGMA integrity_check; SELECT count(*) FROM DemoTable;" | tr '\n' ' ')

cli_1m=$(mean "$work/times-1000000.csv" tarvelin-cli)
base_1m=$(mean "$work/times-1000000.csv" baseline)
cli_5m=$(mean "$work/times-5000000.csv" tarvelin-cli)
base_5m=$(mean "$work/times-5000000.csv" baseline)
ratio=$(awk -v c="$cli_1m" -v b="$base_1m" 'BEGIN { printf "%.2f", c / b }')
growth=$(awk -v c5="$cli_5m" -v c1="$cli_1m" 'BEGIN { printf "%.2f", c5 / c1 }')
rss_mb=$(awk -v k="$rss_kib" 'BEGIN { printf "%.1f", k * 1024 / 1000000 }')

echo
printf '1 000 000 lines: tarvelin-cli %.2f s, baseline %.2f s: %sx (target <= 2)\n' "$cli_1m" "$base_1m" "$ratio"
printf '5 000 000 lines: tarvelin-cli %.2f s, baseline %.2f s: %sx its 1 000 000 time (target <= 5.5)\n' \
    "$cli_5m" "$base_5m" "$growth"
echo "tarvelin-cli peak RSS at 5 000 000 lines: $rss_mb MB (target <= 200)"
echo "staging store afterwards: integrity, rows: $store_check"

status=0
awk -v x="$ratio" 'BEGIN { exit !(x <= 2) }' || { echo "target missed: time against the baseline" >&2; status=1; }
awk -v x="$growth" 'BEGIN { exit !(x <= 5.5) }' || { echo "target missed: growth to 5 000 000" >&2; status=1; }
awk -v x="$rss_mb" 'BEGIN { exit !(x <= 200) }' || { echo "target missed: peak memory" >&2; status=1; }
exit $status
