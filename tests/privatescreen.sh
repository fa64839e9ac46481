# Sourced by the end-to-end scripts: a private Xvfb screen, and a program
# started on it (natively, or under Wine when mode is wine) and its window.
# The sourcing script sets mode, exe and wine_run and defines fail.

# Starts Xvfb with a WIDTH x HEIGHT screen on a free display number and
# exports DISPLAY (under Wine, with a wineserver of its own). No other
# test's windows or key presses reach that screen. stop_private_screen ends
# it.
start_private_screen() {
  exec 3< <(Xvfb -displayfd 4 -screen 0 "${1}x${2}x24" -nolisten tcp 4>&1 2>/dev/null)
  xvfb_pid=$!
  local number
  read -r -t 20 number <&3 || fail "Xvfb did not start"
  export DISPLAY=:$number
  runtime_dir=
  if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    runtime_dir=$(mktemp -d)
    chmod 700 "$runtime_dir"
    export XDG_RUNTIME_DIR=$runtime_dir
  fi
  own_prefix=
  [ "$mode" != wine ] || use_own_wineserver
}

stop_private_screen() {
  kill "$xvfb_pid" 2>/dev/null
  [ -z "$runtime_dir" ] || rm -rf "$runtime_dir"
  if [ -n "${own_prefix:-}" ]; then
    WINEPREFIX=$own_prefix wineserver -k 2>/dev/null
    # The wineserver leaves its socket directory behind, named after the
    # prefix's device and inode; run as root, it is inside a temporary
    # directory of its own, which goes too.
    local server dir
    server=$(printf 'server-%x-%x' "$(stat -c %d "$own_prefix")" "$(stat -c %i "$own_prefix")")
    for dir in "${TMPDIR:-/tmp}"/wine-*/"$server"; do
      [ -d "$dir" ] || continue
      rm -rf "$dir"
      rmdir "$(dirname "$dir")" 2>/dev/null
    done
    rm -rf "${TMPDIR:-/tmp}/.wine-$(id -u)/$server"
    rm -rf "$own_prefix" "$own_prefix.lock"
  fi
}

# Under Wine, every program of one prefix shares one wineserver, whose
# desktop belongs to the display of the program that started it: programs
# on other screens would see that screen's size. A prefix of its own (the
# build's registry copied, its C: drive shared) gives the private screen a
# wineserver of its own.
use_own_wineserver() {
  local base
  base=$("$wine_run" --prefix "$exe") || fail "no Wine prefix"
  own_prefix=$(mktemp -d)
  cp -a "$base"/*.reg "$base"/.update-timestamp "$base"/dosdevices "$own_prefix"/ ||
    fail "cannot copy the Wine prefix"
  ln -s "$base/drive_c" "$own_prefix/drive_c"
  export WINEPREFIX=$own_prefix
}

# Starts exe with the given arguments; program_pid is its process (under
# Wine, the run script's).
start_program() {
  if [ "$mode" = wine ]; then
    "$wine_run" "$exe" "$@" &
  else
    "$exe" "$@" &
  fi
  program_pid=$!
}

# Sets window to the first visible window whose name matches the pattern,
# waiting up to 60 s (Wine may first have to set up its prefix); fails when
# the program ends before.
wait_for_window() {
  window=
  for _ in $(seq 1 600); do
    window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [ -n "$window" ] && return 0
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended before showing a window"
    sleep 0.1
  done
  fail "no window named $1"
}

# Kills the program if it still runs; under Wine the program is the run
# script's child.
stop_program() {
  [ -n "${program_pid:-}" ] || return 0
  local children
  children=$(ps -o pid= --ppid "$program_pid" 2>/dev/null)
  kill "$program_pid" $children 2>/dev/null
  program_pid=
}
