#!/usr/bin/env bash
# Times `tarvelin-cli package` side by side with floor_package, the staging store's part of the
# run alone (the rows prepared beforehand), and baseline_package, the same job with the rows
# sorted in memory, on a generated point list of 1 000 000 lines; then the tool alone at
# 5 000 000 lines, and its peak memory there. Checks that the tool and the baseline give the same
# bytes. Needs a release build (cmake -DCMAKE_BUILD_TYPE=Release), hyperfine and GNU time.
#   bench/package.sh [BINARY_DIR]     (default: build/bin)
# Targets: at 1 000 000 lines at most 1.2 times the floor's time; at 5 000 000 at most 5.5 times
# the tool's own time at 1 000 000; peak resident memory at most 200 MB at 5 000 000. The ratio
# to the baseline says what staging costs.
set -euo pipefail

. "$(dirname "$0")/common.sh"
bench_setup "${1:-}"
baseline=$(bench_program baseline_package)
floor=$(bench_program floor_package)
date=20240229
mkdir "$work/cli" "$work/baseline"
"$cli" init-db "$work/GpsData.mdb"
"$cli" init-db "$work/floor.mdb"

cli_command() { echo "$cli package $1 $work/cli/dog.bin --date $date --db $work/GpsData.mdb"; }
baseline_command() { echo "$baseline $1 $work/baseline/dog.bin $date"; }
floor_command() { echo "$floor run $1 $work/floor.mdb"; }

# Median wall-clock seconds of the named command in a hyperfine CSV export.
median() { awk -F, -v name="$2" '$1 == name { print $4 }' "$1"; }

# The point list of $1 lines; the tool's and the baseline's packages of it must be identical.
prepare() {
    local lines=$1 points="$work/points-$1.txt"
    # About 2.3 rows a point: 10 % all-round (nine rows), 40 % two-way (two rows).
    generate_points "$lines" 0.1 0.4 > "$points"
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
}

prepare 1000000
"$floor" prepare "$work/points-1000000.txt" "$work/rows-1000000"
# Rounds of one run of each program in turn, after a round to warm up: a shared machine whose
# speed drifts then weighs on all three alike, and each round gives its own ratios.
rounds=7
for round in $(seq 0 $rounds); do
    hyperfine --runs 1 --style none --export-csv "$work/round-$round.csv" \
        -n tarvelin-cli "$(cli_command "$work/points-1000000.txt") 2>/dev/null" \
        -n floor "$(floor_command "$work/rows-1000000") >/dev/null" \
        -n baseline "$(baseline_command "$work/points-1000000.txt")"
done
rm "$work/rows-1000000"
for round in $(seq 1 $rounds); do
    awk -F, '$1 != "command" { t[$1] = $2 }
             END { printf "%.3f %.3f %.3f %.4f %.4f\n", t["tarvelin-cli"], t["floor"], t["baseline"],
                   t["tarvelin-cli"] / t["floor"], t["tarvelin-cli"] / t["baseline"] }' \
        "$work/round-$round.csv"
done > "$work/rounds-1000000"
echo "1 000 000 lines, seconds per round: tarvelin-cli floor baseline, then the ratios"
cat "$work/rounds-1000000"

prepare 5000000
hyperfine --warmup 1 --runs 2 --export-csv "$work/times-5000000.csv" \
    -n tarvelin-cli "$(cli_command "$work/points-5000000.txt") 2>/dev/null"

rss_kib=$(peak_kib $(cli_command "$work/points-5000000.txt"))
store_check=$(sqlite3 "$work/GpsData.mdb" "PRAGMA integrity_check; SELECT count(*) FROM DemoTable;" | tr '\n' ' ')

# Median of column $1 of the rounds.
round_median() { sort -g -k "$1" "$work/rounds-1000000" | awk -v k="$1" '{ v[NR] = $k } END { print v[int((NR + 1) / 2)] }'; }
cli_1m=$(round_median 1)
floor_1m=$(round_median 2)
base_1m=$(round_median 3)
ratio=$(printf '%.2f' "$(round_median 4)")
staging=$(printf '%.2f' "$(round_median 5)")
cli_5m=$(median "$work/times-5000000.csv" tarvelin-cli)
growth=$(awk -v c5="$cli_5m" -v c1="$cli_1m" 'BEGIN { printf "%.2f", c5 / c1 }')
rss_mb=$(awk -v k="$rss_kib" 'BEGIN { printf "%.1f", k * 1024 / 1000000 }')

echo
printf '1 000 000 lines (medians of %d rounds): tarvelin-cli %.2f s, floor %.2f s, baseline %.2f s\n' \
    "$rounds" "$cli_1m" "$floor_1m" "$base_1m"
echo "  tarvelin-cli / floor: ${ratio}x (median of the rounds' ratios; target <= 1.2)"
echo "  tarvelin-cli / baseline: ${staging}x"
printf '5 000 000 lines: tarvelin-cli %.2f s: %sx its 1 000 000 time (target <= 5.5)\n' \
    "$cli_5m" "$growth"
echo "tarvelin-cli peak RSS at 5 000 000 lines: $rss_mb MB (target <= 200)"
echo "staging store afterwards: integrity, rows: $store_check; $(stat -c %s "$work/GpsData.mdb") bytes"

status=0
awk -v x="$ratio" 'BEGIN { exit !(x <= 1.2) }' || { echo "target missed: time against the floor" >&2; status=1; }
awk -v x="$growth" 'BEGIN { exit !(x <= 5.5) }' || { echo "target missed: growth to 5 000 000" >&2; status=1; }
awk -v x="$rss_mb" 'BEGIN { exit !(x <= 200) }' || { echo "target missed: peak memory" >&2; status=1; }
exit $status
