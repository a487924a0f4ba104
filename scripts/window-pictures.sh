#!/usr/bin/env bash
# Pictures of every window, to look at: runs every window test of the build
# (each test whose body calls ExpectNothingClipped, found in the sources) with
# QEL_WINDOW_PNG_DIR set, offscreen. Those tests check each window in every
# output mode and on every page, in Russian and in English, and save each
# checked view as OUTDIR/<window>[-<page>...][-<view>]-<ru|en>.png.
#
#   scripts/window-pictures.sh OUTDIR [BUILD]     (make pictures: build/pictures)
#
# The PNG files of OUTDIR are replaced. The exit code is 1 when a window test
# failed (a cut text or overlapping controls); its pictures are still taken.
set -euo pipefail
OUT=${1:?usage: window-pictures.sh OUTDIR [BUILD]}
BUILD=${2:-build}
SRC="$(cd "$(dirname "$0")/.." && pwd)"
TESTS="$(cd "$BUILD" 2>/dev/null && pwd)/test-bin"
[ -d "$TESTS" ] || { echo "window-pictures: no test programs in $TESTS (build first)" >&2; exit 2; }

# The window tests: Suite.Name of every TEST, TEST_F or TEST_P whose body
# calls ExpectNothingClipped.
filter=$(cd "$SRC" && find . -path ./build -prune -o -path '*/tests/*.cpp' -print0 |
  xargs -0 awk '
    FNR == 1 { name = "" }
    /^TEST(_F|_P)?\(/ { split($0, a, /[(,)]/); gsub(/ /, "", a[2]); gsub(/ /, "", a[3]); name = a[2] "." a[3] }
    /ExpectNothingClipped/ && name != "" { print name }' | sort -u | paste -sd: -)
[ -n "$filter" ] || { echo "window-pictures: no window tests found" >&2; exit 2; }

mkdir -p "$OUT"
find "$OUT" -maxdepth 1 -name '*.png' -delete
OUT="$(cd "$OUT" && pwd)"
failed=0
for program in "$TESTS"/*_tests; do
  [ -x "$program" ] || continue
  # Only programs that hold one of the window tests.
  listed=$(QT_QPA_PLATFORM=offscreen "$program" --gtest_list_tests --gtest_filter="$filter" 2>/dev/null | grep -c '^  ' || true)
  [ "$listed" -gt 0 ] || continue
  echo "== $(basename "$program"): $listed window tests"
  log="$OUT/.$(basename "$program").log"
  rc=0
  (cd "$TESTS" && QEL_WINDOW_PNG_DIR="$OUT" QT_QPA_PLATFORM=offscreen "$program" --gtest_filter="$filter" \
     --gtest_brief=1) >"$log" 2>&1 || rc=$?
  # The offscreen platform's notices say nothing about a window.
  grep -v -e '^This plugin does not support' -e 'XDG_RUNTIME_DIR' "$log" || true
  rm -f "$log"
  [ "$rc" -eq 0 ] || failed=1
done
echo "$(find "$OUT" -maxdepth 1 -name '*.png' | wc -l) pictures in $OUT"
exit $failed
