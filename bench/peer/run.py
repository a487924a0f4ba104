#!/usr/bin/python3
"""Runs each report side by side: our whole scripted run from the window
(qel-console --script: the window opens, `mark all` presses the grid's
select-all tool, the report runs and is saved) and the Python peer (peer.py),
over the same database and period. Prints both times (the minimum of --runs
runs each), their ratio and the goal (0.5 for a workbook, 0.8 for the export).

    run.py [--bin build/bin] [--db /work/data/cards100k.db] [--runs 3] [--check] [REPORT...]

--check compares the saved files (compare.py for workbooks, the bytes for the
DBF export, whose header holds the day it was written) after the first run.
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"

# name: (plug-in, report, extra script steps, marks objects, goal)
REPORTS = {
    "pos_turnover": ("Qel_Pos", "Оборот по обслуживанию", [], True, 0.5),
    "pos_cardtrn": ("Qel_Pos", "Транзакции карт", [], True, 0.5),
    "amount_turnover": ("Qel_Amount", "Оборот по обслуживанию", ["set ChBoxTurnOverTotal 0"], True, 0.5),
    "export_trn": ("QEL_ExportData", "Транзакции и бонусы", [], False, 0.8),
    "cards_servicing": ("Qel_Cards", "Отчет по обслуживаниям", [], True, 0.5),
}


def script(name, start, end, folder):
    service, report, extra, mark, _ = REPORTS[name]
    lines = ["open %s" % service]
    if mark:
        lines.append("mark all")
    lines += ["period %s %s" % (start, end), 'tick "%s"' % report] + extra
    lines += ["mode save", "folder %s" % folder, "run", "close"]
    return "\n".join(lines) + "\n"


def timed(cmd, **kw):
    t = time.monotonic()
    done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, **kw)
    elapsed = time.monotonic() - t
    if done.returncode != 0:
        sys.exit("run.py: %s failed:\n%s" % (" ".join(cmd), done.stdout.decode(errors="replace")[-3000:]))
    return elapsed


def ours(args, name, work):
    folder = os.path.join(work, "ours_" + name)
    shutil.rmtree(folder, ignore_errors=True)
    path = os.path.join(work, name + ".qel")
    with open(path, "w") as f:
        f.write(script(name, args.start, args.end, folder))
    env = dict(os.environ, LC_ALL="ru_RU.UTF-8", QT_QPA_PLATFORM="offscreen")
    seconds = timed([os.path.join(args.bin, "qel-console"), "--db", args.db, "--script", path], env=env, cwd=work)
    files = glob.glob(os.path.join(folder, "*"))
    if len(files) != 1:
        sys.exit("run.py: %s saved %s" % (name, files or "nothing"))
    return seconds, files[0]


def peer(args, name, work):
    out = os.path.join(work, "peer_%s.%s" % (name, "dbf" if name == "export_trn" else "xlsx"))
    seconds = timed([PYTHON, os.path.join(HERE, "peer.py"), name, args.db, out, "--from", args.start, "--to", args.end])
    return seconds, out


def check(name, mine, theirs):
    if name == "export_trn":
        a, b = open(mine, "rb").read(), open(theirs, "rb").read()
        # Bytes 1-3 are the day the file was written.
        alike = len(a) == len(b) and a[:1] == b[:1] and a[4:] == b[4:]
        return "same bytes" if alike else "DIFFERENT bytes"
    done = subprocess.run([PYTHON, os.path.join(HERE, "compare.py"), mine, theirs], stdout=subprocess.PIPE)
    return done.stdout.decode().strip().splitlines()[-1]


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("reports", nargs="*", metavar="REPORT", help=", ".join(REPORTS))
    p.add_argument("--bin", default=os.path.join(HERE, "..", "..", "build", "bin"))
    p.add_argument("--db", default="/work/data/cards100k.db")
    p.add_argument("--from", dest="start", default="2026-11-01")
    p.add_argument("--to", dest="end", default="2026-11-03")
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--check", action="store_true")
    p.add_argument("--keep", help="a folder for the saved files (default: a temporary one, removed)")
    args = p.parse_args()
    args.db = os.path.abspath(args.db)
    args.bin = os.path.abspath(args.bin)
    names = args.reports or list(REPORTS)
    unknown = [n for n in names if n not in REPORTS]
    if unknown:
        p.error("unknown report %s (known: %s)" % (", ".join(unknown), ", ".join(REPORTS)))
    work = args.keep or tempfile.mkdtemp(prefix="qel-peer-")
    os.makedirs(work, exist_ok=True)
    print("%-16s %9s %9s %7s %5s  %s" % ("report", "ours s", "peer s", "ratio", "goal", "check" if args.check else ""))
    try:
        for name in names:
            best_ours = best_peer = float("inf")
            note = ""
            for i in range(args.runs):
                t_ours, mine = ours(args, name, work)
                t_peer, theirs = peer(args, name, work)
                best_ours, best_peer = min(best_ours, t_ours), min(best_peer, t_peer)
                if args.check and i == 0:
                    note = check(name, mine, theirs)
            ratio = best_ours / best_peer
            goal = REPORTS[name][4]
            print("%-16s %9.2f %9.2f %6.2fx %4.1fx  %s%s" % (name, best_ours, best_peer, ratio, goal,
                                                            "" if ratio <= goal else "MISSED ", note), flush=True)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
