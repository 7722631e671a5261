#!/usr/bin/env bash
# screenshots.sh: takes docs/main-window.png (English) and docs/main-window-zh_CN.png
# (Chinese) of the main window under Xvfb against the virtual device. Needs a built
# tree (scripts/build.sh build), Xvfb, ImageMagick's import and fonts-wqy-microhei.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
vd=$root/build/src/virtualdevice/dalvo-virtual-device
app=$root/build/src/app/dalvo-config
display=:57

shot() {   # shot LOCALE OUTPUT
  local work pids=()
  work=$(mktemp -d)
  Xvfb "$display" -screen 0 1600x1100x24 -nolisten tcp >/dev/null 2>&1 & pids+=($!)
  mkfifo "$work/fifo"
  "$vd" --listen 127.0.0.1:0 </dev/null >"$work/fifo" 2>/dev/null & pids+=($!)
  local line
  read -r line <"$work/fifo"          # "listening on 127.0.0.1:PORT"
  cat "$work/fifo" >/dev/null &
  sleep 1
  # A fresh start folder: no Setting.ini, so the language follows the locale.
  (cd "$work" && LANG=$1 LC_ALL=$1 DISPLAY=$display QT_QPA_PLATFORM=xcb \
     exec "$app" --device "tcp:${line#listening on }" >/dev/null 2>&1) & pids+=($!)
  sleep 4
  DISPLAY=$display import -window root "$root/$2"
  kill "${pids[@]}" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}

shot C.UTF-8 docs/main-window.png
shot zh_CN.UTF-8 docs/main-window-zh_CN.png
