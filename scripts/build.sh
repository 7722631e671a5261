#!/usr/bin/env bash
# build.sh DIR [SANITIZE]: configures and builds one build tree.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
san=${2:-}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDALVO_SANITIZE="$san" >/dev/null
cmake --build "$dir" -j"$(nproc)"
