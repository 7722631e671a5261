#!/usr/bin/env bash
# package-check.sh [DIR]: builds the Debian packages from the plain build tree DIR
# (default build) and checks them: lintian finds no errors, each package holds its
# files and maintainer scripts, its dependencies come from the shared libraries,
# the desktop entry and the AppStream metainfo validate, and the tool unpacked
# into a scratch root runs and reports the packaged version.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
start=$SECONDS
fail() { echo "package-check: $*" >&2; exit 1; }

scripts/package.sh "$dir" >/dev/null
tool=$(ls "$dir"/packages/dalvo-config_*.deb)
vdev=$(ls "$dir"/packages/dalvo-virtual-device_*.deb)
version=$(dpkg-parsechangelog -l packaging/debian/changelog -S Version)
metainfo=usr/share/metainfo/com.dalvo.DalvoConfig.metainfo.xml

echo "-- lintian"
# Errors fail the check; warnings are shown (README, "Debian packages").
status=0
report=$(lintian --fail-on error --tag-display-limit 0 "$tool" "$vdev" 2>&1) || status=$?
grep -v "running with root privileges" <<<"$report" || true
[ "$status" -eq 0 ] || fail "lintian reports errors"

echo "-- contents"
# has_files DEB FILE...: the package lists each file.
has_files() {
  local deb=$1 listing
  shift
  listing=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
  for f in "$@"; do
    grep -qxF "$f" <<<"$listing" || fail "$(basename "$deb") lacks $f"
  done
}
has_files "$tool" /usr/bin/dalvo-config /lib/udev/rules.d/70-dalvo-config.rules \
  /usr/share/applications/dalvo-config.desktop /usr/share/icons/hicolor/scalable/apps/dalvo-config.svg \
  "/$metainfo" /usr/share/man/man1/dalvo-config.1.gz \
  /usr/share/doc/dalvo-config/copyright /usr/share/doc/dalvo-config/changelog.Debian.gz
has_files "$vdev" /usr/bin/dalvo-virtual-device /usr/share/man/man1/dalvo-virtual-device.1.gz \
  /usr/share/doc/dalvo-virtual-device/copyright /usr/share/doc/dalvo-virtual-device/changelog.Debian.gz
for deb in "$tool" "$vdev"; do
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] ||
    fail "$(basename "$deb"): version $(dpkg-deb -f "$deb" Version), packaging/debian/changelog says $version"
done
# Dependencies found by dpkg-shlibdeps in the programs' shared libraries.
depends=$(dpkg-deb -f "$tool" Depends)
for dep in libqt6widgets6 libhidapi-hidraw0 libudev1; do
  grep -q "\b$dep\b" <<<"$depends" || fail "dalvo-config does not depend on $dep: $depends"
done
depends=$(dpkg-deb -f "$vdev" Depends)
grep -q '\blibqt6network6\b' <<<"$depends" || fail "dalvo-virtual-device does not depend on libqt6network6: $depends"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$tool" "$root"
dpkg -x "$vdev" "$root"

echo "-- desktop entry and metainfo"
desktop=$root/usr/share/applications/dalvo-config.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses the desktop entry"
appstreamcli validate --no-net "$root/$metainfo" || fail "appstreamcli refuses the metainfo"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
icon_name=$(sed -n 's/^Icon=//p' "$desktop")
[ -x "$root/usr/bin/$exec_name" ] || fail "the desktop entry starts $exec_name, which the package lacks"
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon_name.svg" ] || fail "the desktop entry's icon $icon_name is missing"

echo "-- manual pages"
zgrep -qF -- '\-\-device' "$root/usr/share/man/man1/dalvo-config.1.gz" || fail "dalvo-config(1) lacks --device"
zgrep -qF -- '\-\-listen' "$root/usr/share/man/man1/dalvo-virtual-device.1.gz" || fail "dalvo-virtual-device(1) lacks --listen"

echo "-- maintainer scripts"
control=$root/DEBIAN
dpkg-deb -e "$tool" "$control"
for s in postinst postrm; do [ -x "$control/$s" ] || fail "dalvo-config has no executable $s"; done
# Where udev is not running, or udevadm fails (a chroot), the scripts still succeed.
mkdir "$root/failing-bin"
printf '#!/bin/sh\nexit 1\n' >"$root/failing-bin/udevadm"
chmod +x "$root/failing-bin/udevadm"
PATH=$root/failing-bin:$PATH "$control/postinst" configure || fail "postinst fails when udevadm fails"
PATH=$root/failing-bin:$PATH "$control/postrm" remove || fail "postrm fails when udevadm fails"

echo "-- the unpacked programs"
got=$("$root/usr/bin/dalvo-config" --version) || fail "the unpacked dalvo-config --version fails"
[ "$got" = "dalvo-config ${version%-*}" ] || fail "the unpacked dalvo-config says \"$got\", the package is $version"
echo "$got"
"$root/usr/bin/dalvo-virtual-device" --help >/dev/null || fail "the unpacked dalvo-virtual-device --help fails"

echo "package-check: $(basename "$tool") and $(basename "$vdev") pass ($((SECONDS - start)) s)"
