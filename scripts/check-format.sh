#!/usr/bin/env bash
# Fails when a C++ file of the tree is not in .clang-format's shape, naming
# the file and line; `clang-format -i FILE` puts it right. The shape is
# clang-format 14's (Debian 12): other releases lay some constructs out
# differently, so under another version the check says so and is skipped
# (exit 77).
set -uo pipefail
cd "$(dirname "$0")/.."

command -v clang-format >/dev/null || { echo "check-format: no clang-format" >&2; exit 1; }
version=$(clang-format --version | sed -nE 's/.*version ([0-9]+)\..*/\1/p')
if [ "$version" != 14 ]; then
  echo "check-format: clang-format $version is not the tree's (14); skipped"
  exit 77
fi
find . \( -path ./build -o -path ./.git \) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run --Werror
