#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks and runs them all; each
# prints its figures and its ratio line with the target beside it. See
# bench/README.md for what they measure and the latest figures. Arguments go
# to the headless engine_bench run (for instance --quick).
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --tests || exit 1
echo "nproc: $(nproc)"
status=0

# Vulkan wants a private runtime directory, not the session's.
# shellcheck source=../tests/privatescreen.sh
. tests/privatescreen.sh
make_runtime_dir || exit 1
trap 'rm -rf "$runtime_dir"' EXIT

# --- Frame cost against plain Vulkan, allocations per frame, memory ---
cmake --preset linux >/dev/null && cmake --build --preset linux >/dev/null || exit 1
bench=build/linux/bin/engine_bench
echo "--- frame cost, allocations per frame, memory (headless) ---"
# Headless: no display is opened, whatever DISPLAY says.
env -u DISPLAY "$bench" "$@" || status=1
echo "--- the frame in a window against plain Vulkan in a window (private Xvfb screen) ---"
# On a private screen of its own, wide enough for the two windows side by
# side.
(
  mode=linux
  fail() {
    echo "bench: $*" >&2
    exit 1
  }
  start_private_screen 1680 640
  trap stop_private_screen EXIT
  "$bench" --windowed
) || status=1

# --- Start-up (native against Wine), scene rebuild and pacing ---
bash bench/startup/run.sh || status=1

exit $status
