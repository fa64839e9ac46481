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

# Vulkan wants a private runtime directory.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  chmod 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
fi

# --- Frame cost against plain Vulkan, allocations per frame, memory ---
cmake --preset linux >/dev/null && cmake --build --preset linux >/dev/null || exit 1
bench=build/linux/bin/engine_bench
echo "--- frame cost, allocations per frame, memory (headless) ---"
# Headless: no display is opened, whatever DISPLAY says.
env -u DISPLAY "$bench" "$@" || status=1
echo "--- allocations per frame in a window (private Xvfb screen) ---"
display=:$((190 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
DISPLAY=$display "$bench" --windowed || status=1
kill $xvfb_pid 2>/dev/null

# --- Start-up (native against Wine), scene rebuild and pacing ---
bash bench/startup/run.sh || status=1

exit $status
