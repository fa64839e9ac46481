#!/usr/bin/env bash
# The display going away under the viewer: on weston the compositor is
# killed, on bare Xvfb the X server. The viewer ends within a few seconds
# with a non-zero exit code, its compiler program with it, and says so in
# one line on standard error (on X11 in place of Xlib's own, and without
# meeting the loss again on its way out). First, with no display at all,
# the viewer says there is none. Linux only: Wine has a display server of
# its own between.
. "$(dirname "$0")/viewer.sh"

if [ "$mode" = wine ]; then
  echo "SKIP: under Wine the display is Wine's"
  exit 77
fi
if [ "$desktop" = openbox ]; then
  echo "SKIP: the X server going away is tried on bare Xvfb"
  exit 77
fi

echo "--- no display"
copy_sources "$work/none"
(cd "$work/none" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$exe" >viewer.out 2>viewer.err)
grep -qx "No display: neither DISPLAY nor WAYLAND_DISPLAY is set." "$work/none/viewer.err" ||
  fail "no line saying there is no display: $(head -c 400 "$work/none/viewer.err")"
grep -q "Could not initialize Direct3D" "$work/none/viewer.err" ||
  fail "the viewer's own message is gone"
echo "no display: $(grep -m 1 'No display' "$work/none/viewer.err")"

echo "--- the display goes away ($desktop)"
copy_sources "$work/gone"
start_viewer "$work/gone"
wait_for_view first 8 3 -20 "$start_aspect" 60
compiler=$(pgrep -P "$program_pid" -x engine-hlslc)
[ -n "$compiler" ] || fail "no compiler program is running"
if [ "$desktop" = weston ]; then
  kill -KILL "$desktop_pid"
else
  kill -KILL "$xvfb_pid"
fi
desktop_pid=
viewer_ended 5 || fail "the viewer still runs 5 s after its display went away"
wait "$program_pid"
status=$?
program_pid=
[ "$status" -ne 0 ] || fail "exit code 0 after the display went away"
echo "the viewer ended with exit code $status"
for _ in $(seq 1 50); do
  [ "$(awk '{ print $3 }' "/proc/$compiler/stat" 2>/dev/null)" = Z ] && break
  [ -e "/proc/$compiler" ] || break
  sleep 0.1
done
state=$(awk '{ print $3 }' "/proc/$compiler/stat" 2>/dev/null)
[ -z "$state" ] || [ "$state" = Z ] || fail "the compiler program outlived the viewer"
[ "$(grep -c 'The display went away' "$work/gone/viewer.err")" -eq 1 ] ||
  fail "no single line saying the display went away: $(tail -c 400 "$work/gone/viewer.err")"
! grep -q '^X connection to\|^Xlib: ' "$work/gone/viewer.err" ||
  fail "Xlib spoke too: $(tail -c 400 "$work/gone/viewer.err")"
echo "said: $(grep 'The display went away' "$work/gone/viewer.err")"
echo "PASS"
