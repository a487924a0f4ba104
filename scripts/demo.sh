#!/usr/bin/env bash
# The main job on the embedded demo database: lists what the build produced,
# creates the demo server database and shows what it holds; then, for every
# plug-in deliverable present with a script scripts/demo/<Deliverable>.qel,
# runs that script in the host console (offscreen) with its output in
# build/demo/out/<Deliverable>/, which each run empties first. With no such
# deliverable the console lists the services it finds. QEL_DEMO_DIR puts the
# database and the output elsewhere than build/demo (the quiet-demo test does).
set -euo pipefail
BUILD=${1:-build}
BIN="$BUILD/bin"
SRC="$(cd "$(dirname "$0")/.." && pwd)"
DEMO="${QEL_DEMO_DIR:-$BUILD/demo}"

echo "Libraries and programs built into $BIN:"
for f in "$BIN"/*.so "$BIN"/qel-*; do
  [ -e "$f" ] || continue
  printf '  %s\n' "$(basename "$f")"
done
if [ -d "$BIN/ReportTemplates" ]; then
  echo "Report templates:"
  for f in "$BIN"/ReportTemplates/*.xlsx; do
    [ -e "$f" ] && printf '  %s\n' "$(basename "$f")"
  done
fi

DB="$DEMO/qel-demo.db"
mkdir -p "$(dirname "$DB")"
rm -f "$DB"
"$BIN/qel-server" init "$DB" --demo
"$BIN/qel-server" sql "$DB" "SELECT P.NAME AS POINT_OF_SERVICE, COUNT(*) AS LINES, ROUND(SUM(L.AMOUNT), 2) AS QUANTITY, ROUND(SUM(L.AFTER_SUMPRICE), 2) AS AMOUNT FROM SERVICING_LINE L JOIN POS P ON P.ID = L.ID_POS GROUP BY P.NAME ORDER BY P.NAME"
echo "Demo database: $DB"

[ -x "$BIN/qel-console" ] || exit 0
DB="$(cd "$(dirname "$DB")" && pwd)/$(basename "$DB")"
CONSOLE="$(cd "$BIN" && pwd)/qel-console"
OUT="$DEMO/out"
# Each run starts from an empty output folder: the reports of a run before
# would stay beside the new ones, and the new ones would take counted names.
rm -rf "$OUT"
ran=0
for deliverable in Qel_Pos Qel_Cards Qel_Amount QEL_ExportData; do
  script="$SRC/scripts/demo/$deliverable.qel"
  [ -e "$BIN/$deliverable.so" ] && [ -e "$script" ] || continue
  mkdir -p "$OUT/$deliverable"
  echo "== $deliverable: $script"
  # The scripts name reports and objects as the Russian demo data has them.
  (cd "$OUT/$deliverable" && QEL_LANG="${QEL_LANG:-ru}" QT_QPA_PLATFORM=offscreen "$CONSOLE" --db "$DB" --script "$script")
  ran=$((ran + 1))
done
if [ "$ran" -eq 0 ]; then
  "$CONSOLE" --db "$DB" --list
fi
