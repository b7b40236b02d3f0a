#!/usr/bin/env bash
# Installs what is missing, builds the desktop program and starts it on the default example
# with the real terrain tiles of runtime/. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
scripts/install-deps.sh
scripts/build.sh morrowen
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "run.sh: the program is built (build/app/morrowen) but there is no display to open" \
    "its window on (DISPLAY is not set); run it from a desktop session, or use" \
    "build/cli/morrowen-cli" >&2
  exit 1
fi
cd runtime
exec ../build/app/morrowen "$@"
