#!/usr/bin/env bash
# Fetches the real raster of the terrain-gdal tests: ex/elev.tif (30-second elevation of
# Luxembourg) from the Debian package r-cran-terra, unpacked (not installed) into
# BUILD/testdata/r-cran-terra. The test skips, saying so, when it is missing.
#   scripts/fetch-testdata.sh [BUILD]     BUILD: the build folder (default: $MORROWEN_BUILD_DIR
#                                         or build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-${MORROWEN_BUILD_DIR:-build}}"
cache="$build/testdata/r-cran-terra"
elev="$cache/usr/lib/R/site-library/terra/ex/elev.tif"
if [[ -f "$elev" ]]; then
  echo "fetch-testdata: $elev is present"
  exit 0
fi
mkdir -p "$build/testdata"
work="$(mktemp -d "$build/testdata/download.XXXXXX")"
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
