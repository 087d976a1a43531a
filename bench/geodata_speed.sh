#!/usr/bin/env bash
# Times `tarvelin-cli export` and `import` through each GIS format against the tools users would
# pick instead: GDAL's ogr2ogr on the same conversion (the list read as a CSV; an import is the
# format converted to CSV) and GPSBabel where it does the format. The tools take turns within
# each round; the table gives medians of wall-clock time and of peak resident memory.
#   bench/geodata_speed.sh [BINARY_DIR]     (default: build/bin)
# Environment: POINTS (default 1000000), ROUNDS (default 5), JOBS (default all: a list of
# export-FORMAT / import-FORMAT names, FORMAT one of geojson gpkg csv kml gpx shp fgb).
# Needs a release build, GNU time and gawk; ogr2ogr (gdal-bin) and gpsbabel are optional
# (scripts/install-deps --bench): a column stays empty without them. Each run's line (job,
# tool, seconds, KiB) goes to standard error as it ends.
# Targets: each job at most half of ogr2ogr's time, below GPSBabel's, and at most 200 MB.
set -euo pipefail

. "$(dirname "$0")/common.sh"
bench_setup "${1:-}"
points=${POINTS:-1000000}
rounds=${ROUNDS:-5}
formats=(geojson gpkg csv kml gpx shp fgb)
jobs=${JOBS:-$(for f in "${formats[@]}"; do printf 'export-%s import-%s ' "$f" "$f"; done)}

have() { command -v "$1" > /dev/null; }
ogr=$(have ogr2ogr && command -v ogr2ogr || true)
babel=$(have gpsbabel && command -v gpsbabel || true)

generate_points "$points" > "$work/points.txt"
# The same list as ogr2ogr and GPSBabel read it: a CSV named by its coordinate columns.
cp "$work/points.txt" "$work/points.csv"
echo "point list: $points points, $(stat -c %s "$work/points.txt") bytes; $rounds rounds"

driver() {
    case $1 in
        geojson) echo GeoJSON ;; gpkg) echo GPKG ;; csv) echo CSV ;; kml) echo KML ;;
        gpx) echo GPX ;; shp) echo "ESRI Shapefile" ;; fgb) echo FlatGeobuf ;;
    esac
}
# The writer options the tool itself gives each driver, so that ogr2ogr does the same conversion.
writer_options() {
    case $1 in
        geojson) echo -lco SIGNIFICANT_FIGURES=17 ;; csv) echo -lco GEOMETRY=AS_XY ;;
        gpx) echo -dsco GPX_USE_EXTENSIONS=YES ;; shp) echo -lco ENCODING=UTF-8 ;;
        fgb) echo -lco SPATIAL_INDEX=NO ;;
    esac
}
babel_format() { case $1 in kml | gpx) echo "$1" ;; esac; }
# What GPSBabel writes for an export: the format, or for CSV its CSV with a header row.
babel_output() { case $1 in csv) echo unicsv ;; *) babel_format "$1" ;; esac; }

run_quiet() { "$@" > /dev/null 2> "$work/err" || { cat "$work/err" >&2; exit 1; }; }

# The sources the imports read: the tool's own export of the list.
for job in $jobs; do
    fmt=${job#import-}
    [ "$job" = "import-$fmt" ] && [ ! -e "$work/source.$fmt" ] &&
        run_quiet "$cli" export "$work/points.txt" "$work/source.$fmt"
done

# The command line of TOOL for JOB, writing into the folder OUT; empty when TOOL lacks it.
command_for() {
    local tool=$1 job=$2 out=$3 fmt=${2#*-}
    local src_csv=(-oo X_POSSIBLE_NAMES=LON -oo Y_POSSIBLE_NAMES=LAT -a_srs EPSG:4326)
    case $tool:$job in
        tarvelin:export-*) printf '%q ' "$cli" export "$work/points.txt" "$out/out.$fmt" ;;
        tarvelin:import-*) printf '%q ' "$cli" import "$work/source.$fmt" "$out/out.txt" ;;
        ogr2ogr:export-*)
            [ -n "$ogr" ] && printf '%q ' "$ogr" -f "$(driver "$fmt")" "$out/out.$fmt" \
                "$work/points.csv" "${src_csv[@]}" $(writer_options "$fmt") ;;
        ogr2ogr:import-*)
            [ -n "$ogr" ] && printf '%q ' "$ogr" -f CSV "$out/out.csv" "$work/source.$fmt" \
                -lco GEOMETRY=AS_XY $([ "$fmt" = gpx ] && echo waypoints) ;;
        gpsbabel:export-*)
            [ -n "$babel" ] && [ -n "$(babel_output "$fmt")" ] &&
                printf '%q ' "$babel" -i unicsv -f "$work/points.csv" -o "$(babel_output "$fmt")" \
                    -F "$out/out.$fmt" ;;
        gpsbabel:import-*)
            [ -n "$babel" ] && [ -n "$(babel_format "$fmt")" ] &&
                printf '%q ' "$babel" -i "$fmt" -f "$work/source.$fmt" -o unicsv -F "$out/out.csv" ;;
    esac
    return 0
}

tools=(tarvelin ogr2ogr gpsbabel)
# One line per run: job tool seconds kib.
: > "$work/runs.txt"
for ((round = 1; round <= rounds; round++)); do
    for job in $jobs; do
        for tool in "${tools[@]}"; do
            out="$work/out-$tool"
            cmd=$(command_for "$tool" "$job" "$out")
            [ -n "$cmd" ] || continue
            rm -rf "$out" && mkdir "$out"
            if ! /usr/bin/time -o "$work/time.txt" -f '%e %M' bash -c "$cmd" > /dev/null 2> "$work/err"; then
                echo "$tool $job failed:" >&2
                cat "$work/err" >&2
                exit 1
            fi
            echo "$job $tool $(tail -n 1 "$work/time.txt")" | tee -a "$work/runs.txt" >&2
        done
    done
    echo "round $round of $rounds done" >&2
done

echo
awk -v jobs="$jobs" '
    { key = $1 " " $2; n[key]++; t[key, n[key]] = $3; m[key, n[key]] = $4 }
    function median(a, key,    i, j, c, v, tmp) {
        c = n[key]
        for (i = 1; i <= c; i++) v[i] = a[key, i]
        for (i = 2; i <= c; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) {
            tmp = v[j]; v[j] = v[j - 1]; v[j - 1] = tmp
        }
        return c % 2 ? v[(c + 1) / 2] : (v[c / 2] + v[c / 2 + 1]) / 2
    }
    function cell(tool, job,    key) {
        key = job " " tool
        if (!(key in n)) return sprintf("%-16s", "-")
        return sprintf("%7.2f s %5.0f MB", median(t, key), median(m, key) / 1024)
    }
    function ratio(tool, job,    key, own) {
        key = job " " tool
        if (!(key in n)) return sprintf("%6s", "-")
        own = median(t, job " tarvelin")
        return sprintf("%5.2fx", own / median(t, key))
    }
    BEGIN { missed = 0 }
    END {
        printf "%-15s %-16s  %-16s  %-16s  %-6s  %-6s  %s\n", "job", "tarvelin",
               "ogr2ogr", "gpsbabel", "/ogr", "/babel", "targets"
        count = split(jobs, list, " ")
        for (i = 1; i <= count; i++) {
            job = list[i]
            own = median(t, job " tarvelin")
            note = ""
            if ((job " ogr2ogr") in n && own > 0.5 * median(t, job " ogr2ogr")) note = note " >half-ogr"
            if ((job " gpsbabel") in n && own >= median(t, job " gpsbabel")) note = note " >=babel"
            if (median(m, job " tarvelin") > 200 * 1024) note = note " >200MB"
            if (note != "") missed = 1
            printf "%-15s %s  %s  %s  %s  %s  %s\n", job, cell("tarvelin", job),
                   cell("ogr2ogr", job), cell("gpsbabel", job), ratio("ogr2ogr", job),
                   ratio("gpsbabel", job), note == "" ? "met" : "missed:" note
        }
        exit missed
    }' "$work/runs.txt"
