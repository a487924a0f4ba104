#!/usr/bin/env bash
# scripts/demo.sh starts from an empty output folder: a report left by an
# earlier run is gone, the new run's report is there under its own name.
# The programs are stand-ins that write one file each, so this takes no time.
#
#   demo_starts_empty.sh WORKDIR
set -euo pipefail
WORK=${1:?usage: demo_starts_empty.sh WORKDIR}
SRC="$(cd "$(dirname "$0")/../.." && pwd)"

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$WORK"
mkdir -p "$WORK/build/bin" "$WORK/demo/out/Qel_Pos"
WORK=$(cd "$WORK" && pwd)
bin=$WORK/build/bin
cat >"$bin/qel-server" <<'STUB'
#!/usr/bin/env bash
[ "$1" = init ] && : >"$2"
exit 0
STUB
cat >"$bin/qel-console" <<'STUB'
#!/usr/bin/env bash
: >"Оборот_по_обслуживанию.xlsx"
STUB
chmod +x "$bin/qel-server" "$bin/qel-console"
: >"$bin/Qel_Pos.so"
: >"$WORK/demo/out/Qel_Pos/Оборот_по_обслуживанию.xlsx"
: >"$WORK/demo/out/Qel_Pos/left_by_an_earlier_run.xlsx"

for run in 1 2; do
  QEL_DEMO_DIR="$WORK/demo" bash "$SRC/scripts/demo.sh" "$WORK/build" >"$WORK/demo-$run.log" || fail "run $run failed"
  left=$(cd "$WORK/demo/out" && find . -type f | sort | tr '\n' ' ')
  [ "$left" = "./Qel_Pos/Оборот_по_обслуживанию.xlsx " ] || fail "after run $run the output holds: $left"
done
echo "OK"
