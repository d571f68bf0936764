#!/usr/bin/env bash
# Real drag and drop between Tarvelo's controls and a GTK 3 window under Xvfb, driven by xdotool.
#   run-dnd-e2e.sh HARNESS
# Prints "N passed, M failed"; exit status 1 when a check failed, 77 when the tools are missing.
set -u
harness=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb-session.sh"
require_tools Xvfb xdotool /usr/bin/python3
/usr/bin/python3 -c 'import gi; gi.require_version("Gtk", "3.0")' 2>/dev/null || { echo "skipped: python3-gi missing"; exit 77; }
start_xvfb_session 1024x768

wait_for() {  # file, pattern, seconds
  for _ in $(seq $(( $3 * 10 ))); do grep -q -- "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
start() {  # log, command...
  local log=$1; shift
  "$@" >"$log" 2>"$log.err" &
  pids+=($!)
}
place() {  # title, x, y
  local id
  id=$(timeout 10 xdotool search --sync --name "^$1\$" | head -n 1)
  [ -n "$id" ] || { echo "no window $1"; return 1; }
  xdotool windowmove "$id" "$2" "$3"
  sleep 0.3
}

# Pictures with awkward names.
mkdir -p "$work/files"
names=("a b.jpg" "café #1 %20.jpg" "写真 テスト.jpg")
convert -size 200x150 gradient:orange-purple "$work/picture.jpg" || { echo "skipped: ImageMagick missing"; exit 77; }
for n in "${names[@]}"; do cp "$work/picture.jpg" "$work/files/$n"; done
source_file="$work/files/${names[2]}"

# 1. Tarvelo's picture dragged onto a GTK window: exactly that file, copy.
start "$work/tarvelo1" "$harness" "Tarvelo Harness" "$source_file" "$work/quit"
start "$work/gtk1" /usr/bin/python3 "$here/gtk_peer.py" --title "GTK Target"
wait_for "$work/tarvelo1" ready 10; wait_for "$work/gtk1" ready 10
place "Tarvelo Harness" 0 0
place "GTK Target" 500 0
xdotool mousemove 60 100 mousedown 1; sleep 0.2
xdotool mousemove 75 100; sleep 0.2
xdotool mousemove 550 100; sleep 0.3
xdotool mousemove 600 100; sleep 0.3
xdotool mouseup 1
wait_for "$work/gtk1" received 5
cp "$work/gtk1" "$work/gtk1.first"
expected="received copy $(/usr/bin/python3 -c 'import sys; from gi.repository import GLib; print(GLib.filename_to_uri(sys.argv[1], None))' "$source_file")"
grep -qxF -- "$expected" "$work/gtk1" || { echo "expected: $expected"; echo "got:"; cat "$work/gtk1"; false; }
check "drag out delivers exactly the file, copy" $?
grep -qF "before-drop $source_file" "$work/tarvelo1"; check "OnBeforeDrop raised with the file name" $?
[ "$(grep -c before-drop "$work/tarvelo1")" -eq 1 ]; check "OnBeforeDrop raised once" $?

# 2. Escape mid-drag drops nothing.
: >"$work/gtk1"
xdotool mousemove 60 100 mousedown 1; sleep 0.2
xdotool mousemove 75 100; sleep 0.2
xdotool mousemove 600 100; sleep 0.3
xdotool key Escape; sleep 0.3
xdotool mouseup 1; sleep 1
! grep -q received "$work/gtk1"; check "Escape mid-drag drops nothing" $?
[ "$(grep -c before-drop "$work/tarvelo1")" -eq 1 ]; check "no OnBeforeDrop after Escape" $?
kill "${pids[1]}" 2>/dev/null

# 3. Files dragged from GTK onto the panel: FileNames in order, OnDropFiles once.
files=()
for n in "${names[@]}"; do files+=("$work/files/$n"); done
start "$work/gtk2" /usr/bin/python3 "$here/gtk_peer.py" --title "GTK Source" --source "${files[@]}"
wait_for "$work/gtk2" ready 10
place "GTK Source" 500 300
xdotool mousemove 600 400 mousedown 1; sleep 0.2
xdotool mousemove 620 400; sleep 0.2
xdotool mousemove 300 100; sleep 0.3
xdotool mousemove 310 100; sleep 0.3
xdotool mouseup 1
wait_for "$work/tarvelo1" "^drop " 5
joined=$(IFS='|'; echo "${files[*]}")
grep -qxF "drop 3 $joined" "$work/tarvelo1"; check "GTK files fill FileNames in order" $?
[ "$(grep -c '^drop ' "$work/tarvelo1")" -eq 1 ]; check "OnDropFiles raised once" $?

# 4. Text alone is refused.
start "$work/gtk3" /usr/bin/python3 "$here/gtk_peer.py" --title "GTK Text" --text-source hello
wait_for "$work/gtk3" ready 10
place "GTK Text" 500 600
xdotool mousemove 550 630 mousedown 1; sleep 0.2
xdotool mousemove 570 630; sleep 0.2
xdotool mousemove 300 100; sleep 0.3
xdotool mousemove 310 100; sleep 0.3
xdotool mouseup 1; sleep 1
[ "$(grep -c '^drop ' "$work/tarvelo1")" -eq 1 ]; check "text alone is refused" $?
kill "${pids[-1]}" 2>/dev/null

drag_from() {  # x y: from a GTK window onto the panel
  xdotool mousemove "$1" "$2" mousedown 1; sleep 0.2
  xdotool mousemove $(($1 + 20)) "$2"; sleep 0.2
  xdotool mousemove 300 100; sleep 0.3
  xdotool mousemove 310 100; sleep 0.3
  xdotool mouseup 1; sleep 1
}

# 5. A source that offers only a move is never told its file was moved (the drop is refused:
#    Qt cannot answer copy to it).
start "$work/gtk4" /usr/bin/python3 "$here/gtk_peer.py" --title "GTK Move" --source "${files[0]}" --move-only
wait_for "$work/gtk4" ready 10
place "GTK Move" 500 600
drag_from 550 630
wait_for "$work/gtk4" drag-end 5
! grep -q deleted "$work/gtk4"; check "a move-only source is never asked to delete its file" $?
! grep -q "drag-end move" "$work/gtk4"; check "a move-only source is never told its file was moved" $?
[ "$(grep -c '^drop ' "$work/tarvelo1")" -eq 1 ]; check "a move-only drag is refused" $?
[ -f "${files[0]}" ]; check "the file is still there" $?
kill "${pids[-1]}" 2>/dev/null

# 6. Addresses of other machines only are refused, and change nothing; a mix gives its files.
start "$work/gtk5" /usr/bin/python3 "$here/gtk_peer.py" --title "GTK Remote" \
  --uri-source "https://example.invalid/a.jpg" "sftp://host.invalid/b.jpg"
wait_for "$work/gtk5" ready 10
place "GTK Remote" 500 600
drag_from 550 630
[ "$(grep -c '^drop ' "$work/tarvelo1")" -eq 1 ]; check "remote addresses alone are refused" $?
kill "${pids[-1]}" 2>/dev/null
mixed_uri=$(/usr/bin/python3 -c 'import sys; from gi.repository import GLib; print(GLib.filename_to_uri(sys.argv[1], None))' "${files[1]}")
start "$work/gtk6" /usr/bin/python3 "$here/gtk_peer.py" --title "GTK Mixed" \
  --uri-source "https://example.invalid/a.jpg" "$mixed_uri"
wait_for "$work/gtk6" ready 10
place "GTK Mixed" 500 600
drag_from 550 630
wait_for "$work/tarvelo1" "^drop 1 " 5
grep -qxF "drop 1 ${files[1]}" "$work/tarvelo1"; check "a mix of addresses gives its local file, percent-escapes decoded" $?
kill "${pids[-1]}" 2>/dev/null

# The harness ends cleanly; under the sanitizers, nothing leaked or was freed twice.
touch "$work/quit"
wait "${pids[0]}"; status=$?
[ "$status" -eq 0 ]; check "the harness ended cleanly (status $status)" $?
! grep -q "ERROR: \(AddressSanitizer\|LeakSanitizer\)\|runtime error" "$work/tarvelo1.err"; check "no sanitizer report" $?
grep -A14 "ERROR" "$work/tarvelo1.err" | head -30

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
