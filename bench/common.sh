# Sourced by the benchmark scripts: the tool to measure, a scratch folder removed on exit, and
# the generated point list they share.
#   bench_setup [BINARY_DIR]   sets $cli (absolute) and $work; the default folder is build/bin
#                              beside this script, a folder named is taken from where the
#                              script was started.

bench_setup() {
    local bin_dir=${1:-$(dirname "${BASH_SOURCE[0]}")/../build/bin}
    cli="$bin_dir/tarvelin-cli"
    [ -x "$cli" ] || { echo "no executable $cli; build first or name the binary folder" >&2; exit 2; }
    cli=$(realpath "$cli")
    work=$(mktemp -d "${TMPDIR:-/tmp}/tarvelin-bench-XXXXXX")
    trap 'rm -rf "$work"' EXIT
    export LC_ALL=C
}

# Seeded, so every run measures the same file: points across southern China, the modes the
# devices use (mostly one-way, some two-way and all-round), headings in whole degrees.
#   generate_points LINES > FILE
generate_points() {
    awk -v lines="$1" 'BEGIN {
        srand(20240307)
        print "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE"
        for (i = 1; i <= lines; i++) {
            r = rand()
            mode = r < 0.7 ? 1 : (r < 0.9 ? 2 : 0)
            printf "%d,%.5f,%.5f,%d,%d,%d,%d\n", i, 97 + rand() * 25, 18 + rand() * 14,
                   1 + int(rand() * 9), 10 * (3 + int(rand() * 10)), mode, int(rand() * 360)
        }
    }'
}
