#!/usr/bin/env bash
# Sources that crash the HLSL compiler library (on Linux the compiler runs
# in a program of its own beside the viewer) put in place of light.vs and
# light.ps: the same boxes in the same order as for any source that does
# not compile, "shader-error.txt" with the compiler's word, and the viewer
# ending with exit code 0 once the last box is answered.
. "$(dirname "$0")/viewer.sh"

fixtures=$(cd "$(dirname "$0")/../../.." && pwd)/shared/fixtures/compiler-crashes
compile_failed='Error compiling shader.  Check shader-error.txt for message.'

for name in light.vs light.ps; do
  echo "--- $name from $fixtures"
  [ -f "$fixtures/$name" ] || fail "no fixture $fixtures/$name"
  dir=$work/${name/./-}
  copy_sources "$dir"
  cp "$fixtures/$name" "$dir/$name"
  start_viewer "$dir"
  answer_box "Unexpected error"
  answer_box "$name"
  answer_box "Error"
  expect_exit_zero "answering the last box"
  expect_box_texts "File: *lightshaderclass.cpp*" "$compile_failed" \
    "Could not initialize the light shader object."
  [ -s "$dir/shader-error.txt" ] || fail "no compiler messages in shader-error.txt"
  grep -q "$name" "$dir/shader-error.txt" || fail "shader-error.txt does not name $name"
  grep -qi error "$dir/shader-error.txt" || fail "shader-error.txt names no error"
  echo "shader-error.txt: $(head -n 1 "$dir/shader-error.txt")"
done
echo "PASS"
