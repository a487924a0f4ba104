#!/usr/bin/env bash
# `make demo` says nothing on standard error: runs scripts/demo.sh on a built
# tree, with its database and output in WORKDIR, and fails when anything
# reached standard error (a warning of Qt, of the offscreen platform or of our
# own), printing those lines. Standard output goes to WORKDIR/demo.log.
#
#   scripts/quiet-demo.sh BUILD WORKDIR
set -euo pipefail
BUILD=${1:?usage: quiet-demo.sh BUILD WORKDIR}
WORK=${2:?usage: quiet-demo.sh BUILD WORKDIR}
SRC="$(cd "$(dirname "$0")/.." && pwd)"
rm -rf "$WORK"
mkdir -p "$WORK"
rc=0
QEL_DEMO_DIR="$WORK/demo" bash "$SRC/scripts/demo.sh" "$BUILD" >"$WORK/demo.log" 2>"$WORK/demo.err" || rc=$?
if [ "$rc" -ne 0 ]; then
  tail -n 20 "$WORK/demo.log"
  cat "$WORK/demo.err"
  echo "quiet-demo: the demo failed (exit code $rc)"
  exit 1
fi
if [ -s "$WORK/demo.err" ]; then
  echo "quiet-demo: $(wc -l <"$WORK/demo.err") lines on standard error:"
  sort "$WORK/demo.err" | uniq -c | sort -rn | head -n 40
  exit 1
fi
echo "quiet-demo: the demo ran with nothing on standard error"
