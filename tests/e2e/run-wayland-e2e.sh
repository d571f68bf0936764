#!/usr/bin/env bash
# The window under a real Wayland compositor (weston's headless backend) through Qt's Wayland
# plugin: started with a file, it lists the file's folder and shows the file, a picture pane with
# the picture in it, as its probe says. Skipped (77) where weston or the plugin is missing.
#   run-wayland-e2e.sh TARVELO
set -u
tarvelo=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb-session.sh"
require_tools weston convert /usr/bin/python3
plugin=$(find /usr/lib/*/qt6/plugins/platforms -name 'libqwayland-generic.so' 2>/dev/null | head -n 1)
[ -n "$plugin" ] || { echo "skipped: Qt's Wayland plugin (qt6-wayland) missing"; exit 77; }

work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/run HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -m 0700 "$XDG_RUNTIME_DIR"
mkdir -p "$HOME/Desktop" "$work/pics"
unset DISPLAY
pids=()
passed=0
failed=0
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

socket=tarvelo-$$
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 --width=1280 --height=800 \
  >"$work/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -S "$XDG_RUNTIME_DIR/$socket" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/$socket" ]; check "weston runs headless" $?

convert -size 300x200 xc:'rgb(230,20,20)' "$work/pics/a.png"
convert -size 300x200 xc:'rgb(20,200,20)' "$work/pics/b.png"
QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=$socket TARVELO_STATE_FILE=$work/state.json \
  "$tarvelo" "$work/pics/b.png" >"$work/tarvelo.log" 2>&1 &
pids+=($!)
wait_state "s['shown'] == '$work/pics/b.png' and len(s['thumbnails']) == 2 and s['searching'] == 0" 30
check "under Wayland, started with a file: its folder is listed and the file shown" $?
wait_state "s['pictureHeight'] > 0 and s['markInView']" 10
check "the picture is laid out in its pane, its thumbnail marked" $?
grep -qi "could not connect\|failed to create wl_display\|xcb" "$work/tarvelo.log"
[ $? -ne 0 ]; check "the program ran on the Wayland plugin" $?
[ $failed -eq 0 ] || { cat "$work/tarvelo.log" "$work/weston.log"; }
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
