#!/usr/bin/env bash
# Configures and builds the project with one of the presets of CMakePresets.json.
#   MORROWEN_PRESET      default (build/), release, sanitize or fuzz (default: default)
#   MORROWEN_CMAKE_ARGS  extra arguments for cmake's configure step
#   arguments            the targets to build (default: all of the preset)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
preset="${MORROWEN_PRESET:-default}"
log="build-$preset.configure.log"
# shellcheck disable=SC2086
cmake --preset "$preset" ${MORROWEN_CMAKE_ARGS:-} > "$log" 2>&1 \
  || { cat "$log"; echo "build.sh: configuring failed (log: $log)" >&2; exit 1; }
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build --preset "$preset" -j"$MORROWEN_JOBS" "${targets[@]}"
