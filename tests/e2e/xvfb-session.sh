# Sourced by the end-to-end scripts: a private work folder, a virtual X server of the given size
# on a free-looking display, cleanup of it and of every process in `pids` at exit, and `check`.
#   start_xvfb_session WIDTHxHEIGHT
start_xvfb_session() {
  work=$(mktemp -d)
  export XDG_RUNTIME_DIR=$work/run
  mkdir -m 0700 "$XDG_RUNTIME_DIR"
  display=:$((90 + RANDOM % 800))
  Xvfb "$display" -screen 0 "$1x24" -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=$display
  pids=()
  trap cleanup_xvfb_session EXIT
  for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
  passed=0
  failed=0
}

cleanup_xvfb_session() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}

check() {  # name, condition result (0 = ok)
  if [ "$2" -eq 0 ]; then passed=$((passed + 1)); echo "ok: $1"; else failed=$((failed + 1)); echo "FAILED: $1"; fi
}
