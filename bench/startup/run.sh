#!/usr/bin/env bash
# Start-up, rebuild and pacing: builds the Linux and Windows viewers and
# runs the four programs of bench/startup on a private Xvfb screen (with a
# wineserver of its own), each printing its figures and its ratio line.
#
#   bench/startup/run.sh [STARTS]
#
# STARTS (default 10) is the number of runs of the start-up comparison.
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
starts=${1:-10}

cmake --preset linux >/dev/null && cmake --build --preset linux >/dev/null || exit 1
cmake --preset windows >/dev/null && cmake --build --preset windows --target engine engine_shaders \
  >/dev/null || exit 1

# The private screen and Wine prefix of the end-to-end tests.
mode=wine
exe=$root/build/windows/bin/engine.exe
wine_run=$root/cmake/wine-run.sh
fail() {
  echo "bench: $*" >&2
  exit 1
}
. "$root/tests/privatescreen.sh"
start_private_screen 1280 1024
trap stop_private_screen EXIT
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=

bench=$root/build/linux/bench
log=$root/build/linux/bench/startup.log
: >"$log"
status=0

echo "--- start-up: native against Wine and against plain SDL + Vulkan ---"
# The plain program's SPIR-V and data, made ahead from the viewer's own
# (headless, whatever DISPLAY says).
setup=$bench/plain.setup
env -u DISPLAY "$root/build/linux/bin/engine_bench" --write-plain-setup "$setup" >/dev/null ||
  fail "could not write the plain program's setup"
# Output to a file, never a pipe: Wine's services would inherit it.
"$bench/firstframetimer" "$starts" "$root/build/linux/bin/engine" "$exe" \
  "$bench/plainstartup" "$setup" >"$log" 2>&1 || status=1
cat "$log"
# Where DXVK is packaged (Debian 13), the same against the Windows build
# under Wine with DXVK: a private screen and a prefix of its own
# (wineprefix-dxvk, with DXVK installed by dxvk-setup), the lines named so.
if command -v dxvk-setup >/dev/null; then
  echo "--- start-up: native against Wine with DXVK ---"
  (
    stop_private_screen
    export ENGINE_WINE_D3D11=dxvk
    start_private_screen 1280 1024
    trap stop_private_screen EXIT
    "$bench/firstframetimer" "$starts" "$root/build/linux/bin/engine" "$exe" \
      >"$log.dxvk" 2>&1
  ) || status=1
  sed 's/Wine/Wine with DXVK/g' "$log.dxvk"
  start_private_screen 1280 1024
else
  echo "start-up against Wine with DXVK: skipped (no dxvk-setup: DXVK is packaged from Debian 13 on)"
fi
native=$(sed -n 's/^start-up: native \([0-9.]*\) ms.*/\1/p' "$log")

# The in-process programs read the viewer's shader sources from the
# working directory.
cd "$root/build/linux/bin" || exit 1
echo "--- start-up inside the native process ---"
"$bench/startupprofile" "$starts" || status=1
echo "--- scene rebuild ---"
"$bench/rebuildbench" 40 "${native:-0}" || status=1
echo "--- pacing ---"
"$bench/pacingbench" || status=1
exit $status
