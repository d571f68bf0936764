# Sourced by the end-to-end scripts: the tools a script needs (exit 77, skipped, when one is
# missing), a private work folder, a virtual X server of the given size on a free-looking display,
# cleanup of it and of every process in `pids` at exit, `check`, and readers of the window probe's
# state file and of the screen's pixels.
#   require_tools TOOL...
#   start_xvfb_session WIDTHxHEIGHT

# LeakSanitizer's known reports of the libraries, for the sanitizer builds.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

require_tools() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
  done
}
start_xvfb_session() {
  work=$(mktemp -d)
  export XDG_RUNTIME_DIR=$work/run
  mkdir -m 0700 "$XDG_RUNTIME_DIR"
  # Xvfb picks a free display itself and names it on the descriptor once it is ready: scripts
  # running side by side (ctest -j) never share a server, as a random number sometimes made them.
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "FAILED: Xvfb did not start"; exit 1; }
  display=:$(head -n 1 "$work/display")
  export DISPLAY=$display
  pids=()
  trap cleanup_xvfb_session EXIT
  for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
  passed=0
  failed=0
}

cleanup_xvfb_session() {
  # A failed check is easier to read beside what the window said.
  if [ "${failed:-0}" -gt 0 ] && [ -s "$work/tarvelo.log" ]; then
    echo "--- the window's output (last lines):"
    tail -n 40 "$work/tarvelo.log"
  fi
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}

# Gives the window the keyboard, as a window manager does for the window a person works in: the
# program's keys are live in its active window.
focus_window() {
  # A window just found may not be mapped yet, and cannot take the focus before it is.
  for _ in $(seq 50); do
    xdotool windowfocus "$1" 2>/dev/null
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && break
    sleep 0.1
  done
  sleep 0.2
}

check() {  # name, condition result (0 = ok)
  if [ "$2" -eq 0 ]; then passed=$((passed + 1)); echo "ok: $1"; else failed=$((failed + 1)); echo "FAILED: $1"; fi
}

# The window probe's state ($work/state.json): a Python expression on it (s), printed.
state() { /usr/bin/python3 -c "import json,sys; s=json.load(open('$work/state.json')); print(eval(sys.argv[1]))" "$1"; }
wait_state() {  # python condition on s, seconds
  for _ in $(seq $(( $2 * 10 ))); do [ "$(state "$1" 2>/dev/null)" = True ] && return 0; sleep 0.1; done
  return 1
}
# Starts the program with ARGS, its window probe writing $work/state.json, and gives its window
# (in $id; the process in $app) the keyboard, at 1200 x 700 in the screen's corner.
start_tarvelo() {
  TARVELO_STATE_FILE=$work/state.json "$tarvelo" "$@" >"$work/tarvelo.log" 2>&1 &
  app=$!
  pids+=($app)
  # A sanitizer build on a machine busy with other tests may take well over 15 s to map it.
  id=$(timeout 60 xdotool search --sync --name '^Tarvelo( |$)' | head -n 1)
  focus_window "$id"
  xdotool windowsize "$id" 1200 700; xdotool windowmove "$id" 0 0
  # Places the probe wrote before the window moved are not where anything is: a click at one
  # would miss. The probe's state counts once it has the window where it now is.
  wait_state "s['window'] == [0, 0, 1200, 700]" 20 || echo "note: the window is not at 0,0 1200x700"
}

# Clicks the listed thumbnail of PATH where the probe says it is on the screen.
click_thumbnail() {  # path
  local n
  n=$(state "[t['path'] for t in s['thumbnails']].index('$1')")
  xdotool mousemove "$(state "s['thumbnails'][$n]['screenX']")" "$(state "s['thumbnails'][$n]['screenY']")" click 1
}
# Shift+clicks the listed thumbnail of PATH: the pictures from the shown one to it are selected.
shift_click_thumbnail() {  # path
  local n
  n=$(state "[t['path'] for t in s['thumbnails']].index('$1')")
  xdotool mousemove "$(state "s['thumbnails'][$n]['screenX']")" "$(state "s['thumbnails'][$n]['screenY']")"
  xdotool keydown shift click 1 keyup shift
}
# Drags with the left button from X Y to TX TY as a hand does: a start past the drag distance,
# then the way over, a last move on the target, the release.
drag() {  # x, y, tx, ty
  xdotool mousemove "$1" "$2" mousedown 1; sleep 0.2
  xdotool mousemove $(($1 + 15)) "$2"; sleep 0.2
  xdotool mousemove "$3" "$4"; sleep 0.3
  xdotool mousemove $(($3 + 10)) "$4"; sleep 0.3
  xdotool mouseup 1
}
# The colour of the screen's pixel at X Y, as "r,g,b" from 0 to 255.
pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'; }
# Whether two colours "r,g,b" differ by at most TOLERANCE on every channel.
near() {
  /usr/bin/python3 -c "import sys; a=[int(v) for v in sys.argv[1].split(',')]; b=[int(v) for v in sys.argv[2].split(',')]; sys.exit(0 if len(a)==3 and max(abs(x-y) for x,y in zip(a,b)) <= int(sys.argv[3]) else 1)" "$1" "$2" "$3"
}
