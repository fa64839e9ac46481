#!/usr/bin/env bash
# Held keys fly and turn the viewer's camera, as a person at the keyboard
# sees it: E (fly up) lowers the floor's far edge, which stays level; X
# (yaw) turns the view, so the edge no longer runs level across the window;
# R brings back the reset view, the floor from (0, 0, -10) looking along +z.
# Each key is held down, the picture watched, and the key let go.
. "$(dirname "$0")/viewer.sh"

# True when the far edge runs level through the three columns.
level() {
  [ $((left - centre)) -ge -1 ] && [ $((left - centre)) -le 1 ] &&
    [ $((right - centre)) -ge -1 ] && [ $((right - centre)) -le 1 ]
}

# Conditions on the held picture, against the rows before the key.
edge_sank() {
  [ "$centre" -ge $((start_row + 3)) ] && [ "$centre" -lt "$HEIGHT" ]
}
edge_tilted() {
  [ "$centre" -lt "$HEIGHT" ] && ! level
}
shows_reset_view() {
  view_matches held 0 0 -10 "$start_aspect" >/dev/null
}

copy_sources "$work/viewer"
start_viewer "$work/viewer"
client_size
wait_for_view start 8 3 -20 "$start_aspect" 60
outline start
start_row=$centre
echo "far edge at row $start_row of $HEIGHT"
focus_viewer

hold_key_until e edge_sank
grab_steady up
outline up
echo "after E: far edge at rows $left $centre $right"
edge_sank || fail "E did not lower the far edge (row $centre, from $start_row)"
level || fail "after E the far edge is not level"

hold_key_until r shows_reset_view
grab_steady reset
report=$(view_matches reset 0 0 -10 "$start_aspect") || fail "after R: $report"
echo "after R: $report"

hold_key_until x edge_tilted
grab_steady turned
outline turned
echo "after X: far edge at rows $left $centre $right"
edge_tilted || fail "X did not turn the view"

hold_key_until r shows_reset_view
grab_steady reset-again
report=$(view_matches reset-again 0 0 -10 "$start_aspect") || fail "after the second R: $report"
echo "after the second R: $report"

quit_with_escape
echo "PASS"
