#!/usr/bin/env bash
# start-bench.sh [RUNS]: start to visible window and resident memory of the
# tool against a bare Qt window of the same size (one label), started in turn,
# under Xvfb when there is no display. Prints the medians, the two ratios and
# the machine's load before and after the runs (measure on a quiet machine).
# Needs a built tree (scripts/build.sh build) and Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build -j2 --target start_bench >/dev/null
bench=build/benchmarks/start/start_bench
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$bench" "${1:-20}"
fi
exec xvfb-run -a -s "-screen 0 1920x1080x24" "$bench" "${1:-20}"
