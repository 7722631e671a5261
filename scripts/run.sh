#!/usr/bin/env bash
# Installs what is missing, builds, and starts the tool against a virtual device
# (started for it, stopped with it). Extra arguments go to dalvo-virtual-device.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build
vd=build/src/virtualdevice/dalvo-virtual-device
app=build/src/app/dalvo-config
if [ ! -x "$vd" ]; then
  exec "$app"
fi
fifo=$(mktemp -u); mkfifo "$fifo"
"$vd" --listen 127.0.0.1:0 "$@" >"$fifo" &
vdpid=$!
trap 'kill $vdpid 2>/dev/null || true; rm -f "$fifo"' EXIT
read -r line <"$fifo"                # "listening on 127.0.0.1:PORT"
cat "$fifo" >/dev/null &
addr=${line#listening on }
"$app" --device "tcp:$addr"
