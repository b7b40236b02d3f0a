#!/bin/sh
# The coverage over a 3" elevation model: writes the eight 3" SRTM .hgt tiles N52, N53 by
# W004 to W001 (the 100 km disc round 53.0 N 2.2 W reaches 52.1 to 53.9 N, 3.7 to 0.7 W) from
# the program's own regional tiles (bench_tiles_to_hgt: the tiles' interpolated heights at the
# WGS 84 nodes, an ASCII grid turned into .hgt by gdal_translate; nothing is downloaded), then
# times
#   morrowen-cli coverage --tx "53.0 N 2.2 W" --radius 100 --resolution 3 --tx-mast 30
#       --percent 50 --method METHOD --dem TILES --threads N --out ...
# for the classic method and P.452-18 at each thread count, RUNS times each (default 5), and
# prints the median wall seconds, the efficiency 1-thread time / (N x time) (when 1 is among
# the counts) and the largest peak resident set of the runs (/usr/bin/time %M). Run from
# runtime/ (the regional tiles serve where the model has no data), with the Release build:
#   cd runtime && ../bench/coverage-hgt.sh [CLI] [THREADS...]
# CLI defaults to ../build-release/cli/morrowen-cli, THREADS to 1 2 4 8 12 and the core
# count (those not above it). The tiles are kept in $HGT_TILES when it is set (and reused
# when they are there). RADIUS (km, default 100), RESOLUTION (arc-seconds, default 3) and
# METHODS (default "classic p452-18") change the run; TILER names bench_tiles_to_hgt
# (default: the CLI's build folder's bench/bench_tiles_to_hgt).
set -eu
cli=${1:-../build-release/cli/morrowen-cli}
[ $# -gt 0 ] && shift
cores=$(nproc)
if [ $# -gt 0 ]; then
    threads=$*
else
    threads=$(for t in 1 2 4 8 12 "$cores"; do [ "$t" -le "$cores" ] && echo "$t"; done | sort -nu)
fi
runs=${RUNS:-5}
radius=${RADIUS:-100}
resolution=${RESOLUTION:-3}
methods=${METHODS:-classic p452-18}
tiler=${TILER:-$(dirname "$cli")/../bench/bench_tiles_to_hgt}
[ -f UKMAP.HDR ] || { echo "coverage-hgt.sh: run from runtime/ (no UKMAP.HDR here)" >&2; exit 2; }
[ -x "$tiler" ] || { echo "coverage-hgt.sh: no $tiler (build the bench folder, or set TILER)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tiles=${HGT_TILES:-$work/tiles}
mkdir -p "$tiles"
tiles=$(cd "$tiles" && pwd)

# The tiles, each written in the work folder under its own name (gdal_translate's SRTMHGT
# driver takes the cell from it) and then moved into place, so no half-written tile is left.
for lat in 52 53; do
    for lon in 4 3 2 1; do
        name=$(printf "N%02dW%03d.hgt" "$lat" "$lon")
        [ -s "$tiles/$name" ] && continue
        "$tiler" "$lat" "-$lon" "$work/tile.asc" .
        gdal_translate -q -of SRTMHGT -ot Int16 -a_srs EPSG:4326 "$work/tile.asc" "$work/$name"
        mv "$work/$name" "$tiles/$name"
        rm -f "$work/tile.asc" "$work"/*.aux.xml
    done
done

median() { sort -n | awk '{ v[NR] = $1 } END { m = int((NR + 1) / 2); printf "%.3f", NR % 2 ? v[m] : (v[m] + v[m + 1]) / 2 }'; }
# One coverage run on "$2" threads with method "$1": appends its wall seconds to
# $work/seconds and its peak resident set (KiB) to $work/rss; stops the script when it fails.
run() {
    start=$(date +%s%N)
    if ! /usr/bin/time -f %M -o "$work/time" "$cli" coverage --tx "53.0 N 2.2 W" \
        --radius "$radius" --resolution "$resolution" --tx-mast 30 --percent 50 \
        --method "$1" --dem "$tiles" --threads "$2" --out "$work/c.tif" \
        > "$work/summary" 2> "$work/errors"; then
        echo "coverage-hgt.sh: coverage --method $1 --threads $2 failed:" >&2
        cat "$work/errors" >&2
        exit 1
    fi
    end=$(date +%s%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", (b - a) / 1e9 }' >> "$work/seconds"
    tail -n 1 "$work/time" >> "$work/rss"
}

echo "load: $(uptime)"
printf "coverage over %s: %s km at %s\" round 53.0 N 2.2 W, medians of %s runs, %s cores\n" \
    "$tiles" "$radius" "$resolution" "$runs" "$cores"
# 1 first when it is asked for: the other counts' efficiency is against it.
order=$(for t in $threads; do echo "$t"; done | awk '$1 == 1 { print; next } { rest = rest " " $1 } END { print rest }')
for method in $methods; do
    one=
    printf "%-8s  %7s  %9s  %10s  %13s\n" method threads seconds efficiency "peak RSS MiB"
    for t in $order; do
        rm -f "$work/seconds" "$work/rss"
        for r in $(seq "$runs"); do
            run "$method" "$t"
        done
        time=$(median < "$work/seconds")
        rss=$(sort -n "$work/rss" | tail -n 1)
        [ "$t" -eq 1 ] && one=$time
        awk -v m="$method" -v t="$t" -v time="$time" -v one="$one" -v rss="$rss" 'BEGIN {
            eff = one == "" ? "-" : sprintf("%.2f", one / (t * time))
            printf "%-8s  %7s  %9.3f  %10s  %13.1f\n", m, t, time, eff, rss / 1024 }'
    done
    # What the last run said of itself (cells, losses, the terrain that served).
    sed 's/^/    /' "$work/summary"
done
echo "load: $(uptime)"
