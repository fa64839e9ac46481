#!/usr/bin/env bash
# Runs a Windows executable under Wine for CTest. The prefix lives in the
# build tree next to the executable's bin/ folder unless WINEPREFIX is set.
# wine-run.sh --prefix EXE only makes sure the prefix exists and names it.
# ENGINE_WINE_D3D11 chooses the Direct3D 11 the program gets: wined3d
# (Wine's own, the default) or dxvk (DXVK, installed by the dxvk package's
# dxvk-setup in a prefix of its own, wineprefix-dxvk).
prefix_only=
if [ "$1" = --prefix ]; then
  prefix_only=1
  shift
fi
exe=$1
shift
bindir=$(cd "$(dirname "$exe")" && pwd)
case ${ENGINE_WINE_D3D11:=wined3d} in
  wined3d) default_prefix=$(dirname "$bindir")/wineprefix ;;
  dxvk)
    default_prefix=$(dirname "$bindir")/wineprefix-dxvk
    # DXVK's log goes to stderr only: by default it also writes files into
    # the working directory, which for some tests is the source tree.
    export DXVK_LOG_PATH=none DXVK_STATE_CACHE=0
    ;;
  *)
    echo "wine-run: ENGINE_WINE_D3D11 is wined3d or dxvk, not $ENGINE_WINE_D3D11" >&2
    exit 1
    ;;
esac
export ENGINE_WINE_D3D11
export WINEPREFIX=${WINEPREFIX:-$default_prefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

# Tests run in parallel; only one of them may create the prefix.
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
  # A crashing program would otherwise wait on Wine's crash dialog until the
  # test times out; without it the backtrace goes to stderr and it ends.
  if ! grep -q '"ShowCrashDialog"=dword:00000000' "$WINEPREFIX/user.reg" 2>/dev/null; then
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
      >/dev/null 2>&1 </dev/null
    wineserver -w
  fi
  if [ "$ENGINE_WINE_D3D11" = dxvk ] && [ ! -L "$WINEPREFIX/drive_c/windows/system32/d3d11.dll" ]; then
    command -v dxvk-setup >/dev/null || {
      echo "wine-run: no dxvk-setup (the dxvk package) to install DXVK with" >&2
      exit 1
    }
    # DXVK divides by the refresh rate at the first Present, and Wine's
    # XRandR modes of an Xvfb screen have none (0 Hz); without XRandR Wine
    # gives 60 Hz.
    if ! dxvk-setup install -y --stable >/dev/null 2>&1 ||
      ! wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /t REG_SZ /d N /f \
        >/dev/null 2>&1 </dev/null; then
      echo "wine-run: cannot install DXVK in $WINEPREFIX" >&2
      exit 1
    fi
    wineserver -w
    [ -L "$WINEPREFIX/drive_c/windows/system32/d3d11.dll" ] || {
      echo "wine-run: dxvk-setup left no d3d11.dll of DXVK's in $WINEPREFIX" >&2
      exit 1
    }
  fi
) 9>"$WINEPREFIX.lock" || exit 1
if [ -n "$prefix_only" ]; then
  echo "$WINEPREFIX"
  exit 0
fi

# Output goes through files, not pipes: the Wine services that the first
# program starts inherit its handles and would hold a pipe open long after
# the test ends. Windows text-mode output ends lines with CR LF; CTest and
# GoogleTest's test discovery expect plain LF.
out=$(mktemp)
err=$(mktemp)
report=$(mktemp -u).xml
trap 'rm -f "$out" "$err" "$report"' EXIT
# A GoogleTest program also writes its report (any other program ignores
# the variable), through Wine's drive Z:, which is the Unix root.
GTEST_OUTPUT="xml:Z:${report//\//\\}" wine "$exe" "$@" >"$out" 2>"$err" </dev/null
status=$?
tr -d '\r' <"$out"
tr -d '\r' <"$err" >&2
# The wineserver kills a process that is still going a second after it
# ended itself; on a loaded machine a test program's exit (its GL threads
# going) can take that long. Its own report then tells how it ended.
if [ "$status" -eq 137 ] && [ -f "$report" ] &&
  grep -q '<testsuites [^>]*failures="0"[^>]* errors="0"' "$report" &&
  ! grep -q '<testsuites[^>]* tests="0"' "$report"; then
  echo "wine-run: Wine killed the program after it had ended; its report says every test passed" >&2
  status=0
fi
exit $status
