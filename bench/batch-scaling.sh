#!/bin/sh
# The batch's scaling: a batch of N links (default 2000, bench/batch-links.sh) at 1 thread
# and at each thread count given (default 2, 4, 8 and every core), with the efficiency
# 1-thread time / (threads x time), from hyperfine's means. Run from runtime/ (the regional
# tiles), with the Release build:
#   cd runtime && ../bench/batch-scaling.sh [CLI] [N] [THREADS...]
# Beside each count, the machine's own figure for it: the same links split into as many
# one-thread processes running at once (no shared store, no pipeline), against one process
# that runs them all.
set -eu
cli=${1:-../build-release/cli/morrowen-cli}
n=${2:-2000}
[ $# -gt 2 ] && shift 2 || set --
threads=${*:-"2 4 8 $(nproc)"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
here=$(dirname "$0")
"$here/batch-links.sh" "$n" > "$work/links.csv"

mean() { # the mean of a hyperfine run of "$2" with shell "$1" (none: -N), in ms
    if [ "$1" = none ]; then shell=-N; else shell="--shell=$1"; fi
    hyperfine "$shell" -w 3 -r "${RUNS:-20}" --export-json "$work/h.json" "$2" > /dev/null 2>&1
    sed -n 's/.*"mean": *\([0-9.e+-]*\).*/\1/p' "$work/h.json" | head -1 |
        awk '{ printf "%.1f", $1 * 1000 }'
}
one=$(mean none "$cli batch $work/links.csv --threads 1")
printf "threads  time ms  efficiency  independent processes: time ms  efficiency\n"
printf "%7s  %7s  %10s\n" 1 "$one" 1
for t in $threads; do
    time=$(mean none "$cli batch $work/links.csv --threads $t")
    # The links split into t files, one process each, all at once.
    rows=$(( (n + t - 1) / t ))
    tail -n +2 "$work/links.csv" | split -l "$rows" - "$work/part."
    for f in "$work"/part.*; do { echo "tx,rx"; cat "$f"; } > "$f.csv"; rm "$f"; done
    apart=$(mean bash \
        "for f in $work/part.*.csv; do $cli batch \$f --threads 1 > /dev/null & done; wait")
    rm -f "$work"/part.*.csv
    awk -v t="$t" -v one="$one" -v time="$time" -v apart="$apart" 'BEGIN {
        printf "%7s  %7s  %10.2f  %30s  %10.2f\n", t, time, one / (t * time), apart, one / (t * apart) }'
done
