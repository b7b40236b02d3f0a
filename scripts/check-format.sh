#!/usr/bin/env bash
# Fails when a C++ file of the project does not follow .clang-format. The check is pinned
# to clang-format 14 (Debian 12's): other major versions lay out a few constructs
# differently, so with them the check says so and passes without judging.
set -euo pipefail
cd "$(dirname "$0")/.."
version="$(clang-format --version | grep -o 'version [0-9]*' | grep -o '[0-9]*$' || true)"
if [[ "$version" != "14" ]]; then
  echo "check-format.sh: clang-format ${version:-?} is not 14, the version the check is pinned to; not checked"
  exit 0
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
((${#files[@]})) || exit 0
clang-format --dry-run --Werror "${files[@]}"
echo "clang-format: ${#files[@]} files follow .clang-format"
