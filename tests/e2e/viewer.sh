# Sourced by the viewer's end-to-end tests. Each test runs the built viewer
# on a private Xvfb screen (natively, or under Wine when mode is wine) from a
# working directory of its own, looks at its window as a person would, and
# drives it with the keyboard.
#
#   NAME.sh linux ENGINE FRAMECHECK OUTPUT-DIR
#   NAME.sh wine ENGINE.EXE FRAMECHECK OUTPUT-DIR WINE-RUN SETCLIENTSIZE.EXE
#
# E2E_DESKTOP says what runs on the screen: bare (nothing, the default),
# openbox (a window manager) or weston (a Wayland desktop; the native
# viewer then runs as a Wayland client). The working directory,
# OUTPUT-DIR/NAME (NAME-DESKTOP on a desktop), keeps the test's screenshots
# and the viewer's output for a look after a failure.
set -uo pipefail
mode=$1
exe=$(realpath "$2")
framecheck=$(realpath "$3")
output_dir=$(realpath -m "$4")
wine_run=${5:+$(realpath "$5")}
set_client_size=${6:+$(realpath "$6")}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

desktop=${E2E_DESKTOP:-bare}
suffix=
[ "$desktop" = bare ] || suffix=-$desktop
if [ "$desktop" = weston ] && [ "$mode" = wine ]; then
  # CTest counts exit code 77 as skipped.
  echo "SKIP: Wine 8 has no Wayland driver; on a Wayland desktop it runs through XWayland, which is X11"
  exit 77
fi

. "$(dirname "${BASH_SOURCE[0]}")/../privatescreen.sh"

# Every test's screen is the same size, so the viewer's window is centred the
# same way on each.
start_private_screen 1280 1024
work=$output_dir/$(basename "$0" .sh)$suffix
rm -rf "$work"
mkdir -p "$work" || fail "cannot make $work"
trap 'stop_program; stop_private_screen' EXIT

# Under LeakSanitizer, the libraries of SDL's Wayland windows leave blocks
# that no program can free (see wayland-lsan-suppressions.txt).
if [ "$desktop" = weston ] && [[ ${LSAN_OPTIONS:-} == *suppressions=* ]]; then
  lsan_base=$(sed -n 's/.*suppressions=\([^:]*\).*/\1/p' <<<"$LSAN_OPTIONS")
  cat "$lsan_base" "$(dirname "${BASH_SOURCE[0]}")/wayland-lsan-suppressions.txt" \
    >"$work/lsan-suppressions.txt" || fail "cannot write the leak suppressions"
  export LSAN_OPTIONS=${LSAN_OPTIONS/suppressions=$lsan_base/suppressions=$work/lsan-suppressions.txt}
fi

# The projection's aspect ratio before any size change: the scene is first
# built for the window's outer size.
start_aspect=$(awk 'BEGIN { printf "%.6f", 800 / 600 }')

# Fills a directory with copies of the viewer's four HLSL sources, which the
# build keeps beside the executable.
copy_sources() {
  mkdir -p "$1"
  local name
  for name in light.vs light.ps color.vs color.ps; do
    cp "$(dirname "$exe")/$name" "$1/" || fail "no $name beside $exe"
  done
}

# Starts the viewer in the given directory, with its output in viewer.out
# and viewer.err there (under Wine, Wine's message-box trace goes to
# viewer.err when the viewer ends). Sets window once the Engine window
# shows.
start_viewer() {
  viewer_dir=$1
  box_titles=()
  answered_boxes=()
  cd "$viewer_dir" || fail "no directory $viewer_dir"
  WINEDEBUG=-all,+msgbox start_program >viewer.out 2>viewer.err
  cd "$work" || fail "no directory $work"
  if [ "$desktop" = weston ]; then
    # A Wayland window has no X window, and shows once the viewer has drawn
    # into it: the tests look at weston's output.
    window=$weston_window
  else
    wait_for_window '^Engine$'
  fi
}

# The size of the window's client area, as WIDTH and HEIGHT. The viewer's X
# window is its client area on both builds, with or without a window
# manager. On weston, also sets client_x and client_y, the client area's
# place on the output, once the viewer has drawn.
client_size() {
  if [ "$desktop" = weston ]; then
    local deadline=$((SECONDS + 60))
    until grab client; do
      kill -0 "$program_pid" 2>/dev/null || fail "the viewer ended before showing a frame"
      [ "$SECONDS" -lt "$deadline" ] || fail "no frame of the viewer on weston's output"
      sleep 0.1
    done
  else
    eval "$(xdotool getwindowgeometry --shell "$window")" || fail "the Engine window went away"
  fi
}

# Takes a screenshot of the client area into NAME.ppm. On weston it is cut
# out of a screenshot of the output, and sets client_x, client_y, WIDTH and
# HEIGHT; it fails while no frame of the viewer shows there.
grab() {
  if [ "$desktop" = weston ]; then
    import -window "$window" -depth 8 "$work/desktop.ppm" 2>/dev/null &&
      read -r client_x client_y WIDTH HEIGHT \
        < <("$framecheck" client "$work/desktop.ppm" "$work/$1.ppm" 2>/dev/null)
  else
    import -window "$window" -depth 8 "$work/$1.ppm" 2>/dev/null
  fi
}

# DXVK's Present, scaling the back buffer to the window, darkens the
# window's last column and row and draws the picture up to a row higher
# than the back buffer holds it (Wine's own Direct3D 11 and the Linux
# platform do neither); the rest must still be the view, within the band
# framecheck leaves around the outline.
dxvk_scaled_present=
view_options=()
if [ "$mode" = wine ] && [ "${ENGINE_WINE_D3D11:-}" = dxvk ]; then
  dxvk_scaled_present=1
  view_options=(--not-last-column-and-row)
fi

# Checks NAME.ppm against the view from the eye point X Y Z with the start
# orientation and the given aspect ratio; prints framecheck's report.
view_matches() {
  "$framecheck" view "$work/$1.ppm" "$2" "$3" "$4" "$5" "${view_options[@]}" 2>&1
}

# Polls the window until it shows the view from X Y Z with the given aspect
# ratio, for up to the given seconds; the last picture stays in NAME.ppm,
# and on weston its size in view_size. Fails with framecheck's last report
# when it never does.
view_size=
wait_for_view() {
  local name=$1 x=$2 y=$3 z=$4 aspect=$5 seconds=$6 report="no screenshot"
  local deadline=$((SECONDS + seconds))
  while :; do
    if grab "$name"; then
      report=$(view_matches "$name" "$x" "$y" "$z" "$aspect") && break
    fi
    kill -0 "$program_pid" 2>/dev/null || fail "the viewer ended while showing: $report"
    [ "$SECONDS" -lt "$deadline" ] || fail "no view from ($x, $y, $z) within $seconds s: $report"
    sleep 0.1
  done
  [ "$desktop" != weston ] || view_size="$WIDTH $HEIGHT"
  echo "$name: $report"
}

# Sets left, centre and right to the first rows of NAME.ppm that are not
# the clear colour, in three columns across the window.
outline() {
  read -r left centre right < <("$framecheck" outline "$work/$1.ppm") ||
    fail "cannot read the outline of $1"
}

# Holds KEY down until the picture satisfies the test named by the second
# argument (a function of left, centre and right), then lets it go; fails
# after 20 s. The viewer moves the camera once per frame while the key is
# down, so how far it gets depends on the frame rate: the tests only rely on
# a change that any amount of movement shows.
hold_key_until() {
  local key=$1 condition=$2
  local deadline=$((SECONDS + 20))
  xdotool keydown "$key"
  while :; do
    if grab held && outline held && "$condition"; then
      break
    fi
    if [ "$SECONDS" -ge "$deadline" ] || ! kill -0 "$program_pid" 2>/dev/null; then
      xdotool keyup "$key"
      fail "holding $key did not change the picture as expected"
    fi
  done
  xdotool keyup "$key"
}

# Grabs NAME.ppm once two pictures in a row agree: the frames after a key is
# let go all show the same view.
grab_steady() {
  local previous=
  for _ in $(seq 1 50); do
    grab "$1" || fail "no screenshot"
    local now
    now=$(md5sum <"$work/$1.ppm")
    [ "$now" = "$previous" ] && return 0
    previous=$now
    sleep 0.1
  done
  fail "the picture does not settle"
}

# Gives the viewer's window the keyboard: on bare Xvfb directly, as a click
# would, since no window manager does it; openbox activates it as a task
# bar would. Weston gives the keyboard to the window it showed last, and
# back to the one below when a box goes; a click would leave the pointer,
# which weston draws, over the picture.
focus_viewer() {
  case $desktop in
    bare) timeout 10 xdotool windowfocus --sync "$window" || fail "cannot focus the Engine window" ;;
    openbox) timeout 10 xdotool windowactivate --sync "$window" 2>/dev/null || fail "cannot activate the Engine window" ;;
    weston) ;;
  esac
}

# Drags with the given mouse button and Super held, from X Y to X Y in one
# move, as weston's bindings to move (left) and resize (right) a window
# take it. One move makes one new size: each size rebuilds the scene.
# (xdotool's "super" may land on a key without the modifier; Super_L has
# it.)
weston_drag() {
  xdotool mousemove "$2" "$3"
  sleep 0.2
  xdotool keydown Super_L mousedown "$1"
  sleep 0.1
  xdotool mousemove "$4" "$5"
  sleep 0.1
  xdotool mouseup "$1" keyup Super_L
  park_pointer
}

# Changes the client area's size as a user dragging the frame would. Under
# Wine a program of its own asks for it (see setclientsize.cpp); with a
# window manager, the request goes through it. On weston the window is
# first moved to the output's top left, to have room to grow, and then
# resized from its bottom right corner. Weston resizes from the size of
# the last frame the viewer drew, which may be neither the size asked for
# last nor what a picture shows after a failed rebuild: the drag starts
# from the size of the last view seen.
resize_viewer() {
  if [ "$desktop" = weston ]; then
    client_size
    local width height
    read -r width height <<<"${view_size:-$WIDTH $HEIGHT}"
    local x=$((client_x + width / 2)) y=$((client_y + height / 2))
    weston_drag 1 "$x" "$y" $((x + 40 - client_x)) $((y + 60 - client_y))
    local deadline=$((SECONDS + 10))
    until grab moved && [ "$client_x $client_y" = "40 60" ]; do
      [ "$SECONDS" -lt "$deadline" ] || fail "cannot move the Engine window to (40, 60)"
      sleep 0.1
    done
    x=$((client_x + width - 20))
    y=$((client_y + height - 20))
    weston_drag 3 "$x" "$y" $((x + $1 - width)) $((y + $2 - height))
  elif [ "$mode" = wine ]; then
    "$wine_run" "$set_client_size" "$1" "$2" || fail "cannot resize the window"
  else
    xdotool windowsize "$window" "$1" "$2" || fail "cannot resize the window"
  fi
}

# True once the viewer has ended, waiting at most the given seconds.
viewer_ended() {
  local deadline=$((SECONDS + $1))
  while kill -0 "$program_pid" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# Waits for the viewer to end and fails unless it returned 0.
expect_exit_zero() {
  local what=$1
  viewer_ended 30 || fail "$what did not end the viewer"
  wait "$program_pid"
  local status=$?
  program_pid=
  [ "$status" -eq 0 ] || fail "$what: exit code $status, expected 0"
  echo "$what: the viewer ended with exit code 0"
}

# Presses Escape in the viewer's window and expects it to end with 0. A
# freshly focused Wine window may miss the first press, as a user's would.
quit_with_escape() {
  for _ in 1 2 3; do
    focus_viewer
    xdotool keydown Escape
    sleep 0.3
    xdotool keyup Escape
    viewer_ended 5 && break
  done
  expect_exit_zero "Escape"
}

# Prints "ID TITLE" for each top-level window on the screen that is mapped,
# other than the viewer's. SDL's message boxes have no class, which
# xdotool's search passes over, so xwininfo lists them; openbox puts every
# window in a frame of its own, and lists the windows it manages on the
# root window. On Wayland SDL's boxes are zenity's, the viewer's children:
# there ID is zenity's process and TITLE the title it was given. A zenity
# without a title is no box (newer SDLs first ask zenity its version), nor
# one that ended while it was looked at.
other_windows() {
  local id title
  if [ "$desktop" = weston ]; then
    for id in $(pgrep -P "$program_pid" -x zenity); do
      title=$( (tr '\0' '\n' <"/proc/$id/cmdline") 2>/dev/null | sed -n '/^--title$/{n;p;q}')
      [ -n "$title" ] && echo "$id $title"
    done
    return 0
  fi
  if [ "$desktop" = openbox ]; then
    xprop -root -notype _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*' |
      while read -r id; do
        xwininfo -id "$id" 2>/dev/null | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\) "\(.*\)"$/\1 \2/p'
      done
  else
    xwininfo -root -children 2>/dev/null |
      sed -n 's/^ *\(0x[0-9a-f]*\) "\(.*\)": .*/\1 \2/p'
  fi |
    while read -r id title; do
      [ "$((id))" -eq "$window" ] && continue
      xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && echo "$id $title"
    done
}

# The message boxes of the current run: their titles as they showed, and
# "ID TITLE" of each one answered.
box_titles=()
answered_boxes=()

# Prints "ID TITLE" of the first box on the screen that was not answered
# yet. Under Wine, an answered box's window can stay mapped for a moment
# after the next box shows; on Linux the next box may reuse its window
# under another title.
next_box() {
  other_windows | grep -vxF -f <(printf '%s\n' "${answered_boxes[@]}") | head -n 1
}

# Waits for the next message box, checks that its title is the one given,
# and answers it with Return as a user would, until it has gone.
answer_box() {
  local expected=$1 id= title= deadline=$((SECONDS + 60))
  while :; do
    read -r id title < <(next_box)
    [ -n "$id" ] && break
    kill -0 "$program_pid" 2>/dev/null || fail "the viewer ended before a box titled $expected"
    [ "$SECONDS" -lt "$deadline" ] ||
      fail "no box titled $expected; windows: $(other_windows | tr "\n" ";")"
    sleep 0.1
  done
  [ "$title" = "$expected" ] || fail "a box titled '$title' shows where '$expected' was expected"
  echo "box: $title"
  box_titles+=("$title")
  answered_boxes+=("$id $title")
  # Weston gives a new window the keyboard, once it shows: zenity may not
  # have shown it yet, so Return is pressed more often there.
  local tries=3 tenths=100
  [ "$desktop" != weston ] || { tries=30; tenths=10; }
  for _ in $(seq 1 "$tries"); do
    case $desktop in
      bare) timeout 10 xdotool windowfocus --sync "$id" >/dev/null 2>&1 ;;
      openbox) timeout 10 xdotool windowactivate --sync "$id" >/dev/null 2>&1 ;;
    esac
    xdotool key Return
    # Answered once it has gone, another box shows or the viewer has ended.
    for _ in $(seq 1 "$tenths"); do
      other_windows | grep -qxF "$id $title" || return 0
      [ -z "$(next_box)" ] || return 0
      kill -0 "$program_pid" 2>/dev/null || return 0
      sleep 0.1
    done
  done
  fail "the box titled $expected does not go away on Return"
}

# Checks the texts of the message boxes answered so far, given as glob
# patterns in the order in which the boxes showed. On Linux each box writes
# "caption: text" to standard error as it shows; under Wine, its message-box
# trace names each text (readable once the viewer has ended).
expect_box_texts() {
  local log=$viewer_dir/viewer.err pattern text i=0
  [ "${#box_titles[@]}" -eq "$#" ] || fail "${#box_titles[@]} boxes showed, expected $#"
  if [ "$mode" = wine ]; then
    local texts=()
    mapfile -t texts < <(sed -n 's/.*trace:msgbox:MSGBOX_OnInit L"\(.*\)"$/\1/p' "$log")
    [ "${#texts[@]}" -eq "$#" ] || fail "${#texts[@]} box texts in Wine's trace, expected $#"
    for pattern in "$@"; do
      [[ ${texts[$i]} == $pattern ]] || fail "box $((i + 1)) says '${texts[$i]}', expected '$pattern'"
      i=$((i + 1))
    done
  else
    # Each box's line comes after the one before.
    local from=1 found
    for pattern in "$@"; do
      found=
      while IFS= read -r text; do
        from=$((from + 1))
        if [[ $text == "${box_titles[$i]}: "$pattern ]]; then
          found=1
          break
        fi
      done < <(tail -n +"$from" "$log")
      [ -n "$found" ] || fail "box $((i + 1)), ${box_titles[$i]}, did not say '$pattern' on standard error"
      i=$((i + 1))
    done
  fi
  echo "box texts: $*"
}
