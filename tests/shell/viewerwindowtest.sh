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

# A screen of its own: no other test's windows or key presses on it.
exec 3< <(Xvfb -displayfd 4 -screen 0 ${screen_width}x${screen_height}x24 -nolisten tcp 4>&1 2>/dev/null)
xvfb_pid=$!
read -r -t 20 number <&3 || fail "Xvfb did not start"
export DISPLAY=:$number
viewer_pid=
stop_viewer() {
  [ -n "$viewer_pid" ] || return
  # Under Wine the viewer is the run script's child.
  local children
  children=$(ps -o pid= --ppid "$viewer_pid" 2>/dev/null)
  kill "$viewer_pid" $children 2>/dev/null
  viewer_pid=
}
cleanup() {
  stop_viewer
  kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  chmod 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
fi

# The viewer reads its shaders from the working directory.
cd "$(dirname "$exe")"

start_viewer() {
  if [ "$mode" = wine ]; then
    "$wine_run" "$exe" &
  else
    "$exe" &
  fi
  viewer_pid=$!
  window=
  # Wine may first have to set up its prefix.
  for _ in $(seq 1 600); do
    window=$(xdotool search --onlyvisible --name '^Engine$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$viewer_pid" 2>/dev/null || fail "the viewer ended before showing a window"
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window titled Engine"
}

# True once the viewer has ended, waiting at most the given tenths of a second.
viewer_ended() {
  for _ in $(seq 1 "$1"); do
    kill -0 "$viewer_pid" 2>/dev/null || return 0
    sleep 0.1
  done
  ! kill -0 "$viewer_pid" 2>/dev/null
}

# Waits for the viewer to end and fails unless it returned 0.
expect_exit_zero() {
  local what=$1
  if ! viewer_ended 100; then
    stop_viewer
    fail "$what did not end the viewer"
  fi
  wait "$viewer_pid"
  local status=$?
  viewer_pid=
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
