#!/usr/bin/env bash
# windows-check.sh [tests|cli|window|package]...: runs the Windows build of
# scripts/windows-build.sh under wine (docs/windows.md).
#   tests    the test programs (.exe) through CTest, each under wine; the widget
#            tests on Qt's offscreen platform
#   cli      the Linux dalvo-virtual-device, and the same commands (info, read,
#            backup, restore, ...) given by the Linux and by the Windows
#            dalvo-config: exit codes and results must be equal
#   window   the Windows dalvo-config.exe's window on the offscreen platform
#            against the same virtual device: it must connect and read the device
#   package  the zipped folder, unpacked into a fresh wine prefix with nothing
#            else installed: the programs start, the window opens (Windows
#            platform plugin, under Xvfb) and a command reaches the device
#   msi      the installer in a fresh wine prefix: install, the installed
#            program's --version and info, the window from the Start menu
#            entry's target, install again, uninstall, nothing left
# Needs the Linux build tree (DALVO_LINUX_BUILD, default build; scripts/build.sh
# makes it). Wine's prefix is DALVO_WINEPREFIX (default in the cache folder).
set -uo pipefail
cd "$(dirname "$0")/.." || exit
repo=$PWD
cache=${DALVO_WINDOWS_CACHE:-$HOME/.cache/dalvo-windows}
out=$repo/out/windows-mingw-cross
linux=$repo/${DALVO_LINUX_BUILD:-build}
work=$out/check
export WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX=${DALVO_WINEPREFIX:-$cache/wine}
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
# Debian's wine64 package puts the server beside wine64, not on the PATH.
wineserver=$(command -v wineserver || echo "$(dirname "$wine")/wineserver")
failures=0

note() { printf '== %s\n' "$*"; }
bad() { printf 'FAIL: %s\n' "$*"; failures=$((failures + 1)); }

# The folders whose DLLs the programs of the build tree need: Qt's, hidapi's and
# the MinGW runtime's (libstdc++, libgcc_s_seh, libwinpthread).
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
pthread_dir=$(dirname "$(x86_64-w64-mingw32-gcc-posix -print-file-name=libwinpthread-1.dll)")
winpath() { "$wine" winepath -w "$1" 2>/dev/null | tr -d '\r'; }

start_wine() {
  mkdir -p "$WINEPREFIX"
  [ -f "$WINEPREFIX/system.reg" ] || { note "making the wine prefix $WINEPREFIX"; "$wine" wineboot -i >/dev/null 2>&1; }
  "$wineserver" -p 2>/dev/null || true     # one server for all the runs (this prefix only)
}
stop_wine() { "$wineserver" -k 2>/dev/null || true; }

# Wine passes no environment variable whose name begins with QT_ to a Windows
# program: QT_QPA_PLATFORM=offscreen (the tests' CTest property, and the window
# check) goes into the prefix's own environment instead. Qt finds its plugins
# beside its DLLs (qt/plugins).
build_env() {
  WINEPATH="$(winpath "$cache/qt/bin");$(winpath "$cache/prefix/bin");$(winpath "$gcc_dir");$(winpath "$pthread_dir")"
  export WINEPATH
  "$wine" reg add 'HKCU\Environment' /v QT_QPA_PLATFORM /t REG_SZ /d offscreen /f >/dev/null 2>&1 ||
    bad "could not set QT_QPA_PLATFORM in the wine prefix"
}

check_tests() {
  note "tests under wine"
  build_env
  local log=$work/ctest.log
  mkdir -p "$work"
  local start
  start=$(date +%s)
  # DALVO_CTEST_ARGS: more arguments for CTest (-R, -E ...).
  # shellcheck disable=SC2086
  ctest --test-dir "$out" --output-on-failure --timeout 900 -j1 ${DALVO_CTEST_ARGS:-} >"$log" 2>&1
  local rc=$?
  grep -E "tests passed|Test +#|The following tests" "$log" | sed 's/^/  /'
  grep -A100 "The following tests FAILED" "$log" | tail -n +2 | sed 's/^/  failed: /'
  echo "  ($(( $(date +%s) - start )) s; log: ${log#$repo/})"
  [ $rc -eq 0 ] || bad "tests under wine"
}

# The Linux virtual device on a free port; sets port and vdev_pid.
start_device() {
  local log=$work/device.log
  "$linux/src/virtualdevice/dalvo-virtual-device" --listen 127.0.0.1:0 --serial 0042 --state "$work/device-state.json" \
    >"$log" 2>&1 &
  vdev_pid=$!
  for _ in $(seq 100); do
    port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$log")
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  bad "the virtual device did not start: $(cat "$log")"
  return 1
}
stop_device() { [ -n "${vdev_pid:-}" ] && kill "$vdev_pid" 2>/dev/null; wait "$vdev_pid" 2>/dev/null; vdev_pid=; }

# run NAME PROGRAM ARGS...: exit code in NAME.rc, outputs in NAME.out/.err
# (line ends made "\n", as text read on Windows would be).
run() {
  local name=$1; shift
  "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null
  echo $? >"$work/$name.rc"
  sed -i 's/\r$//' "$work/$name.out" "$work/$name.err"
}

# same LABEL ARGS...: the command by both programs; the exit codes and the
# standard output must be equal. FILE arguments are given as @NAME and become
# linux-NAME and windows-NAME in the work folder (a Windows path for the
# Windows program); where the output names the file, both read @NAME.
same() {
  local label=$1; shift
  local largs=() wargs=() a
  for a in "$@"; do
    if [[ $a == @* ]]; then
      largs+=("$work/linux-${a#@}")
      wargs+=("$(winpath "$work/windows-${a#@}")")
    else
      largs+=("$a"); wargs+=("$a")
    fi
  done
  run "linux-$label" "$linux/src/app/dalvo-config" "${largs[@]}" --device "tcp:127.0.0.1:$port"
  run "windows-$label" "$wine" "$out/src/app/dalvo-config.exe" "${wargs[@]}" --device "tcp:127.0.0.1:$port"
  # A file named in the output is named as each program was given it.
  for a in "$@"; do
    if [[ $a == @* ]]; then
      local lp=$work/linux-${a#@} wp
      wp=$(winpath "$work/windows-${a#@}")
      sed -i "s|$lp|$a|g" "$work/linux-$label.out" "$work/linux-$label.err"
      sed -i "s|${wp//\\/\\\\}|$a|g" "$work/windows-$label.out" "$work/windows-$label.err"
    fi
  done
  local lrc wrc
  lrc=$(cat "$work/linux-$label.rc"); wrc=$(cat "$work/windows-$label.rc")
  printf '  %-28s linux exit %-3s windows exit %-3s' "$label" "$lrc" "$wrc"
  if [ "$lrc" != "$wrc" ]; then
    echo; bad "$label: exit codes differ"; sed 's/^/    linux: /' "$work/linux-$label.err"; sed 's/^/    windows: /' "$work/windows-$label.err"
    return
  fi
  if ! diff -q "$work/linux-$label.out" "$work/windows-$label.out" >/dev/null; then
    echo; bad "$label: outputs differ"; diff "$work/linux-$label.out" "$work/windows-$label.out" | sed 's/^/    /'
    return
  fi
  echo " same output ($(wc -l <"$work/linux-$label.out") lines)"
}

# A backup file without its time stamp, line ends as they are.
backup_body() { grep -av '^Saved=' "$1"; }

check_cli() {
  note "commands: Linux and Windows dalvo-config against the Linux virtual device"
  [ -x "$linux/src/app/dalvo-config" ] || { bad "no Linux build in $linux (scripts/build.sh)"; return; }
  build_env
  rm -rf "$work/cli" && mkdir -p "$work/cli"
  local saved_work=$work
  work=$work/cli
  start_device || { work=$saved_work; return; }
  same info info
  same info-json info --json
  for g in serial switch stream modbus; do same "read-$g" read "$g"; done
  same backup backup @backup.ini
  if cmp -s <(backup_body "$work/linux-backup.ini") <(backup_body "$work/windows-backup.ini"); then
    echo "  backup files: equal but for the time ($(wc -c <"$work/windows-backup.ini") bytes)"
  else
    bad "backup files differ"; diff <(backup_body "$work/linux-backup.ini") <(backup_body "$work/windows-backup.ini") | head -20
  fi
  # Each restores the other's backup.
  cp "$work/windows-backup.ini" "$work/linux-restore.ini"
  cp "$work/linux-backup.ini" "$work/windows-restore.ini"
  same restore restore @restore.ini
  same read-list read-list @list.ini
  if cmp -s "$work/linux-list.ini" "$work/windows-list.ini"; then echo "  command list files: equal"; else bad "command list files differ"; fi
  # A list that holds lines (the read-back of a fresh device is empty, which
  # burn refuses on both systems), then the device's lines read back by both.
  printf '[CMD_LIST]\r\nCmdLine1=55 AA 01 ;55 AA 02 \r\nCheck1=1\r\nCmdTime1=100\r\nNote1=fog on\r\nCmdLine5=90 3C 7F \r\nCheck5=1\r\nCmdTime5=10\r\nNote5=\r\n' \
    >"$work/linux-burn.ini"
  cp "$work/linux-burn.ini" "$work/windows-burn.ini"
  same burn burn @burn.ini
  same read-list-burnt read-list @burnt.ini
  if cmp -s "$work/linux-burnt.ini" "$work/windows-burnt.ini" && grep -q '^CmdLine5=90 3C 7F' "$work/linux-burnt.ini"; then
    echo "  burnt lines read back: equal, and they hold the list"
  else
    bad "the burnt lines read back differ or lack the list"
  fi
  # A file that does not check, and a missing one.
  printf '[BACKUP]\r\nFormat=1\r\nModel=Nothing\r\n' >"$work/linux-broken.ini"
  cp "$work/linux-broken.ini" "$work/windows-broken.ini"
  same restore-broken restore @broken.ini
  same restore-missing restore @missing.ini
  same read-bad-group read nothing
  # A name outside the ANSI code page (wine's is Windows-1252 here).
  local name='备份-ŁÆ.ini'
  run windows-unicode-name "$wine" "$out/src/app/dalvo-config.exe" backup "$(winpath "$work")\\$name" \
    --device "tcp:127.0.0.1:$port"
  if [ "$(cat "$work/windows-unicode-name.rc")" = 0 ] && [ -f "$work/$name" ]; then
    echo "  backup to \"$name\": written under its name"
  else
    bad "backup to a file name outside the code page: exit $(cat "$work/windows-unicode-name.rc"), $(cat "$work/windows-unicode-name.err")"
  fi
  stop_device
  # No device at the address: both name it the same way.
  same no-device info
  work=$saved_work
}

check_window() {
  note "window: dalvo-config.exe on the offscreen platform against the Linux virtual device"
  build_env
  rm -rf "$work/window" && mkdir -p "$work/window"
  local saved_work=$work
  work=$work/window
  start_device || { work=$saved_work; return; }
  local trace=$work/trace.txt
  (cd "$work" && "$wine" "$out/src/app/dalvo-config.exe" --device "tcp:127.0.0.1:$port" \
     --trace "$(winpath "$trace")" >"$work/window.out" 2>&1) &
  local pid=$!
  # The window reads the device's settings when it has found it.
  local seen=0
  for _ in $(seq 150); do
    if [ -s "$trace" ] && grep -q ' <- ' "$trace"; then seen=1; break; fi   # an answer of the device
    sleep 0.2
  done
  sleep 1
  if kill -0 $pid 2>/dev/null; then
    echo "  the window is still up"
  else
    bad "the window ended early: $(cat "$work/window.out")"
  fi
  if [ $seen = 1 ]; then echo "  frame trace of the window: $(grep -c '^' "$trace") lines, first: $(head -1 "$trace" | tr -d '\r')"; else bad "the window did not talk to the device"; fi
  [ -f "$work/Setting.ini" ] || [ -d "$work/Scene" ] && echo "  it made its files in the start folder: $(ls "$work" | tr '\n' ' ')"
  kill $pid 2>/dev/null; wait $pid 2>/dev/null
  stop_wine   # the window itself: killing the shell above leaves the wine process
  stop_device
  work=$saved_work
}

check_package() {
  note "package: the zipped folder in a fresh wine prefix"
  local zip
  zip=$(ls "$out"/package/dalvo-config-*-windows-x64.zip 2>/dev/null | head -1)
  [ -n "$zip" ] || { bad "no zip: run scripts/windows-build.sh package"; return; }
  echo "  $(basename "$zip"): $(stat -c %s "$zip") bytes"
  local fresh=$work/package
  rm -rf "$fresh" && mkdir -p "$fresh"
  (cd "$fresh" && unzip -q "$zip")
  stop_wine
  local saved_prefix=$WINEPREFIX
  export WINEPREFIX=$fresh/prefix
  unset WINEPATH QT_PLUGIN_PATH
  start_wine
  local dir=$fresh/dalvo-config
  run pkg-version "$wine" "$dir/dalvo-config.exe" --version
  [ "$(cat "$work/pkg-version.rc")" = 0 ] && echo "  dalvo-config.exe --version: $(cat "$work/pkg-version.out")" ||
    bad "dalvo-config.exe --version: exit $(cat "$work/pkg-version.rc") $(head -3 "$work/pkg-version.err")"
  start_device || return
  run pkg-info "$wine" "$dir/dalvo-config.exe" info --device "tcp:127.0.0.1:$port"
  [ "$(cat "$work/pkg-info.rc")" = 0 ] && echo "  dalvo-config.exe info: $(head -1 "$work/pkg-info.out")" ||
    bad "dalvo-config.exe info: exit $(cat "$work/pkg-info.rc") $(head -3 "$work/pkg-info.err")"
  # The window with the Windows platform plugin of the folder, on a virtual X display.
  local trace=$fresh/trace.txt
  (cd "$fresh" && xvfb-run -a "$wine" "$dir/dalvo-config.exe" --device "tcp:127.0.0.1:$port" \
     --trace "$(winpath "$trace")" >"$fresh/window.out" 2>&1) &
  local pid=$! seen=0
  for _ in $(seq 200); do
    if [ -s "$trace" ] && grep -q ' <- ' "$trace"; then seen=1; break; fi   # an answer of the device
    sleep 0.2
  done
  [ $seen = 1 ] && echo "  the window (Windows platform plugin) read the device: $(grep -c '^' "$trace") trace lines" ||
    bad "the window of the package did not talk to the device: $(head -5 "$fresh/window.out")"
  "$wineserver" -k 2>/dev/null     # the fresh prefix's programs: the window
  wait $pid 2>/dev/null
  stop_device
  export WINEPREFIX=$saved_prefix
}

# The installer in a fresh wine prefix: installed, the installed program's
# --version and info, the window started from the Start menu entry's target,
# installed again over itself, removed, and nothing of it left.
check_msi() {
  note "msi: the installer in a fresh wine prefix"
  local msi
  msi=$(ls "$out"/package/dalvo-config-*-windows-x64.msi 2>/dev/null | head -1)
  [ -n "$msi" ] || { bad "no msi: run scripts/windows-build.sh msi"; return; }
  echo "  $(basename "$msi"): $(stat -c %s "$msi") bytes"
  local fresh=$work/msi t0 rc
  rm -rf "$fresh" && mkdir -p "$fresh"
  stop_wine
  local saved_prefix=$WINEPREFIX
  export WINEPREFIX=$fresh/prefix
  unset WINEPATH QT_PLUGIN_PATH
  start_wine
  local dir="$WINEPREFIX/drive_c/Program Files/Dalvo Config"
  # The entry goes into the Start menu of all users on Windows (ALLUSERS=1); wine's
  # msiexec resolves ProgramMenuFolder to the user's own Start menu whatever the
  # install's scope, so either place counts.
  local menus=("$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
               "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs") lnk m
  entry() { for m in "${menus[@]}"; do [ -f "$m/Dalvo Config.lnk" ] && { echo "$m/Dalvo Config.lnk"; return 0; }; done; return 1; }
  t0=$(date +%s)
  "$wine" msiexec /i "$(winpath "$msi")" /qn >"$fresh/install.log" 2>&1; rc=$?
  echo "  install: exit $rc ($(( $(date +%s) - t0 )) s)"
  [ $rc = 0 ] || bad "msiexec /i: exit $rc"
  [ -f "$dir/dalvo-config.exe" ] || bad "no dalvo-config.exe in Program Files\\Dalvo Config"
  lnk=$(entry) && echo "  Start menu entry: ${lnk#"$WINEPREFIX/drive_c/"}" || bad "no Start menu entry"
  run msi-version "$wine" "$dir/dalvo-config.exe" --version
  [ "$(cat "$work/msi-version.rc")" = 0 ] && echo "  installed dalvo-config --version: $(cat "$work/msi-version.out")" ||
    bad "installed dalvo-config --version: exit $(cat "$work/msi-version.rc")"
  start_device || { export WINEPREFIX=$saved_prefix; return; }
  run msi-info "$wine" "$dir/dalvo-config.exe" info --device "tcp:127.0.0.1:$port"
  [ "$(cat "$work/msi-info.rc")" = 0 ] && echo "  installed dalvo-config info: $(head -1 "$work/msi-info.out")" ||
    bad "installed dalvo-config info: exit $(cat "$work/msi-info.rc") $(head -3 "$work/msi-info.err")"
  # The entry's target as the installer records it ([INSTALLDIR]dalvo-config.exe).
  local target
  target=$(msiinfo export "$msi" Shortcut | awk -F'\t' '$1 == "DalvoStartMenu" {print $5}')
  [ "$target" = '[INSTALLDIR]dalvo-config.exe' ] || bad "the Start menu entry's target is $target"
  # Its name and description from the program's strings 101/102 (English, Chinese).
  local names
  names=$(msiinfo export "$msi" Shortcut | awk -F'\t' '$1 == "DalvoStartMenu" {print $13 "," $14 "," $15 "," $16}' | tr -d '\r')
  [ "$names" = '[INSTALLDIR]dalvo-config.exe,101,[INSTALLDIR]dalvo-config.exe,102' ] &&
    echo "  Start menu entry named by the program's strings 101/102" || bad "the Start menu entry's resource name: $names"
  local trace=$fresh/trace.txt pid seen=0
  (cd "$fresh" && xvfb-run -a "$wine" "$dir/${target#\[INSTALLDIR\]}" --device "tcp:127.0.0.1:$port" \
     --trace "$(winpath "$trace")" >"$fresh/window.out" 2>&1) &
  pid=$!
  for _ in $(seq 200); do
    if [ -s "$trace" ] && grep -q ' <- ' "$trace"; then seen=1; break; fi
    sleep 0.2
  done
  [ $seen = 1 ] && echo "  the window of the Start menu entry read the device" ||
    bad "the installed window did not talk to the device: $(head -5 "$fresh/window.out")"
  "$wineserver" -k 2>/dev/null
  wait $pid 2>/dev/null
  stop_device
  start_wine
  t0=$(date +%s)
  "$wine" msiexec /i "$(winpath "$msi")" /qn >>"$fresh/install.log" 2>&1; rc=$?
  echo "  installed again over itself: exit $rc ($(( $(date +%s) - t0 )) s)"
  [ $rc = 0 ] || bad "the second msiexec /i: exit $rc"
  t0=$(date +%s)
  "$wine" msiexec /x "$(winpath "$msi")" /qn >>"$fresh/install.log" 2>&1; rc=$?
  echo "  uninstall: exit $rc ($(( $(date +%s) - t0 )) s)"
  [ $rc = 0 ] || bad "msiexec /x: exit $rc"
  local left
  left=$(find "$dir" -type f 2>/dev/null | wc -l)
  [ "$left" = 0 ] && echo "  nothing left under Program Files" || bad "$left file(s) left in $dir"
  ! lnk=$(entry) && echo "  no Start menu entry left" || bad "the Start menu entry is left: $lnk"
  stop_wine
  export WINEPREFIX=$saved_prefix
}

mkdir -p "$work"
steps=("$@")
[ ${#steps[@]} -eq 0 ] && steps=(tests cli window package msi)
start_wine
for s in "${steps[@]}"; do "check_$s"; done
stop_wine
if [ $failures -gt 0 ]; then
  echo "windows-check: $failures failure(s)"
  exit 1
fi
echo "windows-check: all passed"
