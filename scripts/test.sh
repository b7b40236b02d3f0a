#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
#   MORROWEN_PRESET      default, release or sanitize (default: default)
#   MORROWEN_CMAKE_ARGS  extra arguments for cmake's configure step
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
scripts/install-deps.sh
scripts/build.sh
# The real raster of the terrain-gdal tests (the test skips, saying so, without it).
scripts/fetch-testdata.sh \
  || echo "warning: test data not fetched: the real-raster terrain test will be skipped" >&2
ctest --preset "${MORROWEN_PRESET:-default}" -j"$MORROWEN_JOBS"
