#!/usr/bin/env bash
# The failures a user meets when starting the viewer with shader sources
# that are missing or do not compile: the message boxes in their order, each
# answered with Return, their texts, "shader-error.txt" in the working
# directory, and the viewer ending with exit code 0 once the last box is
# answered.
. "$(dirname "$0")/viewer.sh"

compile_failed='Error compiling shader.  Check shader-error.txt for message.'

# Appends a line that no HLSL compiler accepts.
break_source() {
  printf '\n%s\n' 'this line is not HLSL' >>"$1"
}

# Starts the viewer in the directory, answers the boxes titled as given,
# and expects the viewer to end with exit code 0.
start_and_answer() {
  local dir=$1 title
  shift
  start_viewer "$dir"
  for title in "$@"; do
    answer_box "$title"
  done
  expect_exit_zero "answering the last box"
}

echo "--- no shader sources in the working directory"
mkdir -p "$work/empty"
start_and_answer "$work/empty" "Missing Shader File" "Unexpected error" "Error"
expect_box_texts "color.vs" "File: *colorshaderclass.cpp*" \
  "Could not initialize the color shader object."
[ ! -e "$work/empty/shader-error.txt" ] || fail "a missing source wrote shader-error.txt"

echo "--- a syntax error in light.ps"
copy_sources "$work/light"
break_source "$work/light/light.ps"
start_and_answer "$work/light" "Unexpected error" "light.ps" "Error"
expect_box_texts "File: *lightshaderclass.cpp*" "$compile_failed" \
  "Could not initialize the light shader object."
[ -s "$work/light/shader-error.txt" ] || fail "no compiler messages in shader-error.txt"
grep -qi error "$work/light/shader-error.txt" || fail "shader-error.txt names no error"
echo "shader-error.txt: $(head -n 1 "$work/light/shader-error.txt")"

echo "--- a syntax error in color.vs"
copy_sources "$work/color"
break_source "$work/color/color.vs"
start_and_answer "$work/color" "color.vs" "Unexpected error" "Error"
expect_box_texts "$compile_failed" "File: *colorshaderclass.cpp*" \
  "Could not initialize the color shader object."
[ -s "$work/color/shader-error.txt" ] || fail "no compiler messages in shader-error.txt"
grep -qi error "$work/color/shader-error.txt" || fail "shader-error.txt names no error"
echo "shader-error.txt: $(head -n 1 "$work/color/shader-error.txt")"
echo "PASS"
