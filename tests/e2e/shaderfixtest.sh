#!/usr/bin/env bash
# An edited shader source takes effect at the next size change, which
# compiles the sources again. Broken while the viewer runs, light.ps makes
# the rebuild fail: its boxes show, "shader-error.txt" is written, and the
# viewer goes on running without drawing. Put right, the next resize brings
# the floor back, and Escape still ends the viewer with exit code 0.
. "$(dirname "$0")/viewer.sh"

copy_sources "$work/viewer"
cp "$work/viewer/light.ps" "$work/light.ps.good"
start_viewer "$work/viewer"
client_size
wait_for_view start 8 3 -20 "$start_aspect" 60

printf '\n%s\n' 'this line is not HLSL' >>"$work/viewer/light.ps"
resize_viewer 640 480
answer_box "Unexpected error"
answer_box "light.ps"
answer_box "Error"
[ -s "$work/viewer/shader-error.txt" ] || fail "the failed rebuild wrote no shader-error.txt"
echo "shader-error.txt: $(head -n 1 "$work/viewer/shader-error.txt")"

# Nothing is drawn until a rebuild succeeds: the picture stays as it is,
# with the boxes' places left unpainted, and is not the start view at the
# new size that a frame would show. On weston the window keeps the last
# frame's buffer, over which weston goes on repainting what the boxes
# covered: there only the second holds.
grab waiting || fail "no screenshot"
sleep 1
grab waiting-later || fail "no screenshot"
kill -0 "$program_pid" 2>/dev/null || fail "the viewer ended after the failed rebuild"
[ "$desktop" = weston ] || cmp -s "$work/waiting.ppm" "$work/waiting-later.ppm" ||
  fail "the picture changes after a failed rebuild"
report=$(view_matches waiting 8 3 -20 "$(awk 'BEGIN { printf "%.6f", 640 / 480 }')")
[ $? -eq 1 ] || fail "a frame shows after the failed rebuild: $report"
[ -z "$(next_box)" ] || fail "another box shows: $(next_box)"
echo "after the failed rebuild: running, no frame drawn ($(tail -n 1 <<<"$report"))"

cp "$work/light.ps.good" "$work/viewer/light.ps"
resize_viewer 900 450
wait_for_view fixed 8 3 -20 2 60
[ -z "$(next_box)" ] || fail "a box shows after the fixed rebuild: $(next_box)"

quit_with_escape
expect_box_texts "File: *lightshaderclass.cpp*" \
  "Error compiling shader.  Check shader-error.txt for message." \
  "Could not initialize the light shader object."
echo "PASS"
