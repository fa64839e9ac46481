#!/usr/bin/env bash
# check-hot.sh BUILD_DIR [COMPILER_ID COMPILER_VERSION]
#
# Fails unless the platform's functions marked [[gnu::hot]] are exactly the
# ones a steady frame of the viewer calls: headless and in a window (on a
# private screen). Callgrind counts the calls of engine_bench's profiled
# frames; a function of a platform source file called at least once a
# frame is a frame's function. The marked ones are those the compiler put
# in .text.hot in the platform's libraries. A function that is only ever
# inlined into its callers is neither: its copy is never called.
set -uo pipefail
# Which functions a compiler inlines everywhere differs between versions, and
# with it which marked functions keep a copy a frame never calls: the marks
# are laid out for GCC 12 (Debian 12's). Elsewhere the check is skipped.
if [ $# -ge 3 ] && { [ "$2" != GNU ] || [ "${3%%.*}" != 12 ]; }; then
  echo "check-hot: the marks are laid out for GCC 12; this build uses $2 $3" >&2
  exit 77
fi
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: check-hot.sh BUILD_DIR}" && pwd)
bench=$build/bin/engine_bench
frames=30

command -v valgrind >/dev/null || { echo "check-hot: no valgrind" >&2; exit 1; }
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

# The functions of the platform's sources that a run called at least once a
# frame, from callgrind's output (names and files are given once, then by
# number).
frame_functions() {
  awk -v frames="$frames" '
    function name(text, table,   id, rest) {
      if (match(text, /^\([0-9]+\)/)) {
        id = substr(text, 2, RLENGTH - 2)
        rest = substr(text, RLENGTH + 1)
        sub(/^ /, "", rest)
        if (rest != "") table[id] = rest
        return table[id]
      }
      return text
    }
    /^fl=/ { file = name(substr($0, 4), files); next }
    /^(fi|fe)=/ { name(substr($0, 4), files); next }
    /^(cfi|cfl)=/ { name(substr($0, 5), files); next }
    /^fn=/ { fn = name(substr($0, 4), fns); fileof[fn] = file; next }
    /^cfn=/ { callee = name(substr($0, 5), fns); next }
    /^calls=/ { split(substr($0, 7), count, " "); calls[callee] += count[1]; next }
    END {
      for (f in fileof)
        if (fileof[f] ~ /platform\/linux\/src\/.*\.cpp$/ && calls[f] >= frames) print f
    }' "$1"
}

# profile OUT [LAUNCHER...] -- [ARGUMENTS...]: the profiled frames of one run.
profile() {
  local out=$1 launcher=()
  shift
  while [ "$1" != -- ]; do
    launcher+=("$1")
    shift
  done
  shift
  env -u DISPLAY "${launcher[@]}" valgrind --tool=callgrind --callgrind-out-file="$out" \
    --toggle-collect='*Profile<*' "$bench" "$@" --profile viewer --frames "$frames" \
    >"$out.log" 2>&1 || {
    tail -n 20 "$out.log"
    echo "check-hot: the profiled run failed" >&2
    exit 1
  }
}

profile "$work/headless" --
profile "$work/window" "$here/cmake/private-screen-run.sh" -- --windowed
{ frame_functions "$work/headless"; frame_functions "$work/window"; } | sort -u >"$work/frame"

for library in "$build"/platform/libplatform_*.a; do
  objdump -t -C "$library"
done | awk '/ F / && /\.text\.hot/' |
  sed -E 's/^.*\.text\.hot[^ \t]*[ \t]+[0-9a-f]+[ \t]+//' | sort -u >"$work/marked"

if [ ! -s "$work/frame" ]; then
  echo "check-hot: callgrind saw no frame" >&2
  exit 1
fi
status=0
unmarked=$(comm -13 "$work/marked" "$work/frame")
unused=$(comm -23 "$work/marked" "$work/frame")
if [ -n "$unmarked" ]; then
  echo "A steady frame calls these, which are not marked [[gnu::hot]]:"
  sed 's/^/  /' <<<"$unmarked"
  status=1
fi
if [ -n "$unused" ]; then
  echo "These are marked [[gnu::hot]], and no steady frame calls them:"
  sed 's/^/  /' <<<"$unused"
  status=1
fi
[ $status -ne 0 ] || echo "check-hot: the $(wc -l <"$work/marked") marked functions are the frame's"
exit $status
