# Sourced by the end-to-end scripts: a private Xvfb screen, and a program
# started on it (natively, or under Wine when mode is wine) and its window.
# The sourcing script sets mode, exe and wine_run and defines fail; it may
# set desktop to what runs on the screen: bare (nothing, the default),
# openbox (an EWMH window manager) or weston (a Wayland desktop nested in
# the screen, whose programs get no DISPLAY).

# Makes a private runtime directory (mode 700: Vulkan's, Wine's and
# Wayland's files go there, never into the session's), exports
# XDG_RUNTIME_DIR and sets runtime_dir to it; rm -rf "$runtime_dir" removes
# it. Everything that runs the platform outside a session gets its
# directory here.
make_runtime_dir() {
  runtime_dir=$(mktemp -d) || return 1
  chmod 700 "$runtime_dir"
  export XDG_RUNTIME_DIR=$runtime_dir
}

# Starts Xvfb with a WIDTH x HEIGHT screen on a free display number and
# exports DISPLAY (under Wine, with a wineserver of its own), then the
# desktop. No other test's windows or key presses reach that screen.
# stop_private_screen ends it.
start_private_screen() {
  desktop=${desktop:-bare}
  runtime_dir=
  own_prefix=
  desktop_pid=
  exec 3< <(Xvfb -displayfd 4 -screen 0 "${1}x${2}x24" -nolisten tcp 4>&1 2>/dev/null)
  xvfb_pid=$!
  local number
  read -r -t 20 number <&3 || screen_failed "Xvfb did not start"
  export DISPLAY=:$number
  # Wayland's sockets live there: weston always gets a directory of its own.
  if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ "$desktop" = weston ]; then
    make_runtime_dir || screen_failed "no runtime directory"
  fi
  [ "$mode" != wine ] || use_own_wineserver
  case $desktop in
    bare) ;;
    openbox) start_openbox ;;
    weston) start_weston "$1" "$2" ;;
    *) screen_failed "unknown desktop $desktop" ;;
  esac
}

# Fails while the screen starts, before the sourcing script has set up its
# cleanup: what was started goes first.
screen_failed() {
  stop_private_screen
  fail "$@"
}

# Starts openbox and waits until it has finished starting: it names
# itself on the root window early, but a window mapped while it still reads
# its configuration and theme (slow on a cold machine) was seen never to be
# managed, and SDL waits for the map without end. openbox runs its
# --startup command once it is up. On a loaded machine it has been seen to
# end at once now and then; a second start gets through.
start_openbox() {
  local log ready attempt
  log=$(mktemp)
  ready=$(mktemp -u)
  for attempt in 1 2 3; do
    openbox --sm-disable --startup "touch $ready" >"$log" 2>&1 &
    desktop_pid=$!
    for _ in $(seq 1 300); do
      if [ -e "$ready" ] && xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        rm -f "$log" "$ready"
        return 0
      fi
      kill -0 "$desktop_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$desktop_pid" 2>/dev/null
    wait "$desktop_pid" 2>/dev/null
    echo "openbox did not start (attempt $attempt): $(grep -v 'menu file' "$log" | tail -n 2)" >&2
  done
  rm -f "$log" "$ready"
  screen_failed "openbox did not start"
}

# Starts weston with its X11 backend: its output, WIDTH x HEIGHT, is an X
# window covering the screen, and it takes its keyboard and pointer from
# the screen, so that xdotool drives it. Exports WAYLAND_DISPLAY and
# sets weston_window. The background is a plain green, which no picture of
# the viewer has.
start_weston() {
  printf '%s\n' '[core]' 'idle-time=0' '[shell]' 'background-color=0xff00c000' \
    'panel-position=none' 'locking=false' 'animation=none' 'startup-animation=none' \
    >"$runtime_dir/weston.ini"
  # Now and then weston's first connection to a new Xvfb fails, before it
  # says anything; a second start gets through.
  local attempt
  weston_window=
  for attempt in 1 2 3; do
    weston --config="$runtime_dir/weston.ini" --backend=x11-backend.so --socket=wayland-engine \
      --use-pixman --width="$1" --height="$2" >"$runtime_dir/weston.log" 2>&1 &
    desktop_pid=$!
    for _ in $(seq 1 200); do
      weston_window=$(xdotool search --onlyvisible --class '^Weston Compositor$' 2>/dev/null | head -n 1)
      [ -n "$weston_window" ] && [ -S "$runtime_dir/wayland-engine" ] && break 2
      kill -0 "$desktop_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$desktop_pid" 2>/dev/null
    wait "$desktop_pid" 2>/dev/null
    weston_window=
    echo "weston did not start (attempt $attempt): $(grep -v '^ ' "$runtime_dir/weston.log" | tail -n 2)" >&2
  done
  [ -n "$weston_window" ] || screen_failed "weston did not start"
  export WAYLAND_DISPLAY=wayland-engine
  timeout 10 xdotool windowfocus --sync "$weston_window" || screen_failed "cannot focus weston"
  # Pointer motion reaches weston once its shell has drawn the background.
  for _ in $(seq 1 200); do
    [ "$(import -window "$weston_window" -crop 1x1+0+0 -depth 8 txt:- 2>/dev/null | grep -o '#00C000')" ] && break
    sleep 0.1
  done
  park_pointer
}

# Moves the pointer to the screen's bottom right corner, where weston, which
# draws it, places no window. Weston moves its pointer by the X pointer's
# steps and stops it at the output's edges, so that a step it missed would
# leave the two apart: through the top left corner, both come to the same
# place.
park_pointer() {
  local width height
  read -r width height < <(xdotool getdisplaygeometry)
  xdotool mousemove 0 0
  sleep 0.05
  xdotool mousemove $((width - 1)) $((height - 1))
}

stop_private_screen() {
  [ -z "${desktop_pid:-}" ] || kill "$desktop_pid" 2>/dev/null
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
  base=$("$wine_run" --prefix "$exe") || screen_failed "no Wine prefix"
  own_prefix=$(mktemp -d)
  cp -a "$base"/*.reg "$base"/.update-timestamp "$base"/dosdevices "$own_prefix"/ ||
    screen_failed "cannot copy the Wine prefix"
  ln -s "$base/drive_c" "$own_prefix/drive_c"
  export WINEPREFIX=$own_prefix
}

# Starts exe with the given arguments; program_pid is its process (under
# Wine, the run script's). On weston it is a Wayland client.
start_program() {
  if [ "$mode" = wine ]; then
    "$wine_run" "$exe" "$@" &
  elif [ "$desktop" = weston ]; then
    # With DISPLAY set too, SDL would take the X11 driver.
    env -u DISPLAY SDL_VIDEODRIVER=wayland "$exe" "$@" &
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
  # What the screen shows instead, and whether its desktop still runs.
  echo "--- top-level windows:"
  xwininfo -root -tree 2>&1 | sed -n 's/^  \{5,9\}\(0x[0-9a-f]* ".*"\).*/\1/p' | head -n 20
  xdotool search --name "$1" 2>/dev/null | while read -r id; do
    xwininfo -id "$id" 2>&1 | grep -E 'Map State|geometry'
  done
  [ -z "${desktop_pid:-}" ] || kill -0 "$desktop_pid" 2>/dev/null || echo "--- the desktop ($desktop) has ended"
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
