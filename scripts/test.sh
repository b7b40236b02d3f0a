#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build="${MORROWEN_BUILD_DIR:-build}"
# The real raster of the terrain-gdal tests (the test skips, saying so, without it).
scripts/fetch-testdata.sh "$build" \
  || echo "warning: test data not fetched: the real-raster terrain test will be skipped" >&2
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300
