#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the default
# example with the real terrain tiles of runtime/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
cd runtime
if [[ -x ../build/app/morrowen ]]; then
  exec ../build/app/morrowen "$@"
fi
exec ../build/cli/morrowen-cli link --tx "53.0 N 2.2 W" --rx "51.5N 1.2 W" "$@"
