#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ and runs every one of them for a bounded time, all
# in parallel, each on a copy of its committed seeds (fuzz/corpus/<target>/), so that the
# committed seeds never grow. Installs nothing: `scripts/install-deps.sh --dev` brings clang and
# libclang-rt-dev.
#
# Exit status 0 when every target ran its time without a finding; 1 when any target
# crashed, hung (-timeout), leaked, ran out of memory (-rss_limit_mb) or a sanitizer
# reported something; the reproducer's path and the end of the target's log are printed.
#
#   FUZZ_SECONDS    seconds of fuzzing per target (default 60)
#   FUZZ_TARGETS    blank-separated subset of the targets to run (default: all built)
#   MORROWEN_CMAKE_ARGS  extra arguments for cmake's configure step
#   FUZZ_WORK_DIR   where corpora, logs and reproducers go (default: a new temporary
#                   folder, removed afterwards when nothing was found)
#
# The build is the whole-project clang build of the preset "fuzz" (CMakePresets.json, in
# build-fuzz/): its libraries carry the fuzzer's coverage hooks and the sanitizers, and
# fuzz/CMakeLists.txt adds -fsanitize=fuzzer (libFuzzer's main) to the fuzz targets. By hand:
#
#   cmake --preset fuzz && cmake --build --preset fuzz
#   build-fuzz/fuzz/fuzz_locator -max_total_time=60 fuzz/corpus/fuzz_locator-copy/
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
source scripts/env.sh
start=$SECONDS

seconds="${FUZZ_SECONDS:-60}"
build="$root/build-fuzz"
# shellcheck disable=SC2086
cmake --preset fuzz ${MORROWEN_CMAKE_ARGS:-} > "$root/build-fuzz.configure.log" 2>&1 \
  || { cat "$root/build-fuzz.configure.log"; exit 1; }
cmake --build --preset fuzz -j"$MORROWEN_JOBS"

if [[ -n "${FUZZ_TARGETS:-}" ]]; then
  read -r -a targets <<< "$FUZZ_TARGETS"
else
  mapfile -t targets < <(grep -v '^$' "$build/fuzz/targets.txt" || true)
fi
if ((${#targets[@]} == 0)); then
  echo "fuzz.sh: no fuzz target is built (see build-fuzz.configure.log)" >&2
  exit 1
fi

if [[ -n "${FUZZ_WORK_DIR:-}" ]]; then
  work="$FUZZ_WORK_DIR"
  mkdir -p "$work"
else
  work="$(mktemp -d "${TMPDIR:-/tmp}/morrowen-fuzz.XXXXXX")"
fi
work="$(cd "$work" && pwd)"

# Leaks are findings; a sanitizer report stops the run with a reproducer.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:symbolize=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
if [[ -f "$root/fuzz/lsan.supp" ]]; then
  export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
fi
export QT_QPA_PLATFORM=offscreen

echo "Fuzzing ${targets[*]} for ${seconds} s each, in parallel; work folder $work"
declare -A pids
for t in "${targets[@]}"; do
  bin="$build/fuzz/$t"
  [[ -x "$bin" ]] || { echo "fuzz.sh: $bin is not built" >&2; exit 1; }
  dir="$work/$t"
  mkdir -p "$dir/corpus" "$dir/artifacts" "$dir/tmp"
  if [[ -d "fuzz/corpus/$t" ]]; then
    cp -R "fuzz/corpus/$t/." "$dir/corpus/"
  fi
  # Each target runs in its own folder with its own TMPDIR, so that temporary tile
  # folders and stray files stay inside the work folder.
  (cd "$dir/tmp" && TMPDIR="$dir/tmp" exec "$bin" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -detect_leaks=1 -print_final_stats=1 \
    -artifact_prefix="$dir/artifacts/" "$dir/corpus") > "$dir/log" 2>&1 &
  pids[$t]=$!
done

failed=0
for t in "${targets[@]}"; do
  status=0
  wait "${pids[$t]}" || status=$?
  dir="$work/$t"
  mapfile -t found < <(find "$dir/artifacts" -type f | sort)
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log" | grep -o '[0-9]*$' || true)
  if ((status != 0 || ${#found[@]} > 0)); then
    failed=1
    echo "FAIL $t (exit status $status)"
    tail -n 60 "$dir/log" | sed 's/^/    /'
    for f in "${found[@]}"; do
      echo "    reproducer: $f"
      echo "    rerun:      $build/fuzz/$t $f"
    done
    echo "    log:        $dir/log"
  else
    echo "ok   $t: ${runs:-?} runs, corpus $(find "$dir/corpus" -type f | wc -l) files"
  fi
done

echo "fuzz.sh: wall time $((SECONDS - start)) s"
if ((failed)); then
  echo "fuzz.sh: findings above; work folder kept: $work" >&2
  exit 1
fi
[[ -n "${FUZZ_WORK_DIR:-}" ]] || rm -rf "$work"
