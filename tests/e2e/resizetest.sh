#!/usr/bin/env bash
# A size change rebuilds the viewer's scene for the new client area and
# brings the camera back to its start: after flying up (E) and after turning
# (X), a resize shows the view from (8, 3, -20) looking along +z, at the
# rows and columns that the new size's projection puts it. The wide size
# shows the floor's side edges; the same picture must not pass for the
# start view stretched from the old 4:3 projection.
. "$(dirname "$0")/viewer.sh"

# True when the outline differs from the one the start view showed.
moved_from_start() {
  [ "$left $centre $right" != "$start_rows" ]
}

# Resizes the client area and waits for the start view at that size.
resize_and_expect_start() {
  local width=$1 height=$2 aspect
  resize_viewer "$width" "$height"
  aspect=$(awk -v w="$width" -v h="$height" 'BEGIN { printf "%.6f", w / h }')
  wait_for_view "resized-$width-$height" 8 3 -20 "$aspect" 60
  client_size
  [ "$WIDTH" -eq "$width" ] && [ "$HEIGHT" -eq "$height" ] ||
    fail "the client area is $WIDTH x $HEIGHT, expected $width x $height"
}

copy_sources "$work/viewer"
start_viewer "$work/viewer"
client_size
wait_for_view start 8 3 -20 "$start_aspect" 60
outline start
start_rows="$left $centre $right"
focus_viewer

hold_key_until e moved_from_start
grab_steady up
outline up
echo "after E: far edge at rows $left $centre $right"
resize_and_expect_start 1000 400
report=$(view_matches resized-1000-400 8 3 -20 "$start_aspect")
[ $? -eq 1 ] || fail "the wide view passed for a stretched 4:3 one: $report"
echo "as a stretched 4:3 view: rejected ($(tail -n 1 <<<"$report"))"

focus_viewer
outline resized-1000-400
start_rows="$left $centre $right"
hold_key_until x moved_from_start
grab_steady turned
outline turned
echo "after X: far edge at rows $left $centre $right"
resize_and_expect_start 640 480

quit_with_escape
echo "PASS"
