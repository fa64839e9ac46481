#!/usr/bin/env bash
# What a desktop does to the viewer's window, each case with a viewer of its
# own. On both desktops, the close button in the window's title bar ends
# the viewer with exit code 0. Under openbox also: dragging the frame's
# corner, maximising and restoring, and minimising and restoring each end
# at the start view for the client size they leave (each size change
# rebuilds the scene, which brings the camera back to its start), and the
# boxes of a rebuild that fails at a size the drag made can be answered.
# On weston a size change is the compositor's drag, which the other
# scripts' resizes already make there.
. "$(dirname "$0")/viewer.sh"

[ "$desktop" != bare ] || fail "bare Xvfb has no title bar or frame; set E2E_DESKTOP"

# The client area's place on the screen and the frame's widths, as
# client_x, client_y and frame_left, frame_right, frame_top, frame_bottom.
frame_geometry() {
  local info
  info=$(xwininfo -id "$window" 2>/dev/null) || fail "the Engine window went away"
  client_x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  client_y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  read -r frame_left frame_right frame_top frame_bottom < <(
    xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.* = \(.*\), \(.*\), \(.*\), \(.*\)$/\1 \2 \3 \4/p')
  [ -n "$frame_top" ] || fail "openbox set no frame extents on the Engine window"
}

# The aspect ratio of the client area's size.
aspect() {
  awk -v w="$WIDTH" -v h="$HEIGHT" 'BEGIN { printf "%.6f", w / h }'
}

# Waits until the client area's size has been the same for a moment and
# differs from the one given, as WIDTH and HEIGHT.
wait_for_new_size() {
  local old=$1 previous= deadline=$((SECONDS + 20))
  while :; do
    client_size
    if [ "$WIDTH $HEIGHT" != "$old" ] && [ "$WIDTH $HEIGHT" = "$previous" ]; then
      return 0
    fi
    previous="$WIDTH $HEIGHT"
    [ "$SECONDS" -lt "$deadline" ] || fail "the client area stays $old"
    sleep 0.2
  done
}

# Starts a viewer on the working sources and waits for the start view.
start_case() {
  echo "--- $1"
  start_viewer "$work/viewer"
  client_size
  wait_for_view "$2-start" 8 3 -20 "$start_aspect" 60
}

# True when the outline differs from the one in rows_before.
moved() {
  [ "$left $centre $right" != "$rows_before" ]
}

# Flies up with E from the picture in NAME.ppm, so that the picture is no
# longer the start view.
fly_up() {
  outline "$1"
  rows_before="$left $centre $right"
  focus_viewer
  hold_key_until e moved
}

# Drags the frame's bottom right corner by DX DY in the given number of
# steps, as a user resizing the window does; openbox sizes the window as
# the pointer moves, once it has moved a few pixels.
drag_corner() {
  local dx=$1 dy=$2 steps=$3 step
  frame_geometry
  local x=$((client_x + WIDTH + frame_right - 2)) y=$((client_y + HEIGHT + frame_bottom - 2))
  xdotool mousemove "$x" "$y" mousedown 1
  sleep 0.05
  xdotool mousemove $((x + dx / 2)) $((y + dy / 2))
  for step in $(seq 1 "$steps"); do
    sleep 0.02
    xdotool mousemove $((x + dx * step / steps)) $((y + dy * step / steps))
  done
  sleep 0.1
  xdotool mouseup 1
}

# Double-clicks the title bar, which openbox takes as maximise or restore.
double_click_title() {
  frame_geometry
  xdotool mousemove $((client_x + WIDTH / 2)) $((client_y - frame_top / 2)) click --repeat 2 --delay 100 1
}

case_close_button() {
  start_case "the close button" close
  if [ "$desktop" = weston ]; then
    # libdecor's title bar: the close button is its last, at the right.
    xdotool mousemove $((client_x + WIDTH - 17)) $((client_y - 12)) click 1
  else
    frame_geometry
    xdotool mousemove $((client_x + WIDTH + frame_right - 12)) $((client_y - frame_top + 9)) click 1
  fi
  expect_exit_zero "the close button"
}

case_drag_resize() {
  start_case "dragging the frame's corner" drag
  fly_up drag-start
  # Many sizes in a row, each rebuilding the scene: the last one counts.
  drag_corner 200 -150 30
  wait_for_new_size "800 600"
  [ "$WIDTH" -gt 800 ] && [ "$HEIGHT" -lt 600 ] || fail "the drag made the client area $WIDTH x $HEIGHT"
  wait_for_view "drag-$WIDTH-$HEIGHT" 8 3 -20 "$(aspect)" 60
  client_size
  report=$(view_matches "drag-$WIDTH-$HEIGHT" 8 3 -20 "$(aspect)") ||
    fail "the picture is not the start view for the client area $WIDTH x $HEIGHT: $report"
  quit_with_escape
}

case_maximise() {
  start_case "maximising and restoring" max
  local before="$WIDTH $HEIGHT"
  fly_up max-start
  double_click_title
  wait_for_new_size "$before"
  echo "maximised: $WIDTH x $HEIGHT"
  [ "$WIDTH" -gt 1100 ] && [ "$HEIGHT" -gt 900 ] || fail "maximised to $WIDTH x $HEIGHT only"
  wait_for_view "maximised" 8 3 -20 "$(aspect)" 60
  fly_up maximised
  double_click_title
  wait_for_new_size "$WIDTH $HEIGHT"
  [ "$WIDTH $HEIGHT" = "$before" ] || fail "restored to $WIDTH x $HEIGHT, expected $before"
  wait_for_view "restored" 8 3 -20 "$(aspect)" 60
  quit_with_escape
}

case_minimise() {
  start_case "minimising and restoring" min
  local before="$WIDTH $HEIGHT"
  fly_up min-start
  xdotool windowminimize --sync "$window" || fail "cannot minimise the Engine window"
  sleep 1
  kill -0 "$program_pid" 2>/dev/null || fail "the viewer ended while minimised"
  # As a task bar does: activating a minimised window restores it.
  timeout 10 xdotool windowactivate --sync "$window" 2>/dev/null || fail "cannot restore the Engine window"
  client_size
  [ "$WIDTH $HEIGHT" = "$before" ] || fail "restored to $WIDTH x $HEIGHT, expected $before"
  wait_for_view "min-restored" 8 3 -20 "$(aspect)" 60
  quit_with_escape
}

case_failed_rebuild() {
  if [ "$mode" = wine ]; then
    # Wine 8 sends the new size while it handles the X event of the
    # window manager's resize, and a box shown then gets no keys or clicks
    # (e2e_shaderfix_openbox answers them after a resize asked for inside
    # Wine).
    echo "--- SKIP a failed rebuild after a drag: under Wine its boxes cannot be answered"
    return
  fi
  start_case "a failed rebuild after a drag" fail
  cp "$work/viewer/light.ps" "$work/light.ps.good"
  printf '\n%s\n' 'this line is not HLSL' >>"$work/viewer/light.ps"
  # One step after the start: one new size, one failed rebuild.
  drag_corner -160 -120 1
  answer_box "Unexpected error"
  answer_box "light.ps"
  answer_box "Error"
  [ -z "$(next_box)" ] || fail "another box shows: $(next_box)"
  kill -0 "$program_pid" 2>/dev/null || fail "the viewer ended after the failed rebuild"
  cp "$work/light.ps.good" "$work/viewer/light.ps"
  client_size
  local before="$WIDTH $HEIGHT"
  drag_corner 100 0 1
  wait_for_new_size "$before"
  wait_for_view "fixed" 8 3 -20 "$(aspect)" 60
  quit_with_escape
  expect_box_texts "File: *lightshaderclass.cpp*" \
    "Error compiling shader.  Check shader-error.txt for message." \
    "Could not initialize the light shader object."
}

copy_sources "$work/viewer"
if [ "$desktop" = openbox ]; then
  cases=(failed_rebuild drag_resize maximise minimise close_button)
else
  cases=(close_button)
fi
for name in "${cases[@]}"; do
  "case_$name"
done
echo "PASS"
