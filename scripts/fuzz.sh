#!/usr/bin/env bash
# fuzz.sh [SECONDS [TARGET...]]: builds the libFuzzer tree build-fuzz (clang,
# ASan + UBSan) and runs each target (all, or the ones named) for SECONDS
# (default 600). Each run first replays tests/fuzz/regressions/<target>, then
# fuzzes from the seeds of tests/fuzz/corpus/<target>; inputs it finds go to
# build-fuzz/corpus/<target>, a crashing input to build-fuzz/crashes/<target>/.
# Fails when any target fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift $(( $# < 1 ? $# : 1 ))
dir=build-fuzz
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Cache hits across clones of the repository in other folders.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DDALVO_FUZZ=ON -DDALVO_BUILD_TESTS=OFF -DDALVO_BUILD_BENCHMARKS=OFF "${launcher[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)" --target fuzz_targets
if [ $# -gt 0 ]; then targets=("$@"); else mapfile -t targets < "$dir/fuzz_targets.txt"; fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}:abort_on_error=1
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}:halt_on_error=1
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}
failed=()
for t in "${targets[@]}"; do
  [ -n "$t" ] || continue
  bin=$dir/tests/fuzz/$t
  seeds=tests/fuzz/corpus/$t
  regressions=tests/fuzz/regressions/$t
  work=$dir/corpus/$t
  crashes=$dir/crashes/$t
  mkdir -p "$work" "$crashes"
  log=$dir/fuzz-$t.log
  echo "== $t: ${seconds}s =="
  ok=1
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    "$bin" "$regressions"/* >"$log" 2>&1 || ok=0
  fi
  if [ $ok -eq 1 ]; then
    "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
      -print_final_stats=1 -artifact_prefix="$crashes/" "$work" "$seeds" >>"$log" 2>&1 || ok=0
  fi
  if [ $ok -eq 1 ]; then
    grep -E '^stat::number_of_executed_units' "$log" | tail -1 || true
  else
    tail -n 60 "$log"
    echo "FAILED: $t (log $log, inputs in $crashes)"
    failed+=("$t")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets failed: ${failed[*]}"
  exit 1
fi
