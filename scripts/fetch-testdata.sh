#!/usr/bin/env bash
# Fetches the real raster of the terrain-gdal tests: ex/elev.tif (30-second elevation of
# Luxembourg) from the Debian package r-cran-terra, unpacked (not installed) into
# DIR/r-cran-terra, shared by every build folder. The test skips, saying so, when it is
# missing.
#   scripts/fetch-testdata.sh [DIR]     DIR: the test-data folder (default: build-testdata,
#                                       which the build's MORROWEN_TESTDATA_DIR names too)
set -euo pipefail
cd "$(dirname "$0")/.."
data="${1:-build-testdata}"
cache="$data/r-cran-terra"
elev="$cache/usr/lib/R/site-library/terra/ex/elev.tif"
if [[ -f "$elev" ]]; then
  echo "fetch-testdata: $elev is present"
  exit 0
fi
mkdir -p "$data"
work="$(mktemp -d "$data/download.XXXXXX")"
trap 'rm -rf "$work"' EXIT
download() { (cd "$work" && apt-get download -qq r-cran-terra); }
if ! download; then
  # The package lists may not be there yet on a fresh machine.
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get update -qq
  download
fi
debs=("$work"/r-cran-terra_*.deb)
[[ -f "${debs[0]}" ]] || { echo "fetch-testdata: no r-cran-terra package was downloaded" >&2; exit 1; }
rm -rf "$cache"
mkdir -p "$cache"
dpkg-deb -x "${debs[0]}" "$cache"
[[ -f "$elev" ]] || { echo "fetch-testdata: ${debs[0]} holds no ex/elev.tif" >&2; exit 1; }
echo "fetch-testdata: unpacked $elev"
