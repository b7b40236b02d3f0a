#!/usr/bin/env bash
# Configures and builds the project.
#   MORROWEN_BUILD_DIR   build folder (default: build)
#   MORROWEN_CMAKE_ARGS  extra arguments for cmake's configure step
set -euo pipefail
cd "$(dirname "$0")/.."
build="${MORROWEN_BUILD_DIR:-build}"
# shellcheck disable=SC2086
cmake -S . -B "$build" -G Ninja ${MORROWEN_CMAKE_ARGS:-} > "$build.configure.log" 2>&1 \
  || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j"$(nproc)"
