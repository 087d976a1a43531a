# Sourced by the benchmark scripts: the programs to measure, a scratch folder removed on exit,
# the generated point list they share and a side-by-side timing.
#   bench_setup [BINARY_DIR]   sets $cli (absolute) and $work; the default folder is build/bin
#                              beside this script, a folder named is taken from where the
#                              script was started.
#   bench_program NAME         the absolute path of another program of that folder
#   bench_offscreen            Qt's offscreen platform with a private runtime folder, and an
#                              empty store at $work/GpsData.mdb, for the programs that drive
#                              the dialog
#   peak_kib COMMAND [ARG...]  the peak resident memory of one run of COMMAND, in KiB
#   generate_points, generate_roads  seeded point lists (see each)

bench_setup() {
    bin_dir=${1:-$(dirname "${BASH_SOURCE[0]}")/../build/bin}
    cli=$(bench_program tarvelin-cli)
    work=$(mktemp -d "${TMPDIR:-/tmp}/tarvelin-bench-XXXXXX")
    trap 'rm -rf "$work"' EXIT
    export LC_ALL=C
}

bench_program() {
    local program="$bin_dir/$1"
    [ -x "$program" ] || { echo "no executable $program; build first or name the binary folder" >&2; exit 2; }
    realpath "$program"
}

# Seeded, so every run measures the same file: points across southern China, the modes the
# devices use (by default 10 % all-round, 20 % two-way, the rest one-way), headings in whole
# degrees.
#   generate_points LINES [ALL_ROUND_SHARE TWO_WAY_SHARE] > FILE
generate_points() {
    awk -v lines="$1" -v all_round="${2:-0.1}" -v two_way="${3:-0.2}" 'BEGIN {
        srand(20240307)
        print "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE"
        for (i = 1; i <= lines; i++) {
            r = rand()
            mode = r < all_round ? 0 : (r < all_round + two_way ? 2 : 1)
            printf "%d,%.5f,%.5f,%d,%d,%d,%d\n", i, 97 + rand() * 25, 18 + rand() * 14,
                   1 + int(rand() * 9), 10 * (3 + int(rand() * 10)), mode, int(rand() * 360)
        }
    }'
}

# Seeded, so every run measures the same file: roads of 500 points each, wandering across
# southern China in steps of about a hundred metres, as devices' point lists follow roads; with
# SPREAD_SHARE (default 0) that share of the points instead lies anywhere in the world, as real
# lists spread (three in four of those not in 24 bits).
#   generate_roads LINES [SPREAD_SHARE] > FILE
generate_roads() {
    awk -v lines="$1" -v spread="${2:-0}" 'BEGIN {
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
            x = lon; y = lat
            if (spread > 0 && rand() < spread) {
                x = -180 + rand() * 360; y = -90 + rand() * 180
            }
            printf "%d,%.5f,%.5f,%d,%d,%d,%d\n", i, x, y, type, 10 * (3 + int(rand() * 10)),
                   mode, int(rand() * 360)
        }
    }'
}

# Times two commands side by side with hyperfine (ten runs each, after a warm-up) and sets
# $mean_a, $mean_b (wall-clock seconds) and $cpu_a, $cpu_b (user + system seconds).
#   time_pair NAME_A COMMAND_A NAME_B COMMAND_B
time_pair() {
    hyperfine --warmup 1 --runs 10 --export-csv "$work/times.csv" -n "$1" "$2" -n "$3" "$4"
    # Columns: command,mean,stddev,median,user,system,min,max (seconds).
    read -r mean_a mean_b cpu_a cpu_b < <(awk -F, -v a="$1" -v b="$3" '
        $1 == a { m1 = $2; c1 = $5 + $6 } $1 == b { m2 = $2; c2 = $5 + $6 }
        END { print m1, m2, c1, c2 }' "$work/times.csv")
}

bench_offscreen() {
    export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
    "$cli" init-db "$work/GpsData.mdb"
}

peak_kib() {
    /usr/bin/time -o "$work/peak.txt" -f %M "$@" >/dev/null 2>&1
    cat "$work/peak.txt"
}
