#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test suite: Linux,
# Linux under AddressSanitizer and UndefinedBehaviorSanitizer, the Windows
# build under Wine with Wine's own Direct3D 11, and where Debian packages
# DXVK (Debian 13 on) the Windows build's tests once more under Wine with
# DXVK's (windows-dxvk). Every suite runs even when an earlier one fails;
# the exit status is non-zero when any suite fails or runs no test. A suite
# that fails to configure, build or run counts as one failed test in the
# closing line, so that it never reads 0 failed when anything failed.
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --tests || exit 1

# Every test that needs a screen makes a private one of its own
# (cmake/private-screen-run.sh and tests/privatescreen.sh); nothing of the
# caller's desktop session is used.
unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET
# Vulkan and Wine want a runtime directory: a private one, not the session's.
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT

jobs=$(nproc)
passed=0
failed=0
broken=()
skipped=()
times=()
for preset in linux linux-asan windows windows-dxvk; do
  echo "=== $preset ==="
  started=$SECONDS
  # windows-dxvk runs the windows build's tests again, in a Wine prefix
  # with DXVK installed (cmake/wine-run.sh).
  build_preset=${preset%-dxvk}
  if [ "$preset" = windows-dxvk ] && ! command -v dxvk-setup >/dev/null; then
    echo "$preset: skipped, no DXVK here (Debian packages it from Debian 13 on)"
    skipped+=("$preset")
    continue
  fi
  log=build/$preset-ctest.log
  mkdir -p build
  # Fresh figures for the reliability line; the JUnit file keeps every
  # test's output, passing or not, for the sanitizer and validation counts.
  export ENGINE_RELIABILITY_REPORT=$PWD/build/$preset-reliability.txt
  rm -f "$ENGINE_RELIABILITY_REPORT" "build/$preset-tests.xml"
  if ! cmake --preset "$build_preset" >/dev/null || ! cmake --build --preset "$build_preset"; then
    echo "$preset: configure or build failed"
    broken+=("$preset")
    failed=$((failed + 1))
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
    failed=$((failed + 1))
    continue
  fi
  passed=$((passed + total - bad))
  failed=$((failed + bad))
  if [ "$status" -ne 0 ]; then
    broken+=("$preset")
    # ctest failing with every test passed (a test it could not start, a
    # discovery that failed) is a failure all the same.
    [ "$bad" -eq 0 ] && failed=$((failed + 1))
  fi
  times+=("$preset $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s")
done

echo
bash scripts/reliability-summary.sh
# Each suite's build and run, for CI's time.
(IFS=,; echo "times:${times[*]/#/ }")
if [ ${#skipped[@]} -ne 0 ]; then
  echo "Suites skipped: ${skipped[*]} (no DXVK on this Debian release)"
fi
if [ ${#broken[@]} -ne 0 ]; then
  echo "Suites that failed: ${broken[*]}"
fi
echo "tests: $passed passed, $failed failed"
[ ${#broken[@]} -eq 0 ]
