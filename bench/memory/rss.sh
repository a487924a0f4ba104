#!/usr/bin/env bash
# Peak memory of whole scripted runs against the size of the database.
#
# For each long report of the plug-ins, a console script opens the window,
# marks every object with the window's select-all tool, runs the report in
# mode save and closes the window. The script runs in `qel-console --script`
# over two demo databases that differ only in their days of servicings (the
# same cards, clients and points of service). Two peaks of each run are read
# (peakrss.py): the peak resident set (the kernel's high-water mark) and the
# peak of the anonymous resident memory, that is the resident set less mapped
# files. The session reads the server file through a bounded page cache of
# its own (16 MB, anonymous memory) and no memory map, so both peaks grow
# alike; a mapped file would count every page read in the resident set. Run
# a copied build with LD_LIBRARY_PATH set to its folder: the programs find
# their libraries in the build tree otherwise. The growth per line is
#     (peak2 - peak1) / (lines2 - lines1)
# with lines = the servicing lines of the database. Goal: at most 400 bytes a
# line for every report.
#
# Usage: bench/memory/rss.sh [-b BUILD] [-w WORKDIR] [-c CARDS] [-d "D1 D2"]
#                            [-n RUNS] [-r REPORT]...
#   -b  build folder (default: build)
#   -w  folder for the databases and the runs (default: BUILD/bench-memory);
#       a database made before at the same scale is used again
#   -c  cards of the demo databases (default 100000)
#   -d  the two day counts (default "2 4": card transactions write about 2.5
#       sheet rows a line, and 6 days of 100,000 cards pass a sheet's
#       1,048,576 rows)
#   -n  runs per report and size; the minimum peak is taken (default 1)
#   -r  only this report (pos-service, pos-cardtrn, amount-detail, export-trn,
#       cards-servicing); may be given more than once
set -euo pipefail

build=build
work=
cards=100000
days="2 4"
runs=1
only=()
while getopts "b:w:c:d:n:r:" opt; do
    case $opt in
    b) build=$OPTARG ;;
    w) work=$OPTARG ;;
    c) cards=$OPTARG ;;
    d) days=$OPTARG ;;
    n) runs=$OPTARG ;;
    r) only+=("$OPTARG") ;;
    *) sed -n '2,/^set /p' "$0" | sed '$d' >&2; exit 2 ;;
    esac
done
build=$(cd "$build" && pwd)
work=${work:-$build/bench-memory}
mkdir -p "$work"
work=$(cd "$work" && pwd)
read -r days1 days2 <<<"$days"
[[ -n $days1 && -n $days2 && $days1 != "$days2" ]] || { echo "rss.sh: -d needs two different day counts" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)

export QT_QPA_PLATFORM=offscreen
export QEL_LANG=${QEL_LANG:-ru}

# The reports: name, then the script's steps between "open" and "run" (one
# step a line); the period covers every day of both databases.
declare -A plugin steps
plugin[pos-service]=Qel_Pos
steps[pos-service]='mark all
tick "Оборот по обслуживанию"
set chkSrvTotal1 1
set chkSumAmount1 1'
plugin[pos-cardtrn]=Qel_Pos
steps[pos-cardtrn]='mark all
tick "Транзакции карт"'
plugin[amount-detail]=Qel_Amount
steps[amount-detail]='mark all
tick "Оборот по обслуживанию"
set ChBoxTurnOverTotal 0
set chbTurnOverByServicingShowPOSAddress 1
set ChBoxSumAmount1 1'
plugin[export-trn]=QEL_ExportData
steps[export-trn]='tick "Транзакции и бонусы"'
plugin[cards-servicing]=Qel_Cards
steps[cards-servicing]='mark all
tick "Отчет по обслуживаниям"
set ChBoxTurnOverTotal 0'
order=(pos-service pos-cardtrn amount-detail export-trn cards-servicing)
((${#only[@]})) && order=("${only[@]}")

# The demo database of CARDS cards and D days; prints its path.
database()
{
    local db=$work/demo-c$cards-d$1.db
    if [[ ! -s $db ]]; then
        "$build/bin/qel-server" init "$db.part" --demo --scale "cards=$cards,days=$1" >/dev/null
        mv "$db.part" "$db"
    fi
    echo "$db"
}

lines()
{
    "$build/bin/qel-server" sql "$1" "SELECT COUNT(*) FROM SERVICING_LINE" | grep -Eo '[0-9]+' | tail -1
}

# The peaks in bytes of one run of REPORT over DB, "RSS ANON" (the minimum of
# RUNS each).
peaks()
{
    local report=$1 db=$2 dir best_rss= best_anon= rss anon
    dir=$work/run-$report-$(basename "$db" .db)
    for ((i = 0; i < runs; ++i)); do
        rm -rf "$dir"
        mkdir -p "$dir/out"
        cp "$db" "$dir/server.db"
        {
            echo "open ${plugin[$report]}"
            echo "${steps[$report]}"
            echo "period 2026-11-01 2026-12-31"
            echo "mode save"
            echo "folder $dir/out"
            echo "run"
            echo "close"
        } >"$dir/run.qel"
        if ! read -r rss anon < <(python3 "$here/peakrss.py" "$dir/console.log" "$build/bin/qel-console" \
            --db "$dir/server.db" --script "$dir/run.qel") || [[ -z $(ls "$dir/out") ]]; then
            echo "rss.sh: $report failed over $db; see $dir/console.log" >&2
            exit 1
        fi
        [[ -z $best_rss || $rss -lt $best_rss ]] && best_rss=$rss
        [[ -z $best_anon || $anon -lt $best_anon ]] && best_anon=$anon
    done
    echo "$best_rss $best_anon"
}

mib()
{
    awk "BEGIN { printf \"%.1f\", $1 / 1048576 }"
}

verdict()
{
    if (($1 <= 400)); then echo met; else echo "NOT met"; fi
}

db1=$(database "$days1")
db2=$(database "$days2")
lines1=$(lines "$db1")
lines2=$(lines "$db2")
printf '# cards=%s: days=%s %s lines, days=%s %s lines; minimum of %s run(s)\n' \
    "$cards" "$days1" "$lines1" "$days2" "$lines2" "$runs"
printf '%-16s %-15s %9s %9s %9s %9s %10s %8s %10s %8s\n' report plug-in rss1_MiB rss2_MiB anon1_MiB anon2_MiB \
    rss_B/line goal anon_B/line goal
status=0
for report in "${order[@]}"; do
    [[ -n ${plugin[$report]:-} ]] || { echo "rss.sh: unknown report $report" >&2; exit 2; }
    p1=$(peaks "$report" "$db1") || exit 1
    p2=$(peaks "$report" "$db2") || exit 1
    read -r r1 a1 <<<"$p1"
    read -r r2 a2 <<<"$p2"
    rss_growth=$(((r2 - r1) / (lines2 - lines1)))
    anon_growth=$(((a2 - a1) / (lines2 - lines1)))
    ((rss_growth <= 400)) || status=1
    printf '%-16s %-15s %9s %9s %9s %9s %10d %8s %10d %8s\n' "$report" "${plugin[$report]}" "$(mib "$r1")" \
        "$(mib "$r2")" "$(mib "$a1")" "$(mib "$a2")" "$rss_growth" "$(verdict "$rss_growth")" "$anon_growth" \
        "$(verdict "$anon_growth")"
done
exit $status
