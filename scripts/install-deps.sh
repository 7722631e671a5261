#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent; silent when all is there.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config qt6-base-dev libhidapi-dev libudev-dev libfontconfig-dev
      libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth fonts-wqy-microhei ccache
      clang libclang-rt-dev qt6-tools-dev qt6-l10n-tools qt6-tools-dev-tools qt6-translations-l10n)
# The Debian packages and their check (scripts/package.sh, scripts/package-check.sh).
pkgs+=(help2man man-db binutils dpkg-dev file lintian desktop-file-utils appstream)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
