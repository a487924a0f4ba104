#!/usr/bin/env bash
# The main job on the embedded demo database. Until the host console and the
# plug-ins exist, it lists what the build produced, creates the demo server
# database and shows what it holds.
set -euo pipefail
BUILD=${1:-build}
BIN="$BUILD/bin"
if [ -x "$BIN/qel-console" ]; then
  exec "$BIN/qel-console" --demo
fi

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

DB="$BUILD/demo/qel-demo.db"
mkdir -p "$(dirname "$DB")"
rm -f "$DB"
"$BIN/qel-server" init "$DB" --demo
"$BIN/qel-server" sql "$DB" "SELECT P.NAME AS POINT_OF_SERVICE, COUNT(*) AS LINES, ROUND(SUM(L.AMOUNT), 2) AS QUANTITY, ROUND(SUM(L.AFTER_SUMPRICE), 2) AS AMOUNT FROM SERVICING_LINE L JOIN POS P ON P.ID = L.ID_POS GROUP BY P.NAME ORDER BY P.NAME"
echo "Demo database: $DB"
