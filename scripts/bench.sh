#!/usr/bin/env bash
# Installs what is missing, builds the Linux preset and runs every
# benchmark, printing each figure with its target. Arguments go to
# engine_bench (for instance --quick). Benchmarks are not tests: the exit
# status says only whether they ran.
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

echo "=== frame cost, allocations per frame, memory (headless) ==="
echo "cores: $(nproc)"
# Headless: no display is opened, whatever DISPLAY says.
env -u DISPLAY build/linux/bin/engine_bench "$@"
