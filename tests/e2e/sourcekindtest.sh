#!/usr/bin/env bash
# Shader sources that are no file to compile: a FIFO that nothing writes,
# a link to /dev/zero, and a 2 GiB file (sparse, so it costs no disk). Each
# is refused at once with the boxes of a source that does not compile and
# "shader-error.txt" naming the file and why; the viewer ends with exit code
# 0 once the last box is answered. Under Wine, where the source is read by
# Windows' rules, only the FIFO is tried (Wine reads it as empty).
. "$(dirname "$0")/viewer.sh"

compile_failed='Error compiling shader.  Check shader-error.txt for message.'

# try NAME WHY MAKE...: replaces NAME with what the command makes of it
# ("$1" is the path) and expects WHY in shader-error.txt.
try() {
  local name=$1 why=$2 dir=$work/$3
  shift 3
  echo "--- $name: $*"
  copy_sources "$dir"
  rm -f "$dir/$name"
  "$@" "$dir/$name" || fail "cannot make $name"
  local began=$SECONDS
  start_viewer "$dir"
  answer_box "Unexpected error"
  answer_box "$name"
  answer_box "Error"
  expect_exit_zero "answering the last box"
  expect_box_texts "File: *lightshaderclass.cpp*" "$compile_failed" \
    "Could not initialize the light shader object."
  echo "boxes answered after $((SECONDS - began)) s"
  [ -s "$dir/shader-error.txt" ] || fail "no messages in shader-error.txt"
  if [ "$mode" != wine ]; then
    grep -q "$name: error: .*$why" "$dir/shader-error.txt" ||
      fail "shader-error.txt does not say '$name: ... $why': $(head -c 300 "$dir/shader-error.txt")"
  fi
  echo "shader-error.txt: $(head -n 1 "$dir/shader-error.txt")"
}

link_to_zero() { ln -s /dev/zero "$1"; }
two_gib() { truncate -s 2G "$1"; }

try light.vs "is a FIFO, not a regular file" fifo mkfifo
if [ "$mode" != wine ]; then
  try light.ps "is a character device, not a regular file" zero link_to_zero
  try light.vs "is 2147483648 bytes, more than the 16 MiB a source may be" large two_gib
fi
echo "PASS"
