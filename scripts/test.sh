#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the plain build (and
# a check of the Debian packages made from it),
# the AddressSanitizer+UndefinedBehaviorSanitizer build (whole suite) and the
# ThreadSanitizer build (worker, link and device tests, label "tsan"), then
# every fuzz target for a few seconds (clang tree build-fuzz, scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=$PWD/tests/tsan.supp
jobs=$(nproc)

echo "== plain build =="
scripts/build.sh build
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== Debian packages =="
scripts/package-check.sh build

echo "== ASan + UBSan build =="
scripts/build.sh build-asan address
ctest --test-dir build-asan --output-on-failure -j"$jobs" -LE nosan

echo "== TSan build =="
# Only the programs of the tests labelled tsan (and the device program they start).
scripts/build.sh build-tsan thread dalvo-virtual-device
mapfile -t tsan_tests < <(ctest --test-dir build-tsan -N -L tsan | sed -n 's/^ *Test *#[0-9]*: *//p')
scripts/build.sh build-tsan thread "${tsan_tests[@]}"
# One at a time: these tests wait on real timeouts, and two ThreadSanitizer
# programs (with the device programs they start) on 2 cores ran some of them
# past their limits. Together they take about a minute and a half.
ctest --test-dir build-tsan --output-on-failure -j1 -L tsan

echo "== fuzz targets (5 s each) =="
scripts/fuzz.sh 5
