#!/usr/bin/env bash
# CTest's launcher for every test program: runs the command on a private
# Xvfb screen of its own, whatever DISPLAY or WAYLAND_DISPLAY the caller
# has, so that no test opens a window on, or presses keys into, a screen
# someone may be watching, and no two test programs share a screen. A test
# that asks for no display at all (DISPLAY set to the empty string) runs
# without one. Under Wine (the command is wine-run.sh) the program gets a
# wineserver of its own too, whose desktop is that screen.
set -u
here=$(cd "$(dirname "$0")" && pwd)

# Nothing of a desktop session may reach the test.
unset WAYLAND_DISPLAY WAYLAND_SOCKET SDL_VIDEODRIVER XDG_RUNTIME_DIR

fail() {
  echo "private-screen-run: $*" >&2
  exit 1
}

# shellcheck source=../tests/privatescreen.sh
. "$here/../tests/privatescreen.sh"

if [ -n "${DISPLAY+set}" ] && [ -z "$DISPLAY" ]; then
  make_runtime_dir || exit 1
  "$@"
  status=$?
  rm -rf "$runtime_dir"
  exit $status
fi

mode=linux
exe=$1
wine_run=
if [ "$(basename "$1")" = wine-run.sh ]; then
  mode=wine
  wine_run=$1
  exe=$2
fi

start_private_screen 1280 1024
# The screen goes with this script even when CTest kills it on a timeout.
launcher=$$
(
  while kill -0 "$launcher" 2>/dev/null; do sleep 1; done
  kill "$xvfb_pid" 2>/dev/null
) >/dev/null 2>&1 &
watchdog=$!

"$@"
status=$?
kill "$watchdog" 2>/dev/null
stop_private_screen
exit $status
