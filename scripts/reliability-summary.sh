#!/usr/bin/env bash
# Prints the one reliability line of a test run from what the suites left
# in build/: the figures the reliability tests wrote (one file per preset,
# lines "count NAME N" or "max NAME V") and the tests' own output (ctest's
# JUnit files, which keep the output of passing tests too). A figure that
# no test gave shows as "missing", never as 0.
set -uo pipefail
cd "$(dirname "$0")/.."

linux_report=build/linux-reliability.txt
asan_report=build/linux-asan-reliability.txt
asan_output=build/linux-asan-tests.xml
windows_report=build/windows-reliability.txt

# Sum of a count, or largest of a maximum, in the report files given;
# empty when none of them has it.
figure() {
  local kind=$1 name=$2
  shift 2
  cat "$@" 2>/dev/null | awk -v kind="$kind" -v name="$name" '
    $1 == kind && $2 == name {
      found = 1
      if (kind == "count") value += $3
      else if (!seen++ || $3 > value) value = $3
    }
    END { if (found) print value }'
}

or_missing() {
  if [ -n "$1" ]; then echo "$1"; else echo missing; fi
}

# Lines of the tests' output that match pattern; empty without the output.
reports_in() {
  local pattern=$1
  shift
  local files=()
  for file in "$@"; do
    [ -f "$file" ] && files+=("$file")
  done
  [ ${#files[@]} -eq 0 ] && return
  cat "${files[@]}" | grep -cE "$pattern"
}

points=$(figure count fault-points "$linux_report")
swept=$(figure count fault-points-swept "$linux_report")
bad_inputs=$(figure count bad-inputs "$linux_report")

# Each sanitizer's report begins with one such header.
sanitizer=$(reports_in 'ERROR: AddressSanitizer|runtime error:' "$asan_output")
leak=$(reports_in 'ERROR: LeakSanitizer' "$asan_output")

# The reliability tests count the messages of their devices; every message
# of any device is also written to the output, by the platform ("vulkan
# validation:") or by the layer itself. Neither count may hide the other.
validation_checked=$(figure count validation-messages "$linux_report" "$asan_report")
validation=
if [ -n "$validation_checked" ]; then
  validation_lines=$(reports_in 'vulkan validation:|Validation (Error|Warning|Performance Warning):' \
    build/linux-tests.xml "$asan_output")
  validation=${validation_lines:-0}
  [ "$validation_checked" -gt "$validation" ] && validation=$validation_checked
fi

frames=$(figure max soak-frames "$linux_report")
frames_growth=$(figure max soak-frames-growth-kib "$linux_report")
rebuilds=$(figure max soak-rebuilds "$linux_report")
rebuilds_growth=$(figure max soak-rebuilds-growth-kib "$linux_report")

soak_part() {
  local growth=$1 runs=$2 what=$3
  if [ -n "$growth" ] && [ -n "$runs" ]; then
    echo "$growth KiB after $runs $what"
  else
    echo "missing after $(or_missing "$runs") $what"
  fi
}

# The fuzzed shader sources of one build's report: how many compiled,
# failed, and failed because the compiler crashed (and was survived).
fuzz_part() {
  local report=$1
  echo "$(or_missing "$(figure count fuzz-compiled "$report")") compiled /" \
    "$(or_missing "$(figure count fuzz-failed "$report")") failed /" \
    "$(or_missing "$(figure count fuzz-compiler-crashes "$report")") compiler crashes survived"
}

echo "reliability: $(or_missing "$swept") of $(or_missing "$points") fault points swept," \
  "$(or_missing "$bad_inputs") bad inputs tried," \
  "sanitizer $(or_missing "$sanitizer"), leak $(or_missing "$leak")," \
  "validation $(or_missing "$validation") reports," \
  "soak growth $(soak_part "$frames_growth" "$frames" frames) /" \
  "$(soak_part "$rebuilds_growth" "$rebuilds" rebuilds)," \
  "shader fuzz $(fuzz_part "$linux_report") (linux), $(fuzz_part "$windows_report") (windows)"
