#!/usr/bin/env bash
# Installs what is missing, builds the Linux viewer and starts it in the
# folder that holds its shader sources.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
# The viewer alone: no tests or benchmarks, whose libraries a user lacks.
cmake --preset linux -DBUILD_TESTING=OFF -DENGINE_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build --preset linux

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "engine: no display to open a window on (DISPLAY is not set)." >&2
  echo "Run it from a desktop session, or start a virtual one first:" >&2
  echo "  Xvfb :99 & DISPLAY=:99 bash $0" >&2
  exit 1
fi

cd build/linux/bin
exec ./engine
