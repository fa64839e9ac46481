#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test suite: Linux,
# Linux under AddressSanitizer and UndefinedBehaviorSanitizer, and the
# Windows build under Wine. Every suite runs even when an earlier one fails;
# the exit status is non-zero when any suite fails or runs no test.
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --tests || exit 1

# Tests that open windows need an X server; CI has none.
if [ -z "${DISPLAY:-}" ]; then
  display=:$((90 + RANDOM % 100))
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null' EXIT
  export DISPLAY=$display
fi
# Vulkan and Wine want a private runtime directory.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  chmod 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
fi

jobs=$(nproc)
passed=0
failed=0
broken=()
for preset in linux linux-asan windows; do
  echo "=== $preset ==="
  log=build/$preset-ctest.log
  mkdir -p build
  # Fresh figures for the reliability line; the JUnit file keeps every
  # test's output, passing or not, for the sanitizer and validation counts.
  export ENGINE_RELIABILITY_REPORT=$PWD/build/$preset-reliability.txt
  rm -f "$ENGINE_RELIABILITY_REPORT" "build/$preset-tests.xml"
  if ! cmake --preset "$preset" >/dev/null || ! cmake --build --preset "$preset"; then
    echo "$preset: build failed"
    broken+=("$preset")
    continue
  fi
  ctest --preset "$preset" -j"$jobs" --output-junit "$PWD/build/$preset-tests.xml" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
  bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$summary")
  if [ -z "$summary" ] || [ "$total" -eq 0 ]; then
    echo "$preset: ran no test"
    broken+=("$preset")
    continue
  fi
  passed=$((passed + total - bad))
  failed=$((failed + bad))
  if [ "$status" -ne 0 ]; then
    broken+=("$preset")
  fi
done

echo
bash scripts/reliability-summary.sh
if [ ${#broken[@]} -ne 0 ]; then
  echo "Suites that failed: ${broken[*]}"
fi
echo "tests: $passed passed, $failed failed"
[ ${#broken[@]} -eq 0 ]
