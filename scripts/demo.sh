#!/usr/bin/env bash
# The main job: runs the system on the embedded demo database. Until the host
# and the plug-ins exist it lists what the build produced.
set -euo pipefail
BUILD=${1:-build}
BIN="$BUILD/bin"
if [ -x "$BIN/qel-console" ]; then
  exec "$BIN/qel-console" --demo
fi
echo "Built into $BIN:"
for f in "$BIN"/*; do
  [ -e "$f" ] || continue
  printf "  %s\n" "$(basename "$f")"
done
if [ -x "$BIN/qel-server" ]; then
  DB="$BUILD/demo/qel-demo.db"
  mkdir -p "$(dirname "$DB")"
  "$BIN/qel-server" init "$DB" --demo
  echo "Demo database: $DB"
fi
