#!/usr/bin/env bash
# A script runs in every language of the program: the point-of-service
# plug-in's report is ticked by its Russian name for an English user and by
# its English name for a Russian one, and each run saves its workbook.
#
#   script_languages.sh BIN WORKDIR
set -euo pipefail
BIN=$(cd "${1:?usage: script_languages.sh BIN WORKDIR}" && pwd)
WORK=${2:?usage: script_languages.sh BIN WORKDIR}

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$WORK"
mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)
"$BIN/qel-server" init "$WORK/qel-demo.db" --demo >/dev/null

run() { # LANGUAGE REPORT
  local lang=$1 report=$2 out="$WORK/out-$1"
  mkdir -p "$out"
  printf 'open Qel_Pos\nmark all\nperiod 2026-11-01 2026-11-30\ntick "%s"\nmode save\nfolder .\nrun\nclose\n' "$report" >"$WORK/$lang.qel"
  (cd "$out" && env -u DISPLAY -u WAYLAND_DISPLAY LANG=C.UTF-8 LC_ALL=C.UTF-8 QEL_LANG="$lang" QEL_HOST_DIR="$BIN" \
    QT_QPA_PLATFORM=offscreen "$BIN/qel-console" --db "$WORK/qel-demo.db" --script "$WORK/$lang.qel" >"$WORK/$lang.log" 2>&1) ||
    { cat "$WORK/$lang.log"; fail "the $lang user's run of tick \"$report\" failed"; }
  compgen -G "$out/*.xlsx" >/dev/null || { cat "$WORK/$lang.log"; fail "the $lang user's run saved no workbook"; }
  echo "$lang: tick \"$report\": $(cd "$out" && ls)"
}

run en "Оборот по обслуживанию"
run ru "Turnover by servicing"
echo "OK"
