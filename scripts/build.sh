#!/usr/bin/env bash
# build.sh DIR [SANITIZE [TARGET...]]: configures and builds one build tree
# (all targets, or only the ones named).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
san=${2:-}
shift $(( $# < 2 ? $# : 2 ))
type=RelWithDebInfo
[ -n "$san" ] && type=Debug   # sanitizer trees: no optimisation to wait for
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Paths inside the repository are hashed relative to it, so a fresh clone (as CI
# makes) reuses what an earlier build of the same sources compiled.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DDALVO_SANITIZE="$san" "${launcher[@]}" >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$dir" -j"$(nproc)" --target "$@"
else
  cmake --build "$dir" -j"$(nproc)"
fi
