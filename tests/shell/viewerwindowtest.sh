#!/usr/bin/env bash
# Starts the built viewer on a private Xvfb screen, checks its window (title
# "Engine", 800 x 600 outer size, centred), then that Escape and a window
# manager's close request each end it with exit code 0.
#
#   viewerwindowtest.sh linux ENGINE X11CLOSE
#   viewerwindowtest.sh wine ENGINE.EXE X11CLOSE WINE-RUN
set -uo pipefail
mode=$1
exe=$(realpath "$2")
closer=$(realpath "$3")
wine_run=${4:-}

screen_width=1280
screen_height=1024

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

. "$(dirname "$0")/../privatescreen.sh"
start_private_screen "$screen_width" "$screen_height"
trap 'stop_program; stop_private_screen' EXIT

# The viewer reads its shaders from the working directory.
cd "$(dirname "$exe")"

start_viewer() {
  start_program
  wait_for_window '^Engine$'
}

# True once the viewer has ended, waiting at most the given tenths of a second.
viewer_ended() {
  for _ in $(seq 1 "$1"); do
    kill -0 "$program_pid" 2>/dev/null || return 0
    sleep 0.1
  done
  ! kill -0 "$program_pid" 2>/dev/null
}

# Waits for the viewer to end and fails unless it returned 0.
expect_exit_zero() {
  local what=$1
  if ! viewer_ended 100; then
    stop_program
    fail "$what did not end the viewer"
  fi
  wait "$program_pid"
  local status=$?
  program_pid=
  [ "$status" -eq 0 ] || fail "$what: exit code $status, expected 0"
  echo "$what: ended with exit code 0"
}

start_viewer
[ "$(xdotool getwindowname "$window")" = Engine ] || fail "title is not Engine"
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window at $X,$Y, $WIDTH x $HEIGHT on a ${screen_width} x ${screen_height} screen"
outer_x=$(((screen_width - 800) / 2))
outer_y=$(((screen_height - 600) / 2))
if [ "$mode" = wine ]; then
  # With no window manager, Wine's X window is the client area alone; the
  # frame around it (the same width on three sides, the caption on top)
  # makes up the 800 x 600.
  border=$(((800 - WIDTH) / 2))
  [ "$WIDTH" -lt 800 ] && [ "$HEIGHT" -lt 600 ] || fail "client area $WIDTH x $HEIGHT is not inside 800 x 600"
  [ "$X" -eq $((outer_x + border)) ] || fail "x is $X, expected $((outer_x + border))"
  [ "$Y" -eq $((outer_y + 600 - HEIGHT - border)) ] || fail "y is $Y, expected $((outer_y + 600 - HEIGHT - border))"
else
  [ "$WIDTH" -eq 800 ] && [ "$HEIGHT" -eq 600 ] || fail "size is $WIDTH x $HEIGHT, expected 800 x 600"
  [ "$X" -eq "$outer_x" ] && [ "$Y" -eq "$outer_y" ] || fail "placed at $X,$Y, expected $outer_x,$outer_y"
fi

# Escape reaches the window that has the keyboard focus; without a window
# manager, give it the focus as a click would. Held, so that frames see it.
# On a loaded machine a freshly shown Wine window may not take the focus at
# once, so a user's second press is allowed for.
for _ in 1 2 3; do
  xdotool windowfocus --sync "$window" || fail "cannot focus the window"
  xdotool keydown Escape
  sleep 0.3
  xdotool keyup Escape
  viewer_ended 30 && break
done
expect_exit_zero "Escape"

start_viewer
"$closer" "$window" || fail "cannot send the close request"
expect_exit_zero "closing the window"
