#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end the viewer within a second whatever it is
# doing, with everything it started: during a compile that would run for
# half a minute (its compiler program goes too), and while a message box
# shows (SDL's X11 box is a forked child of the viewer, and on Wayland a
# zenity): afterwards no window of it is on the screen and none of its
# processes runs. Linux only: under Wine the signal reaches Wine's loader.
. "$(dirname "$0")/viewer.sh"

if [ "$mode" = wine ]; then
  echo "SKIP: the Windows build's signals are Wine's"
  exit 77
fi

# The define chain doubles at each step; the preprocessor evaluating X40
# takes far longer than the test, with little memory.
runaway_source() {
  {
    echo '#define X0 1'
    for i in $(seq 1 40); do echo "#define X$i (X$((i - 1))+X$((i - 1)))"; done
    echo '#if X40 > 0'
    echo '#endif'
    cat "$1"
  } >"$1.new" && mv "$1.new" "$1"
}

# True while the process runs (a zombie no longer does).
alive() {
  local state
  state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

# Sends SIGNAL to the viewer and expects it, and the processes given, gone
# within a second, and none of its windows left on the screen.
signal_and_expect_gone() {
  local signal=$1
  shift
  local began now
  began=$(date +%s%N)
  kill -s "$signal" "$program_pid" || fail "cannot signal the viewer"
  local pid left
  while :; do
    left=
    alive "$program_pid" && left="$left viewer"
    for pid in "$@"; do
      alive "$pid" && left="$left $pid($(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | cut -c1-40))"
    done
    [ -z "$left" ] && break
    now=$(date +%s%N)
    [ $(((now - began) / 1000000)) -lt 1000 ] || fail "SIG$signal: still running after a second:$left"
    sleep 0.02
  done
  now=$(date +%s%N)
  wait "$program_pid"
  local status=$?
  program_pid=
  echo "SIG$signal: the viewer and $# processes of its own gone after $(((now - began) / 1000000)) ms (status $status)"
  [ "$status" -ne 0 ] || fail "SIG$signal: exit status 0"
  # What an X server shows once its clients are gone.
  if [ "$desktop" != weston ]; then
    sleep 0.2
    xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "\(.*\)": .*/\1 \2/p' |
      while read -r id title; do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && echo "$id $title"
      done >"$work/left-windows.txt"
    [ ! -s "$work/left-windows.txt" ] || fail "SIG$signal: windows left: $(tr '\n' ';' <"$work/left-windows.txt")"
  fi
}

# The viewer's own processes: its compiler program and a box's.
children() {
  pgrep -P "$program_pid" | tr '\n' ' '
}

echo "--- SIGTERM during a compile"
copy_sources "$work/compile"
runaway_source "$work/compile/light.vs"
start_viewer "$work/compile"
compiler=
for _ in $(seq 1 100); do
  compiler=$(pgrep -P "$program_pid" -x engine-hlslc)
  # Busy compiling: its CPU time grows.
  [ -n "$compiler" ] && [ "$(awk '{ print $14 }' "/proc/$compiler/stat" 2>/dev/null || echo 0)" -gt 20 ] && break
  sleep 0.1
done
[ -n "$compiler" ] || fail "no compiler program is running"
signal_and_expect_gone TERM $(children)

for signal in INT HUP; do
  echo "--- SIG$signal while a box shows"
  copy_sources "$work/box-$signal"
  printf '\n%s\n' 'this line is not HLSL' >>"$work/box-$signal/light.ps"
  start_viewer "$work/box-$signal"
  box=
  for _ in $(seq 1 300); do
    box=$(next_box)
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || fail "no box shows"
  echo "box: $box"
  signal_and_expect_gone "$signal" $(children)
done
echo "PASS"
