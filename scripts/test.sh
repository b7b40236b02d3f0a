#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
#   MORROWEN_PRESET      default, release or sanitize (default: default)
#   MORROWEN_CMAKE_ARGS  extra arguments for cmake's configure step
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
scripts/install-deps.sh
scripts/build.sh
ctest --preset "${MORROWEN_PRESET:-default}" -j"$MORROWEN_JOBS"
