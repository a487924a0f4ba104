#!/usr/bin/env bash
# The Debian package against Debian's rules: lintian finds no error in it.
# Its warnings and notes are printed, and do not fail the test. Skipped
# (exit code 77) where lintian is not installed.
#
#   lintian.sh DEB_FOLDER
set -euo pipefail
DEB_FOLDER=$1

command -v lintian >/dev/null || { echo "SKIPPED: no lintian"; exit 77; }
deb=$(ls -t "$DEB_FOLDER"/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "FAIL: no package in $DEB_FOLDER" >&2; exit 1; }
echo "package: $deb"
report=$(lintian --tag-display-limit 0 "$deb" 2>&1) || true
echo "$report"
if grep -q '^E: ' <<<"$report"; then
  echo "FAIL: lintian finds errors in the package" >&2
  exit 1
fi
echo "OK"
