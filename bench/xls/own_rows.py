#!/usr/bin/python3
"""What the own sheet rows (TXlsxSheetRows, platform/xls/XlsxWriterInternals) save on whole runs:
each report of bench/peer/run.py runs as its scripted run from the window
(qel-console --script), alternately with the own rows and with every row
written by libxlsxwriter's calls (QEL_XLSX_LIBRARY_ROWS=1). Prints the
minimum of --runs runs of each, the time saved and its share of the run
with the library's rows.

    own_rows.py [--bin build/bin] [--db /tmp/cards100k.db] [--runs 3] [REPORT...]
"""

import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "peer"))
import run  # noqa: E402  (bench/peer/run.py: the reports and their scripts)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("reports", nargs="*", metavar="REPORT", help=", ".join(run.REPORTS))
    p.add_argument("--bin", default=os.path.join(run.HERE, "..", "..", "build", "bin"))
    p.add_argument("--db", default="/work/data/cards100k.db")
    p.add_argument("--from", dest="start", default="2026-11-01")
    p.add_argument("--to", dest="end", default="2026-11-03")
    p.add_argument("--runs", type=int, default=3)
    args = p.parse_args()
    args.db = os.path.abspath(args.db)
    args.bin = os.path.abspath(args.bin)
    names = args.reports or [n for n in run.REPORTS if n != "export_trn"]
    work = tempfile.mkdtemp(prefix="qel-own-rows-")
    print("%-16s %9s %9s %9s %6s" % ("report", "own s", "library s", "saved s", "share"))
    try:
        for name in names:
            best = {"own": float("inf"), "library": float("inf")}
            for _ in range(args.runs):
                for mode in ("own", "library"):
                    if mode == "library":
                        os.environ["QEL_XLSX_LIBRARY_ROWS"] = "1"
                    else:
                        os.environ.pop("QEL_XLSX_LIBRARY_ROWS", None)
                    seconds, _ = run.ours(args, name, work)
                    best[mode] = min(best[mode], seconds)
            saved = best["library"] - best["own"]
            print("%-16s %9.2f %9.2f %9.2f %5.0f%%" % (name, best["own"], best["library"], saved,
                                                      100 * saved / best["library"]), flush=True)
    finally:
        os.environ.pop("QEL_XLSX_LIBRARY_ROWS", None)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
