#!/usr/bin/env bash
# The viewer's first frame as a person starting it sees it: dark blue above
# the floor's far edge and the lit floor below it, at the rows where the
# start camera (8, 3, -20) and the projection put them in the window's
# client area. The frame is kept as first-frame.png in the output directory
# (first-frame-DESKTOP.png on a desktop).
#
# Pictures that are not that view must fail the same check: the frame moved
# down by three rows, the frame judged as the view from another eye point,
# and the frame of a viewer whose pixel program paints the floor grey.
. "$(dirname "$0")/viewer.sh"

# Judges a picture that must not pass for the start view.
expect_rejected() {
  local what=$1 report status
  shift
  report=$(view_matches "$@")
  status=$?
  [ "$status" -ne 0 ] || fail "$what passed for the view from the start camera: $report"
  [ "$status" -eq 1 ] || fail "$what could not be judged: $report"
  echo "$what: rejected ($(tail -n 1 <<<"$report"))"
}

copy_sources "$work/viewer"
start_viewer "$work/viewer"
client_size
echo "client area $WIDTH x $HEIGHT"
wait_for_view first 8 3 -20 "$start_aspect" 60
convert "$work/first.ppm" "$output_dir/first-frame$suffix.png" || fail "cannot save the first frame"
echo "saved $output_dir/first-frame$suffix.png"
quit_with_escape

# Three more rows of dark blue at the top, three fewer at the bottom. A
# frame of DXVK's scaled Present already sits up to a row high (viewer.sh):
# three rows below the view is four below that frame.
rows=3
[ -z "$dxvk_scaled_present" ] || rows=4
convert "$work/first.ppm" -background 'rgb(0,0,128)' -gravity north -splice 0x$rows \
  -gravity south -chop 0x$rows -depth 8 "$work/shifted.ppm" || fail "cannot shift the frame"
expect_rejected "the first frame three rows lower" shifted 8 3 -20 "$start_aspect"
expect_rejected "the first frame as the view from (0, 0, -10)" first 0 0 -10 "$start_aspect"

copy_sources "$work/grey"
sed -i 's/return saturate(input.color);/return saturate(input.color) * float4(0.5f, 0.5f, 0.5f, 1.0f);/' \
  "$work/grey/light.ps"
grep -q 'float4(0.5f' "$work/grey/light.ps" || fail "light.ps no longer has the line to change"
start_viewer "$work/grey"
# Judged once a frame shows: dark blue at the top and something else below.
shown=
for _ in $(seq 1 600); do
  if grab grey && outline grey && [ "$centre" -gt 0 ] && [ "$centre" -lt "$HEIGHT" ]; then
    shown=1
    break
  fi
  kill -0 "$program_pid" 2>/dev/null || fail "the viewer with the grey floor ended"
  sleep 0.1
done
[ -n "$shown" ] || fail "the viewer with the grey floor shows no frame"
expect_rejected "the frame with a grey floor" grey 8 3 -20 "$start_aspect"
quit_with_escape
echo "PASS"
