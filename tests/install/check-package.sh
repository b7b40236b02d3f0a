#!/usr/bin/env bash
# `cpack -G DEB` of a built tree, checked with dpkg-deb: the package's name, version,
# maintainer, section and summary, no homepage, run-time dependencies found by
# dpkg-shlibdeps that this machine's package archive knows, exactly the files of the
# installed layout under /usr, owned by root with the right modes, and programs without a
# run path. Skipped (77) without dpkg-deb, dpkg-shlibdeps (dpkg-dev) or file.
# Usage: check-package.sh CPACK BUILD_DIR VERSION GUI DESIGNERDIR (as check-install.sh)
set -euo pipefail
cpack=$1 build=$2 version=$3 gui=$4 designer=$5 gdal_libdir=${6:-}
# shellcheck source=tests/install/layout.sh
. "$(dirname "$0")/layout.sh"

for tool in dpkg-deb dpkg-shlibdeps file; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed (scripts/deps-dev.txt): skipped"
        exit 77
    fi
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

if ! "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1; then
    cat "$tmp/cpack.log"
    echo "FAILED: cpack -G DEB"
    exit 1
fi
shopt -s nullglob
debs=("$tmp"/out/morrowen_"$version"_*.deb)
if [ "${#debs[@]}" != 1 ]; then
    ls -l "$tmp/out"
    echo "FAILED: cpack made not one morrowen_${version}_*.deb"
    exit 1
fi
deb=${debs[0]}
dpkg-deb -I "$deb"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = morrowen ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = science ] || fail "Section is '$(field Section)'"
maintainer_form='^[^<>]+ <[^<>@]+@[^<>]+>$'
[[ "$(field Maintainer)" =~ $maintainer_form ]] || fail "Maintainer '$(field Maintainer)' is not 'name <address>'"
[ -z "$(field Homepage)" ] || fail "the package names a homepage: $(field Homepage)"
summary=$(field Description | head -1)
[ "$summary" = "basic transmission loss of point-to-point microwave links" ] ||
    fail "the summary is '$summary'"
if field Description | tail -n +2 | grep -v '^ ' | grep -q .; then
    fail "a line of the long description does not start with a space"
fi
if field Description | awk 'length > 80' | grep -q .; then
    fail "a line of the description is longer than 80 characters"
fi

# The dependencies: the libraries that the programs link, each a package of the archive.
depends=$(field Depends)
names=$(echo "$depends" | tr ',' '\n' | sed 's/(.*//; s/|.*//; s/ //g' | grep .)
wanted=(libc6 libstdc++6)
if [ "$gui" = ON ]; then
    wanted+=(libqt6core6 libqt6gui6 libqt6widgets6 libqt6charts6)
fi
for package in "${wanted[@]}"; do
    # On Debian 13 the Qt libraries' packages carry a t64 suffix.
    echo "$names" | grep -Fqx -e "$package" -e "${package}t64" || fail "Depends lacks $package: $depends"
done
if command -v apt-cache >/dev/null; then
    for package in $names; do
        apt-cache show "$package" >/dev/null 2>&1 || fail "the dependency $package is no package of the archive"
    done
fi

# The files: the layout under /usr, root's, the programs 0755, the rest (the plugin too, as
# Debian wants of a shared library) 0644.
expected_files "$gui" "$designer" "$gdal_libdir" | sed 's|^|./usr/|' >"$tmp/expected"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $1, $2, $6}' >"$tmp/listing"
awk '{print $3}' "$tmp/listing" | LC_ALL=C sort >"$tmp/packaged"
if ! diff -u "$tmp/expected" "$tmp/packaged"; then
    fail "the package's files are not the layout's (- missing, + extra)"
fi
while read -r mode owner path; do
    case "$path" in
    ./usr/bin/*) want=-rwxr-xr-x ;;
    *) want=-rw-r--r-- ;;
    esac
    [ "$mode" = "$want" ] || fail "$path has mode $mode, not $want"
    [ "$owner" = root/root ] || fail "$path belongs to $owner"
done <"$tmp/listing"

dpkg-deb -x "$deb" "$tmp/root"
for binary in "$tmp"/root/usr/bin/*; do
    if command -v readelf >/dev/null && readelf -d "$binary" | grep -E 'RPATH|RUNPATH'; then
        fail "${binary##*/} keeps a run path"
    fi
done

if [ "$failures" != 0 ]; then
    echo "$failures check(s) of the package failed"
    exit 1
fi
echo "${deb##*/}: all checks passed"
