#!/usr/bin/env bash
# Times `tarvelin-cli merge` of two million-point lists (a list and a changed copy of it) and
# `tarvelin-cli diff` of the one against the other, against `tarvelin-cli earth` on the two
# million points they hold; measures their peak memory; shows their growth from 100 000 to
# 4 000 000 points; and runs GPSBabel's duplicate and position filters on the same list.
#   bench/camera_lists.sh [BINARY_DIR]     (default: build/bin)
#   POSITION_TIMEOUT=600 (seconds GPSBabel's position filter may take at a million points)
# Targets: merge and diff each at most 2 times the Earth time (medians of alternating rounds)
# and at most 200 MB; a time per point that does not grow faster than log n.
set -euo pipefail

. "$(dirname "$0")/common.sh"
bench_setup "${1:-}"

# A later release of a list: 2 % of the points gone, 5 % moved 2 m north, 3 % with another
# speed, 2 % new ones. Seeded, so every run measures the same files.
#   changed_copy < LIST > COPY
changed_copy() {
    awk -F, 'BEGIN { OFS = ","; srand(20240308) }
        NR == 1 { print; next }
        {
            r = rand()
            if (r < 0.02) next
            if (r < 0.07) $3 = sprintf("%.5f", $3 + 0.00002)
            else if (r < 0.10) $5 = $5 + 10
            print
            if (rand() < 0.02)
                printf "%d,%.5f,%.5f,%d,%d,%d,%d\n", 10000000 + NR, 97 + rand() * 25,
                       18 + rand() * 14, 1 + int(rand() * 9), 50, 1, int(rand() * 360)
        }'
}

# The list, its changed copy and both in one file (what the Earth job reads), for n points.
make_lists() {
    generate_points "$1" > "$work/old-$1.txt"
    changed_copy < "$work/old-$1.txt" > "$work/new-$1.txt"
    { cat "$work/old-$1.txt"; tail -n +2 "$work/new-$1.txt"; } > "$work/both-$1.txt"
}

# Median seconds of the named command in the last hyperfine export.
median_of() { awk -F, -v n="$1" '$1 == n { print $4 }' "$work/times.csv"; }

make_lists 1000000
old="$work/old-1000000.txt" new="$work/new-1000000.txt" both="$work/both-1000000.txt"
echo "lists: $(($(wc -l < "$old") - 1)) and $(($(wc -l < "$new") - 1)) points"
q_cli=$(printf %q "$cli") q_old=$(printf %q "$old") q_new=$(printf %q "$new")
q_both=$(printf %q "$both") q_work=$(printf %q "$work")
merge_command="$q_cli merge $q_old $q_new -o $q_work/merged.txt -q"
# diff exits 1 when the lists differ, as they do.
diff_command="$q_cli diff $q_old $q_new -q --output $q_work/changes.csv"
earth_command="$q_cli earth $q_both $q_work/earth.txt -q"

# A shared machine's load moves the times: rounds alternate the three, and the median of the
# rounds' ratios is taken.
rounds=7
for _ in $(seq "$rounds"); do
    hyperfine --warmup 1 --runs 3 -N -i --export-csv "$work/times.csv" \
        -n merge "$merge_command" -n diff "$diff_command" -n earth "$earth_command" > /dev/null 2>&1
    echo "$(median_of merge) $(median_of diff) $(median_of earth)"
done > "$work/rounds.txt"
read -r merge_ratio diff_ratio merge_s diff_s earth_s < <(gawk '
    { m[NR] = $1 / $3; d[NR] = $2 / $3; ms[NR] = $1; ds[NR] = $2; es[NR] = $3 }
    END {
        n = asort(m); asort(d); asort(ms); asort(ds); asort(es); h = int((n + 1) / 2)
        printf "%.2f %.2f %.3f %.3f %.3f\n", m[h], d[h], ms[h], ds[h], es[h]
    }' "$work/rounds.txt")

merge_kib=$(peak_kib "$cli" merge "$old" "$new" -o "$work/merged.txt" -q)
diff_kib=$(peak_kib "$cli" diff "$old" "$new" -q --output "$work/changes.csv" | tail -1)
"$cli" diff "$old" "$new" || true
"$cli" merge "$old" "$new" -o "$work/merged.txt" > /dev/null

mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
echo
echo "medians of $rounds alternating rounds: merge $merge_s s, diff $diff_s s," \
     "earth of the 2 M points $earth_s s"
echo "merge / earth: ${merge_ratio}x, diff / earth: ${diff_ratio}x (target <= 2)"
echo "peak RSS: merge $(mib "$merge_kib") MiB, diff $(mib "$diff_kib") MiB (target <= 200 MB)"

echo
echo "growth (points in both lists together; time per point in microseconds):"
for points in 100000 1000000 4000000; do
    half=$((points / 2))
    [ -f "$work/old-$half.txt" ] || make_lists "$half"
    hyperfine --warmup 1 --runs 3 -N -i --export-csv "$work/times.csv" \
        -n merge "$q_cli merge $work/old-$half.txt $work/new-$half.txt -o $q_work/merged.txt -q" \
        -n diff "$q_cli diff $work/old-$half.txt $work/new-$half.txt -q" > /dev/null 2>&1
    m=$(median_of merge) d=$(median_of diff)
    m_kib=$(peak_kib "$cli" merge "$work/old-$half.txt" "$work/new-$half.txt" -o "$work/merged.txt" -q)
    d_kib=$(peak_kib "$cli" diff "$work/old-$half.txt" "$work/new-$half.txt" -q | tail -1)
    awk -v p="$points" -v m="$m" -v d="$d" -v mk="$m_kib" -v dk="$d_kib" 'BEGIN {
        printf "  %8d: merge %.3f s (%.3f us/point, %.1f MiB), diff %.3f s (%.3f us/point, %.1f MiB)\n",
               p, m, m * 1e6 / p, mk / 1024, d, d * 1e6 / p, dk / 1024 }'
done

echo
if command -v gpsbabel > /dev/null; then
    # GPSBabel reads the same list as unicsv (its LON and LAT columns).
    hyperfine --runs 3 -N --export-csv "$work/times.csv" -n duplicate \
        "gpsbabel -i unicsv -f $q_old -x duplicate,location -o unicsv -F $q_work/gpsbabel.csv" \
        > /dev/null
    echo "gpsbabel duplicate,location on the 1 M-point list: $(median_of duplicate) s" \
         "(exact rounded positions only)"
    limit=${POSITION_TIMEOUT:-600}
    head -10001 "$old" > "$work/old-10k.txt"
    start=$(date +%s.%N)
    gpsbabel -i unicsv -f "$work/old-10k.txt" -x position,distance=30m -o unicsv \
        -F "$work/gpsbabel.csv"
    small=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.2f", e - s }')
    start=$(date +%s.%N)
    if timeout "$limit" gpsbabel -i unicsv -f "$old" -x position,distance=30m -o unicsv \
        -F "$work/gpsbabel.csv"; then
        echo "gpsbabel position,distance=30m on the 1 M-point list:" \
             "$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }') s"
    else
        echo "gpsbabel position,distance=30m on the 1 M-point list: not done in $limit s" \
             "(10 000 points: $small s; it compares every pair)"
    fi
else
    echo "gpsbabel not installed (scripts/install-deps --bench): no comparison"
fi

status=0
awk -v m="$merge_ratio" -v d="$diff_ratio" 'BEGIN { exit !(m <= 2 && d <= 2) }' ||
    { echo "time target missed" >&2; status=1; }
[ "$merge_kib" -le $((200 * 1000 * 1000 / 1024)) ] && [ "$diff_kib" -le $((200 * 1000 * 1000 / 1024)) ] ||
    { echo "memory target missed" >&2; status=1; }
exit $status
