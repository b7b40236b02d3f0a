#!/usr/bin/env bash
# The desktop file passes desktop-file-validate (package desktop-file-utils) without an
# error, a warning or a hint. Skipped (77) without it.
# Usage: check-desktop.sh FILE
set -euo pipefail
if ! command -v desktop-file-validate >/dev/null; then
    echo "desktop-file-validate is not installed: skipped"
    exit 77
fi
if ! messages=$(desktop-file-validate "$1" 2>&1) || [ -n "$messages" ]; then
    printf '%s\n' "$messages"
    echo "FAILED: desktop-file-validate $1"
    exit 1
fi
echo "$1: valid"
