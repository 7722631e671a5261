#!/usr/bin/env bash
# package.sh [DIR]: builds the Debian packages (dalvo-config, dalvo-virtual-device,
# and their debug symbols dalvo-config-dbgsym, dalvo-virtual-device-dbgsym as
# .ddeb) from the plain build tree DIR (default build) into DIR/packages. It builds only
# what the packages hold; `cmake --build DIR --target package` does the same after
# building everything.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
scripts/build.sh "$dir" "" dalvo-package-files
rm -f "$dir"/packages/*.deb "$dir"/packages/*.ddeb
log=$dir/packages/cpack.log
mkdir -p "$dir/packages"
(cd "$dir" && cpack -G DEB) >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
ls "$dir"/packages/*.deb "$dir"/packages/*.ddeb
