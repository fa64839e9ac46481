#!/usr/bin/env bash
# Shows windows that the Direct3D object clears and presents, on a private
# Xvfb screen, and checks the screen: a window cleared to (0, 0, 0.5) shows
# (0, 0, 128) all over its client area, and one cleared to another colour
# does not pass for it. Each program is closed as a window manager would and
# must end with exit code 0 before the next one starts.
#
#   clearwindowtest.sh linux CLEARWINDOW X11CLOSE
#   clearwindowtest.sh wine CLEARWINDOW.EXE X11CLOSE WINE-RUN
set -uo pipefail
mode=$1
exe=$(realpath "$2")
closer=$(realpath "$3")
wine_run=${4:-}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

. "$(dirname "$0")/../privatescreen.sh"
start_private_screen 1024 768
work=$(mktemp -d)
trap 'stop_program; stop_private_screen; rm -rf "$work"' EXIT

# Prints the colours at the centre and near the corners of the window's
# client area, as "srgb(r,g,b)" lines, once the centre shows the expected
# colour (a loaded machine may take a while to show the first frame) or
# after 20 seconds.
sample_window() {
  local expected=$1
  shift
  start_program "$@"
  wait_for_window '^ClearWindow$'
  eval "$(xdotool getwindowgeometry --shell "$window")" || fail "the window went away"
  local points=("$((X + WIDTH / 2)),$((Y + HEIGHT / 2))" "$((X + 2)),$((Y + 2))"
                "$((X + WIDTH - 3)),$((Y + HEIGHT - 3))")
  local samples=()
  for _ in $(seq 1 40); do
    sleep 0.5
    import -window root "$work/shot.png" || fail "no screenshot"
    samples=()
    for point in "${points[@]}"; do
      samples+=("$(convert "$work/shot.png" -format "%[pixel:p{$point}]" info:)")
    done
    [ "${samples[0]}" = "$expected" ] && break
  done
  printf '%s\n' "${samples[@]}"
  "$closer" "$window" >&2 || fail "cannot close the window"
  for _ in $(seq 1 100); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$program_pid" 2>/dev/null && fail "closing the window did not end the program"
  wait "$program_pid"
  local status=$?
  program_pid=
  [ "$status" -eq 0 ] || fail "the program ended with exit code $status"
}

# True when there are samples and every one is the colour.
all_are() {
  local expected=$1
  shift
  [ "$#" -gt 0 ] || return 1
  for colour in "$@"; do
    [ "$colour" = "$expected" ] || return 1
  done
  return 0
}

# Not in a subshell: a failure inside must end the test.
sample_window "srgb(0,0,128)" 0 0 0.5 >"$work/blue"
mapfile -t blue <"$work/blue"
echo "cleared to (0, 0, 0.5): ${blue[*]}"
[ "${#blue[@]}" -eq 3 ] || fail "no samples"
all_are "srgb(0,0,128)" "${blue[@]}" || fail "the window does not show (0, 0, 128)"

sample_window "srgb(128,0,0)" 0.5 0 0 >"$work/red"
mapfile -t red <"$work/red"
echo "cleared to (0.5, 0, 0): ${red[*]}"
all_are "srgb(128,0,0)" "${red[@]}" || fail "the red window does not show (128, 0, 0)"
! all_are "srgb(0,0,128)" "${red[@]}" || fail "a red window passed for the blue one"
echo "PASS"
