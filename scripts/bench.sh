#!/usr/bin/env bash
# Installs what is missing, builds the Linux preset and runs every
# benchmark, printing each figure with its target. Arguments go to the
# headless engine_bench run (for instance --quick). Benchmarks are not
# tests: the exit status says only whether they ran.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset linux >/dev/null
cmake --build --preset linux

# Vulkan wants a private runtime directory.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  chmod 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
fi
bench=build/linux/bin/engine_bench
echo "cores: $(nproc)"

echo "=== frame cost, allocations per frame, memory (headless) ==="
# Headless: no display is opened, whatever DISPLAY says.
env -u DISPLAY "$bench" "$@"

echo "=== allocations per frame in a window (private Xvfb screen) ==="
if command -v Xvfb >/dev/null; then
  display=:$((190 + RANDOM % 100))
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null' EXIT
  sleep 1
  DISPLAY=$display "$bench" --windowed
  kill $xvfb_pid 2>/dev/null || true
  trap - EXIT
else
  echo "skipped: no Xvfb (bash scripts/install-deps.sh --tests installs it)"
fi
