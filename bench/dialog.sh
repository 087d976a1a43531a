#!/usr/bin/env bash
# Drives the real dialog offscreen (dialog_driver) on generated point lists: at 1 000 000 lines
# the Earth job and the packaging run through the dialog against the same job run by
# tarvelin-cli, and at 3 000 000 lines the longest time the dialog's window went unpainted
# during each job while it asked to be painted every 2 ms. Needs hyperfine.
#   bench/dialog.sh [BINARY_DIR]     (default: build/bin)
# Targets: a job in the dialog takes at most 1.2 times its time on the command line; no window
# left unpainted for more than 100 ms.
set -euo pipefail

. "$(dirname "$0")/common.sh"
bench_setup "${1:-}"
driver=$(bench_program dialog_driver)
bench_offscreen
rounds=5

# Median of the numbers on standard input.
median_of() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The job in the dialog and through outlets that do nothing, in alternating rounds: sets
# $dialog_s and $null_s (median seconds).
#   time_dialog JOB POINTS OUTPUT
time_dialog() {
    "$driver" time "$1" "$2" "$3" "$work/GpsData.mdb" "$rounds" > "$work/driver.txt"
    dialog_s=$(awk '{ print $2 }' "$work/driver.txt" | median_of)
    null_s=$(awk '{ print $5 }' "$work/driver.txt" | median_of)
}

# Median seconds of tarvelin-cli running the job.
#   cli_seconds JOB POINTS OUTPUT
cli_seconds() {
    local command="$cli $1 $2 $3"
    [ "$1" = package ] && command="$command --db $work/GpsData.mdb"
    hyperfine --warmup 1 --runs "$rounds" --style none --export-csv "$work/cli.csv" \
        -n cli "$command >/dev/null 2>&1" > /dev/null
    awk -F, '$1 == "cli" { printf "%.3f\n", $4 }' "$work/cli.csv"
}

status=0
generate_points 1000000 > "$work/points-1M.txt"
echo "point list: 1000000 lines, $(stat -c %s "$work/points-1M.txt") bytes; $rounds rounds"
for job in earth package; do
    output="$work/$job-out"
    [ "$job" = package ] && output="$work/dog.bin"
    time_dialog "$job" "$work/points-1M.txt" "$output"
    cli_s=$(cli_seconds "$job" "$work/points-1M.txt" "$output")
    ratio=$(awk -v d="$dialog_s" -v c="$cli_s" 'BEGIN { printf "%.2f", d / c }')
    echo "$job at 1000000 lines: dialog $dialog_s s, tarvelin-cli $cli_s s, ratio $ratio" \
         "(target <= 1.2); outlets that do nothing $null_s s"
    awk -v x="$ratio" 'BEGIN { exit !(x <= 1.2) }' || { echo "$job: ratio target missed" >&2; status=1; }
done

generate_points 3000000 > "$work/points-3M.txt"
rm "$work/points-1M.txt"
for job in earth package; do
    output="$work/$job-out"
    [ "$job" = package ] && output="$work/dog.bin"
    "$driver" gaps "$job" "$work/points-3M.txt" "$output" "$work/GpsData.mdb" > "$work/gaps.txt"
    gap_ms=$(awk '{ print $2; exit }' "$work/gaps.txt")
    echo "$job at 3000000 lines: longest unpainted $gap_ms ms (target <= 100)," \
         "ending at: $(cut -d' ' -f4- "$work/gaps.txt")"
    [ "$gap_ms" -le 100 ] || { echo "$job: unpainted-gap target missed" >&2; status=1; }
done
exit $status
