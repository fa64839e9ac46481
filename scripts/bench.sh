#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks and runs them all; each
# prints its figures and its ratio line with the target beside it. See
# bench/README.md for what they measure and the latest figures.
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --tests || exit 1
echo "nproc: $(nproc)"
status=0

# --- Start-up (native against Wine), scene rebuild and pacing ---
bash bench/startup/run.sh || status=1

exit $status
