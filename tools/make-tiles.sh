#!/usr/bin/env bash
# Remakes the regional terrain tiles of runtime/ (UKMAP and EUModified) from the ETOPO5
# 5-arc-minute relief, with the sea taken from the full-resolution GSHHG shoreline.
#   tools/make-tiles.sh           writes runtime/UKMAP.* and runtime/EUModified.*
#   tools/make-tiles.sh --check   makes them in a temporary folder and fails on any
#                                 difference from the files in runtime/
# Needs the Debian packages ferret-datasets, gmt, gmt-gshhg-full and libnetcdf-dev.
#   MORROWEN_TILES_BUILD_DIR  build folder of the converter (default: build-tiles/make-tiles)
#   ETOPO5                    the relief file (default: found with dpkg -L ferret-datasets)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
check=0
case "${1:-}" in
  "") ;;
  --check) check=1 ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

relief="${ETOPO5:-$(dpkg -L ferret-datasets 2>/dev/null | grep -i '/etopo5\.cdf$' | head -n 1 || true)}"
[[ -n "$relief" && -f "$relief" ]] || { echo "make-tiles: ETOPO5 relief not found (install ferret-datasets)" >&2; exit 1; }
command -v gmt > /dev/null || { echo "make-tiles: gmt not found (install gmt and gmt-gshhg-full)" >&2; exit 1; }

# The converter is configured on its own (tools/ only), so that the rest of the tree
# has no say in remaking the tiles; ninja rebuilds it when its sources change.
build="${MORROWEN_TILES_BUILD_DIR:-$repo/build-tiles/make-tiles}"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  mkdir -p "$build"
  cmake -S "$repo/tools" -B "$build" -G Ninja > "$build/configure.log" 2>&1 \
    || { cat "$build/configure.log" >&2; exit 1; }
fi
cmake --build "$build" --target etopo5-tile > "$build/build.log" 2>&1 \
  || { cat "$build/build.log" >&2; exit 1; }
converter="$build/etopo5-tile"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# make_tile NAME LATMIN LATMAX LONMIN LONMAX
# The mask has a node for every 5' relief node of the tile, bounds included (gridline
# registration): 0 for the ocean, 1 for land. Lakes, islands in lakes and ponds count
# as land, so they keep the relief's height rather than becoming no-data.
make_tile() {
  local name=$1 latMin=$2 latMax=$3 lonMin=$4 lonMax=$5
  (cd "$work" &&
    gmt grdlandmask -R"$lonMin/$lonMax/$latMin/$latMax" -I5m -Df -N0/1/1/1/1 -G"$name-mask.nc" &&
    gmt grd2xyz "$name-mask.nc" > "$name-mask.xyz")
  "$converter" "$relief" "$work/$name-mask.xyz" "$latMin" "$latMax" "$lonMin" "$lonMax" "$work/$name"
}

make_tile UKMAP 48 62 -12 6
make_tile EUModified 37.5 70 -20 20

files=(UKMAP.HDR UKMAP.DEM EUModified.HDR EUModified.DEM)
if ((check)); then
  status=0
  for f in "${files[@]}"; do
    if ! cmp -s "$work/$f" "$repo/runtime/$f"; then
      echo "make-tiles: runtime/$f differs from the remade tile" >&2
      status=1
    fi
  done
  ((status == 0)) && echo "make-tiles: runtime/ tiles match the remade ones"
  exit "$status"
fi
for f in "${files[@]}"; do
  cp "$work/$f" "$repo/runtime/$f"
done
echo "make-tiles: wrote ${files[*]} into runtime/"
