#!/usr/bin/env bash
# screenshots.sh: the pictures of docs/ from the current build, against the
# virtual device:
#   docs/main-window.png, docs/main-window-zh_CN.png   the main window (README,
#       AppStream metainfo), under Xvfb (a 1536x864 screen: 1920x1080 at 125 %)
#       against the device program;
#   docs/guide-*.png, docs/guide-*-zh_CN.png           the user guide's pictures,
#       one per job, taken by build/tools/guide_shots/dalvo-guide-shots on the
#       offscreen platform against the emulated device in its own process.
# Builds what it needs in build/ first. Needs Xvfb, ImageMagick's import and
# fonts-wqy-microhei.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/build.sh build "" dalvo-config dalvo-virtual-device dalvo-guide-shots >/dev/null
vd=$root/build/src/virtualdevice/dalvo-virtual-device
app=$root/build/src/app/dalvo-config
display=:57

shot() {   # shot LOCALE OUTPUT
  local work pids=()
  work=$(mktemp -d)
  Xvfb "$display" -screen 0 1536x864x24 -nolisten tcp >/dev/null 2>&1 & pids+=($!)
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
for language in en zh_CN; do
  QT_QPA_PLATFORM=offscreen build/tools/guide_shots/dalvo-guide-shots --language "$language" --out docs \
    2> >(grep -v '^This plugin does not support' >&2)
done
