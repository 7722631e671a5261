#!/usr/bin/env bash
# package-check.sh [DIR]: builds the Debian packages from the plain build tree DIR
# (default build) and checks them: lintian finds no errors and none of its
# hardening tags, the programs are hardened (fortify, stack protector, bind-now)
# and carry no .comment section, their debug symbols are in the -dbgsym packages
# (which lintian checks too, made as Debian's own: md5sums by installed path,
# .debug files 0644, the /usr/share/doc link to the main package),
# each package holds its files and maintainer scripts, its dependencies come from
# the shared libraries, the udev rule and the maintainer scripts reach the
# converters only, the desktop entry and the AppStream metainfo validate (with
# their Chinese texts), the manual page documents what --help names and has no
# warnings, and the tool unpacked into a scratch root runs and reports the
# packaged version.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
start=$SECONDS
fail() { echo "package-check: $*" >&2; exit 1; }

scripts/package.sh "$dir" >/dev/null
tool=$(ls "$dir"/packages/dalvo-config_*.deb)
vdev=$(ls "$dir"/packages/dalvo-virtual-device_*.deb)
tool_dbg=$(ls "$dir"/packages/dalvo-config-dbgsym_*.ddeb)
vdev_dbg=$(ls "$dir"/packages/dalvo-virtual-device-dbgsym_*.ddeb)
version=$(dpkg-parsechangelog -l packaging/debian/changelog -S Version)
metainfo=usr/share/metainfo/com.dalvo.DalvoConfig.metainfo.xml

echo "-- lintian"
# Errors fail the check; warnings are shown (docs/building.md, "Debian packages").
status=0
# -I shows the info tags too, where lintian puts the hardening ones.
report=$(lintian -I --fail-on error --tag-display-limit 0 "$tool" "$vdev" "$tool_dbg" "$vdev_dbg" 2>&1) || status=$?
grep -v "running with root privileges" <<<"$report" || true
[ "$status" -eq 0 ] || fail "lintian reports errors"
for tag in hardening-no-fortify-functions hardening-no-bindnow hardening-no-relro hardening-no-pie \
           binary-has-unneeded-section unstripped-binary-or-object \
           md5sums-lists-nonexistent-file file-missing-in-md5sums; do
  ! grep -q "\b$tag\b" <<<"$report" || fail "lintian reports $tag"
done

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
  /usr/share/doc/dalvo-config/copyright /usr/share/doc/dalvo-config/changelog.Debian.gz \
  /usr/share/doc/dalvo-config/guide.md /usr/share/doc/dalvo-config/guide.zh_CN.md \
  /usr/share/doc/dalvo-config/guide-start.png /usr/share/doc/dalvo-config/guide-start-zh_CN.png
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
# The unpacked tool is an installed one: its settings folders are kept in the
# scratch root, so a Setting.ini in this folder is never copied into $HOME.
export XDG_CONFIG_HOME=$root/home/config XDG_DATA_HOME=$root/home/data

echo "-- hardening and debug symbols"
for program in dalvo-config dalvo-virtual-device; do
  bin=$root/usr/bin/$program
  dbg=$tool_dbg
  [ "$program" = dalvo-config ] || dbg=$vdev_dbg
  # (Each output is read whole first: grep -q ending a pipe early would fail it.)
  sections=$(readelf -SW "$bin")
  ! grep -qF ' .comment' <<<"$sections" || fail "$program keeps its .comment section"
  ! grep -qF ' .debug_info' <<<"$sections" || fail "$program is not stripped"
  grep -qE 'BIND_NOW|FLAGS_1.*NOW' <<<"$(readelf -d "$bin")" || fail "$program is not linked with -z now"
  grep -q GNU_RELRO <<<"$(readelf -lW "$bin")" || fail "$program has no RELRO segment"
  symbols=$(readelf --dyn-syms -W "$bin")
  # Fortified calls: the tool has printf-style calls that _FORTIFY_SOURCE turns
  # into __*_chk; the virtual device has none it can check at build time, so
  # there only lintian's tag above speaks.
  [ "$program" != dalvo-config ] || grep -qE ' __[a-z0-9_]+_chk(@|$)' <<<"$symbols" ||
    fail "$program calls no fortified function"
  grep -q ' __stack_chk_fail' <<<"$symbols" || fail "$program has no stack protector"
  # The debug symbols: the program's build id names the file of the -dbgsym package.
  id=$(readelf -n "$bin" | sed -n 's/.*Build ID: \([0-9a-f]*\).*/\1/p')
  [ -n "$id" ] || fail "$program has no build id"
  [ "$(dpkg-deb -f "$dbg" Package)" = "$program-dbgsym" ] || fail "$(basename "$dbg") is not $program-dbgsym"
  grep -qF "./usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" <<<"$(dpkg-deb -c "$dbg")" ||
    fail "$(basename "$dbg") lacks the debug symbols of $program (build id $id)"
  echo "$program: hardened, no .comment, debug symbols in $(basename "$dbg")"
done

echo "-- debug symbol packages"
# As Debian's own: dpkg holds a checksum for every installed file (md5sums by
# installed path, so dpkg --verify checks them), the .debug files are 0644, and
# the documentation is the main package's, through a link.
for dbg in "$tool_dbg" "$vdev_dbg"; do
  pkg=$(dpkg-deb -f "$dbg" Package)
  main=${pkg%-dbgsym}
  [ "$(dpkg-deb -f "$dbg" Depends)" = "$main (= $version)" ] || fail "$pkg does not depend on $main (= $version)"
  dbgroot=$root/dbgsym/$pkg
  mkdir -p "$dbgroot/DEBIAN"
  dpkg-deb -x "$dbg" "$dbgroot"
  dpkg-deb -e "$dbg" "$dbgroot/DEBIAN"
  listed=$(awk '{print $2}' "$dbgroot/DEBIAN/md5sums" | sort)
  shipped=$(cd "$dbgroot" && find . -path ./DEBIAN -prune -o -type f -print | sed 's|^\./||' | sort)
  [ -n "$shipped" ] && [ "$listed" = "$shipped" ] ||
    fail "$pkg: md5sums lists \"$listed\", the package holds \"$shipped\""
  (cd "$dbgroot" && md5sum --quiet -c DEBIAN/md5sums) || fail "$pkg: a checksum of md5sums does not match its file"
  modes=$(find "$dbgroot/usr/lib/debug" -type f -name '*.debug' -printf '%m\n' | sort -u)
  [ "$modes" = 644 ] || fail "$pkg: .debug files of mode $modes, not 644"
  [ "$(readlink "$dbgroot/usr/share/doc/$pkg")" = "$main" ] || fail "$pkg: /usr/share/doc/$pkg is no link to $main"
  echo "$pkg: md5sums by installed path, .debug files 0644, /usr/share/doc/$pkg -> $main"
done

echo "-- desktop entry and metainfo"
desktop=$root/usr/share/applications/dalvo-config.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses the desktop entry"
appstreamcli validate --no-net "$root/$metainfo" || fail "appstreamcli refuses the metainfo"
for key in Name Comment; do
  grep -q "^$key\[zh_CN\]=..*" "$desktop" || fail "the desktop entry has no $key[zh_CN]"
done
meta=$root/$metainfo
for element in name summary; do
  grep -q "<$element xml:lang=\"zh_CN\">..*</$element>" "$meta" || fail "the metainfo has no Chinese $element"
done
grep -q '<url type="homepage">https\?://..*</url>' "$meta" || fail "the metainfo has no homepage"
[ "$(grep -c '<image>https\?://..*\.png</image>' "$meta")" -ge 1 ] || fail "the metainfo has no screenshot"
for shot in $(sed -n 's|.*<image>.*/\([^/]*\.png\)</image>.*|\1|p' "$meta"); do
  [ -f "docs/$shot" ] || fail "the metainfo shows docs/$shot, which does not exist"
done
grep -q "<release version=\"${version%-*}\"" "$meta" || fail "the metainfo has no release ${version%-*}"
grep -q '<description>' <<<"$(sed -n '/<release /,/<\/release>/p' "$meta")" || fail "the metainfo's release has no notes"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
icon_name=$(sed -n 's/^Icon=//p' "$desktop")
[ -x "$root/usr/bin/$exec_name" ] || fail "the desktop entry starts $exec_name, which the package lacks"
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon_name.svg" ] || fail "the desktop entry's icon $icon_name is missing"

echo "-- manual pages"
page=$root/usr/share/man/man1/dalvo-config.1.gz
zgrep -qF -- '\-\-listen' "$root/usr/share/man/man1/dalvo-virtual-device.1.gz" || fail "dalvo-virtual-device(1) lacks --listen"
for p in "$page" "$root/usr/share/man/man1/dalvo-virtual-device.1.gz"; do
  lexgrog "$p" >/dev/null || fail "lexgrog finds no NAME section in $(basename "$p")"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$p" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$(basename "$p") has warnings: $warnings"
done
# The page's text (hyphens as typed) and its sections.
text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null | sed 's/\xe2\x80\x90/-/g')
for section in NAME SYNOPSIS DESCRIPTION COMMANDS OPTIONS "EXIT STATUS" ENVIRONMENT FILES EXAMPLES; do
  grep -qx "$section" <<<"$text" || fail "dalvo-config(1) has no $section section"
done
section_of() { awk -v s="$1" '$0 == s {on = 1; next} /^[A-Z][A-Z ]+$/ {on = 0} on' <<<"$text"; }
# Everything --help names is in the page: each command, each option of the
# window and of every command, and each exit code.
help=$("$root/usr/bin/dalvo-config" --help)
commands=$(sed -n '/^Commands/,/^GROUP/p' <<<"$help" | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p')
[ -n "$commands" ] || fail "dalvo-config --help lists no commands"
options=$(grep -oE -- '--[a-z][a-z-]*' <<<"$help")
for c in $commands; do
  grep -qE "^ +$c( |$)" <<<"$(section_of COMMANDS)" || fail "dalvo-config(1) does not document the command $c"
  options+=$'\n'$("$root/usr/bin/dalvo-config" "$c" --help | grep -oE -- '--[a-z][a-z-]*')
done
for o in $(sort -u <<<"$options"); do
  grep -qE -- "(^|[ ,])$o( |,|$)" <<<"$(section_of OPTIONS)" || fail "dalvo-config(1) does not document $o"
done
for code in $(sed -n '/^Exit codes/,$p' <<<"$help" | sed -n 's/^  \([0-9][0-9]*\) .*/\1/p'); do
  grep -qE "^ +$code( |$)" <<<"$(section_of "EXIT STATUS")" || fail "dalvo-config(1) does not document exit code $code"
done
for word in DALVO_TRACE Setting.ini XDG_CONFIG_HOME plugdev; do
  grep -qF "$word" <<<"$text" || fail "dalvo-config(1) does not mention $word"
done

echo "-- udev rule and maintainer scripts"
rule=$root/lib/udev/rules.d/70-dalvo-config.rules
rule_ids=$(sed -n 's/.*ATTRS{idVendor}=="\([0-9a-f]*\)", ATTRS{idProduct}=="\([0-9a-f]*\)".*/\1:\2/p' "$rule" | sort)
[ "$(wc -l <<<"$rule_ids")" -eq 4 ] || fail "the udev rule does not name the four converters: $rule_ids"
while read -r line; do
  case "$line" in '#'* | '') continue ;; esac
  for want in 'TAG+="uaccess"' 'GROUP="plugdev"' 'MODE="0660"'; do
    grep -qF "$want" <<<"$line" || fail "a line of the udev rule lacks $want: $line"
  done
done <"$rule"
! grep -qE 'MODE="0?[0-7][0-7][2367]"' "$rule" || fail "the udev rule makes a node world-writable"
control=$root/DEBIAN
dpkg-deb -e "$tool" "$control"
for s in postinst postrm; do [ -x "$control/$s" ] || fail "dalvo-config has no executable $s"; done
# The scripts run against a made-up sysfs with a running udev: two converters,
# a mouse and a USB interface. A recording udevadm says what they asked for:
# the rules reloaded, and a change event for the hidraw nodes below the two
# converters' USB devices, nothing else. They succeed when udevadm fails too.
fake=$root/fake
mkdir -p "$fake/run/udev" "$fake/bin"
usb_device() { mkdir -p "$fake/sys/bus/usb/devices/$1"; echo "$2" >"$fake/sys/bus/usb/devices/$1/idVendor"; echo "$3" >"$fake/sys/bus/usb/devices/$1/idProduct"; }
usb_device 1-1 28e9 1681
usb_device 1-2 046d c52b
usb_device 2-4 15c0 27d9
mkdir -p "$fake/sys/bus/usb/devices/1-1:1.0"
script_ids=$(grep -oE '[0-9a-f]{4}:[0-9a-f]{4}' "$control/postinst" | sort -u)
[ "$script_ids" = "$(sort -u <<<"$rule_ids")" ] || fail "the maintainer scripts trigger other devices than the rule names: $script_ids"
for rc in 0 1; do
  printf '#!/bin/sh\necho "$*" >>"%s/log"\nexit %s\n' "$fake" "$rc" >"$fake/bin/udevadm"
  chmod +x "$fake/bin/udevadm"
  for s in "postinst configure" "postrm remove" "postrm purge"; do
    set -- $s
    sed -e "s|/sys/|$fake/sys/|g" -e "s|/run/udev|$fake/run/udev|g" "$control/$1" >"$fake/$1"
    rm -f "$fake/log"
    PATH=$fake/bin:$PATH sh "$fake/$1" "$2" || fail "$s fails when udevadm exits with $rc"
    expected="control --reload-rules
trigger --action=change --subsystem-match=hidraw --parent-match=$fake/sys/bus/usb/devices/1-1
trigger --action=change --subsystem-match=hidraw --parent-match=$fake/sys/bus/usb/devices/2-4"
    [ "$(cat "$fake/log")" = "$expected" ] || fail "$s ran: $(cat "$fake/log")"
  done
done
# Where udev is not running (a chroot, a container), the scripts leave it alone.
rm -f "$fake/log"
for s in "postinst configure" "postrm remove"; do
  set -- $s
  PATH=$fake/bin:$PATH sh "$control/$1" "$2" || fail "$s fails without udev"
done
[ -d /run/udev ] || [ ! -e "$fake/log" ] || fail "the maintainer scripts call udevadm where udev is not running"

echo "-- the unpacked programs"
got=$("$root/usr/bin/dalvo-config" --version) || fail "the unpacked dalvo-config --version fails"
[ "$got" = "dalvo-config ${version%-*}" ] || fail "the unpacked dalvo-config says \"$got\", the package is $version"
echo "$got"
"$root/usr/bin/dalvo-virtual-device" --help >/dev/null || fail "the unpacked dalvo-virtual-device --help fails"

echo "package-check: $(basename "$tool") and $(basename "$vdev") pass ($((SECONDS - start)) s)"
