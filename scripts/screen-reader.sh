#!/usr/bin/env bash
# screen-reader.sh [BUILD_DIR [TRANSCRIPT]]: hears the tool through Debian's
# screen reader (Orca), as a blind user driving it by keyboard would.
#
# Not part of the test run: it is slow and depends on timing. It installs what
# it lacks from Debian (orca, at-spi2-core, xvfb, openbox, xdotool, dbus-x11),
# then, on a display of its own (Xvfb + openbox for the focus) and a session
# D-Bus with the accessibility bus:
#   - starts Orca with speech turned off (-d speech: no speech server, no audio;
#     Orca still writes every "SPEECH OUTPUT" line to its --debug-file before it
#     would hand it to speech),
#   - starts dalvo-virtual-device and dalvo-config linked to it (as scripts/run.sh),
#   - walks the main window's whole Tab chain, changes the "Baud rate" combo box
#     with Down and Up, presses Alt+R ("Read Settings": a status change),
#     unplugs and replugs the device through its console (connection changes),
#     opens the test window (Alt+T), sets the start channel to 3 and moves
#     fader 8 (Up; End and Home, which leave a fader where it is),
# and prints what Orca spoke, step by step (also written to TRANSCRIPT when given).
# Environment: KEY_DELAY (seconds after each key, default 0.5), MAX_TABS (150).
# The whole script is one block, read before it runs: editing the file during a run is safe.
{
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
transcript=${2:-}
app=$PWD/$build/src/app/dalvo-config
vd=$PWD/$build/src/virtualdevice/dalvo-virtual-device
[ -x "$app" ] && [ -x "$vd" ] || { echo "screen-reader.sh: build $build first (dalvo-config, dalvo-virtual-device)" >&2; exit 2; }
delay=${KEY_DELAY:-0.5}
maxTabs=${MAX_TABS:-150}

need=()
for pair in orca:orca Xvfb:xvfb openbox:openbox xdotool:xdotool dbus-launch:dbus-x11 \
            /usr/libexec/at-spi-bus-launcher:at-spi2-core; do
  command -v "${pair%%:*}" >/dev/null || need+=("${pair#*:}")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "installing ${need[*]}" >&2
  apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${need[@]}" >&2
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display of its own, with a window manager (without one nothing gets the focus).
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1920x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)

# A fresh user: its own settings, a session bus and the accessibility bus on it.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export LANG=C.UTF-8 LANGUAGE=en LC_ALL=C.UTF-8
eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
pids+=($!)
sleep 1
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 GTK_MODULES=

log=$work/orca.log
# Orca writes its debug file through a buffer, so its lines would come in bursts
# behind the keys; it is started with that file opened line-buffered instead.
/usr/bin/python3 -c '
import builtins, runpy, sys
real_open = builtins.open
def line_buffered(file, mode="r", *args, **kwargs):
    if file == sys.argv[-1].split("=", 1)[1] and "w" in mode:
        return real_open(file, mode, 1)
    return real_open(file, mode, *args, **kwargs)
builtins.open = line_buffered
sys.argv[0] = "/usr/bin/orca"
runpy.run_path("/usr/bin/orca", run_name="__main__")
' --replace -d speech -d braille -u "$work/orca-prefs" --debug-file="$log" >"$work/orca.out" 2>&1 &
pids+=($!)
for _ in $(seq 300); do grep -q "ORCA: Startup complete" "$log" 2>/dev/null && break; sleep 0.1; done
sleep 2

# The virtual device, its console on a pipe (unplug/replug), and the tool linked to it.
mkfifo "$work/vd-in" "$work/vd-out"
"$vd" --listen 127.0.0.1:0 <"$work/vd-in" >"$work/vd-out" 2>"$work/vd.err" &
pids+=($!)
exec 7>"$work/vd-in"
read -r line <"$work/vd-out"      # "listening on 127.0.0.1:PORT"
cat "$work/vd-out" >"$work/vd.log" &
pids+=($!)
addr=${line#listening on }
(cd "$work" && exec "$app" --device "tcp:$addr") >"$work/app.log" 2>&1 &
pids+=($!)

steps=()     # "line-offset<TAB>title"
mark() { steps+=("$(wc -l <"$log")	$1"); }
# What Orca spoke in lines FROM+1..TO of its log, one utterance a line (a text
# may run over several lines of the log). The echo of the keys pressed is left out.
utterances() {
  sed -n "$(( $1 + 1 )),${2:-\$}p" "$log" | awk '
    /SPEECH OUTPUT: / { text = $0; sub(/^.*SPEECH OUTPUT: /, "", text); open = 1 }
    !/SPEECH OUTPUT: / && open { text = text " " $0 }
    open && /[}]$/ {
      open = 0
      if (text ~ /^\x27[^\x27]*\x27 [{]/) next          # a key echo: "\x27tab \x27 {...}"
      sub(/\x27( voice=[a-z]+)?[{][^{}]*[}]$/, "", text); sub(/^\x27/, "", text)
      print text
    }'
}
spoken() { utterances "$1"; }
# Orca logs a while after a key: wait until its log has been still for a moment.
settle() {
  local last=-1 n
  for _ in $(seq 40); do
    n=$(wc -l <"$log")
    [ "$n" = "$last" ] && return 0
    last=$n
    sleep 0.3
  done
}
key() { xdotool key --clearmodifiers "$@"; sleep "$delay"; settle; }
# A key that moves the focus: wait until Orca has taken the new focus (its log
# says "Changing locusOfFocus"), so that what it speaks is in this step.
move() {
  local from
  from=$(wc -l <"$log")
  xdotool key --clearmodifiers "$@"
  for _ in $(seq 40); do
    sed -n "$(( from + 1 )),\$p" "$log" | grep -q "Changing locusOfFocus" && break
    sleep 0.1
  done
  sleep "$delay"
  settle
}

mark "start: the main window appears"
wid=$(xdotool search --sync --onlyvisible --name "Command Configuration Tool" | head -1)
xdotool windowactivate --sync "$wid" 2>/dev/null || true
sleep 5

# The whole Tab chain: until the first control is heard again (or MAX_TABS).
# On the way: Down and Up on "Baud rate", Space on the first "Read Settings".
mark "Tab through the main window"
first=""
for ((i = 1; i <= maxTabs; i++)); do
  before=$(wc -l <"$log")
  move Tab
  heard=$(spoken "$before" | tr '\n' ' ')
  echo "Tab $i: $heard" >&2
  if [ -z "$first" ]; then first=$heard; elif [ "$heard" = "$first" ]; then break; fi
  if [[ "$heard" == *"Baud rate"* ]] && [ -z "${baudDone:-}" ]; then
    baudDone=1
    mark "Baud rate: Down"
    key Down
    mark "Baud rate: Up"
    key Up
    mark "Tab on"
  fi
  if [[ "$heard" == *"Command list"* ]] && [ -z "${listDone:-}" ]; then
    listDone=1
    mark "Command list: Down (row 2)"
    key Down
    mark "Command list: Space, Space (its check box on and off)"
    key space
    key space
    mark "Tab on"
  fi
  if [[ "$heard" == *"Read Settings push button"* ]] && [ -z "${readDone:-}" ]; then
    readDone=1
    mark "Space on Read Settings (serial group): a status change"
    key space
    sleep 3
    settle
    mark "Tab on"
  fi
done
echo "Tab stops walked: $i" >&2

mark "device unplugged (virtual device console)"
echo unplug >&7
sleep 4
settle
mark "device plugged in again"
echo replug >&7
sleep 5
settle

mark "Alt+T: the test window opens"
move alt+t
sleep 2
settle
mark "Tab to fader 8"
for ((i = 1; i <= 20; i++)); do
  before=$(wc -l <"$log")
  move Tab
  if spoken "$before" | grep -q "Fader 8"; then break; fi
done
mark "Tab to the start bar, Right, Right (start channel 3)"
move Tab
key Right
key Right
mark "Shift+Tab back to fader 8"
move shift+Tab
mark "fader 8: Up"
key Up
mark "fader 8: End"
key End
mark "fader 8: Home"
key Home
mark "Escape closes the test window"
key Escape
sleep 2
mark "end"

out() {
  local n=${#steps[@]}
  for ((s = 0; s < n - 1; s++)); do
    local from=${steps[s]%%	*} title=${steps[s]#*	} to=${steps[s + 1]%%	*}
    echo "== $title"
    utterances "$from" "$to" | sed 's/^/   /'
  done
}
if [ -n "$transcript" ]; then out | tee "$transcript"; else out; fi
exit
}
