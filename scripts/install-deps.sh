#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages of scripts/deps.txt that are missing;
# with --dev, those of scripts/deps-dev.txt as well (the maintainers' tools).
# A name counts as present when an installed package is called so or provides it (on
# Debian 13 some -dev names are only provided by another package).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
lists=("$here/deps.txt")
for arg in "$@"; do
  case "$arg" in
    --dev) lists+=("$here/deps-dev.txt") ;;
    *) echo "install-deps.sh: unknown argument '$arg' (only --dev)" >&2; exit 2 ;;
  esac
done

declare -A present=()
while read -r name provides; do
  present[$name]=1
  # Provides: "a (= 1), b" -> a b
  for p in $(sed -e 's/([^)]*)//g' -e 's/,/ /g' <<< "$provides"); do
    present[${p%%:*}]=1
  done
done < <(dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Provides}\n' 2>/dev/null \
  | awk '$1 == "ii" { $1 = ""; print }')

missing=()
for list in "${lists[@]}"; do
  while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    [[ -n "${present[$pkg]:-}" ]] || missing+=("$pkg")
  done < "$list"
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" < /dev/null
fi
