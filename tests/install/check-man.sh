#!/usr/bin/env bash
# The manual pages as the build tree holds them: groff formats each without a single
# warning (-ww), CMake has filled in every @VARIABLE@, and morrowen-cli(1) has a section for
# every subcommand, naming every option that the program's own --help lists for it, so that
# the page cannot fall behind the program. Skipped (77) without groff.
# Usage: check-man.sh CLI CLI_PAGE [OTHER_PAGE...]
set -euo pipefail
cli=$1
cli_page=$2
shift
if ! command -v groff >/dev/null; then
    echo "groff is not installed: skipped"
    exit 77
fi
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

for page in "$@"; do
    if ! warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1 >/dev/null); then
        fail "groff cannot format $page"
    fi
    if [ -n "$warnings" ]; then
        printf '%s\n' "$warnings"
        fail "groff warns about $page"
    fi
    if grep -n '@[A-Za-z_]*@' "$page"; then
        fail "$page keeps a variable that CMake did not fill in"
    fi
done

# An option as the page writes it: every '-' escaped.
roff() { printf '%s' "$1" | sed 's/-/\\-/g'; }
options() { grep -o -- '--[a-z][a-z0-9-]*' | sort -u; }
subcommands=$("$cli" --help | sed -n '/^Subcommands:/,$p' | awk 'NR > 1 && NF {print $1}')
[ -n "$subcommands" ] || fail "morrowen-cli --help lists no subcommand"
for option in $("$cli" --help | options); do
    grep -qF -- "$(roff "$option")" "$cli_page" || fail "$cli_page does not name $option"
done
for command in $subcommands; do
    grep -q "^\.SS \"$command " "$cli_page" || fail "$cli_page has no section for '$command'"
    # Each option within the subcommand's own section (--help, common to all, has its own).
    for option in $("$cli" "$command" --help | options | grep -vx -- --help); do
        section=$(awk -v head=".SS \"$command " \
            'index($0, head) == 1 {on = 1; next} /^\.S[SH] / {on = 0} on' "$cli_page")
        grep -qF -- "$(roff "$option")" <<<"$section" ||
            fail "$cli_page: the section of '$command' does not name $option"
    done
done

if [ "$failures" != 0 ]; then
    echo "$failures check(s) of the manual pages failed"
    exit 1
fi
echo "manual pages checked: $*"
