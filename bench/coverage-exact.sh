#!/bin/sh
# The fast map against --exact: `morrowen-cli coverage` of the same disc by rays and by each
# cell's own link, for each method, over runtime/'s tiles, and |fast - exact| over the cells
# with a loss in both: median, 99th percentile and largest, in dB; also the time of each run
# and the machine's load. Usage: bench/coverage-exact.sh [BUILD_DIR] [RADIUS_KM] [RESOLUTION]
# [TX] (defaults: build, 30 km, 30 arc-seconds, "52.6 N 1.9 W"). DEM=FOLDER adds
# `--dem FOLDER` to every run (e.g. the .hgt tiles coverage-hgt.sh keeps in $HGT_TILES, with
# TX "53.0 N 2.2 W"); TX_MAST=M sets --tx-mast (the benchmark disc's is 30). Needs
# gdal_translate and python3.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
radius=${2:-30}
resolution=${3:-30}
tx=${4:-52.6 N 1.9 W}
cli=$build/cli/morrowen-cli
dem=
if [ -n "${DEM:-}" ]; then
  dem=$(cd "$DEM" && pwd) # the runs go from runtime/
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
echo "load: $(uptime)"
echo "$radius km at $resolution\" round $tx, $(nproc) cores, terrain: ${dem:-the tiles in runtime/}"
for method in classic p452-18; do
  for mode in rays exact; do
    flag=
    [ "$mode" = exact ] && flag=--exact
    start=$(date +%s.%N)
    (cd "$here/runtime" && "$cli" coverage --tx "$tx" --radius "$radius" \
      --resolution "$resolution" --method "$method" $flag ${dem:+--dem "$dem"} \
      ${TX_MAST:+--tx-mast "$TX_MAST"} \
      --out "$out/$method-$mode.tif" >/dev/null)
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }' >"$out/$method-$mode.s"
    gdal_translate -q -of AAIGrid "$out/$method-$mode.tif" /vsistdout/ >"$out/$method-$mode.asc"
  done
  python3 - "$method" "$out/$method-rays.asc" "$out/$method-exact.asc" \
    "$(cat "$out/$method-rays.s")" "$(cat "$out/$method-exact.s")" <<'EOF'
import math, sys

def cells(path):
    # The values of an ASCII grid after its header lines, north row first.
    values = []
    with open(path) as text:
        for line in text:
            words = line.split()
            if words and words[0][0].isalpha() and words[0].lower() != "nan":
                continue  # ncols, nrows, xllcorner, ..., NODATA_value
            values.extend(float(w) for w in words)
    return values

method, fast_path, exact_path, fast_s, exact_s = sys.argv[1:]
fast, exact = cells(fast_path), cells(exact_path)
assert len(fast) == len(exact), "the two maps differ in size"
both = [abs(f - e) for f, e in zip(fast, exact) if not math.isnan(f) and not math.isnan(e)]
only = sum(1 for f, e in zip(fast, exact) if math.isnan(f) != math.isnan(e))
both.sort()
def rank(p):  # nearest rank
    return both[max(0, math.ceil(p / 100 * len(both)) - 1)]
print(f"{method}: {len(both)} cells in both ({only} in one only); |fast - exact| median "
      f"{rank(50):.2f} dB, 99th percentile {rank(99):.2f} dB, max {both[-1]:.2f} dB; "
      f"rays {float(fast_s):.2f} s, exact {float(exact_s):.2f} s")
EOF
done
