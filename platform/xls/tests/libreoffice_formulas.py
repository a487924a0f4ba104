"""LibreOffice, with its default settings and a fresh profile, shows the
values of a built report's formulas: it converts the report to CSV headless
and every formula cell must hold its value, not the 0 of a stored result.

usage: libreoffice_formulas.py XLS_FORMULA_REPORT WORK_DIR
"""
import csv
import os
import shutil
import subprocess
import sys
import tempfile

tool, work = sys.argv[1], sys.argv[2]
rows = 300
os.makedirs(work, exist_ok=True)
report = os.path.join(work, "FormulaReport.xlsx")
done = subprocess.run([tool, report, str(rows)], capture_output=True, text=True)
if done.returncode != 0:
    sys.exit("xls_formula_report failed: %s" % done.stderr)

soffice = shutil.which("soffice") or shutil.which("libreoffice")
if not soffice:
    sys.exit("LibreOffice is missing: scripts/install-deps.sh installs libreoffice-calc")
profile = tempfile.mkdtemp(prefix="qel-lo-profile-")
try:
    done = subprocess.run(
        [soffice, "-env:UserInstallation=file://" + profile, "--headless", "--norestore",
         "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1", "--outdir", work, report],
        capture_output=True, text=True, timeout=240)
finally:
    shutil.rmtree(profile, ignore_errors=True)
converted = os.path.join(work, "FormulaReport.csv")
if done.returncode != 0 or not os.path.exists(converted):
    sys.exit("LibreOffice conversion failed: %s %s" % (done.stdout, done.stderr))

with open(converted, encoding="utf-8") as f:
    table = list(csv.reader(f))
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def number(text):
    try:
        return float(text)
    except ValueError:
        return None


check(len(table) == rows + 2, "rows: %d" % len(table))
for i in range(1, rows + 1):
    line = table[i] if i < len(table) else []
    amount = i * 1.25
    if len(line) < 4:
        check(False, "row %d: %r" % (i + 1, line))
        continue
    check(number(line[2]) == amount * 2, "row %d C: %r" % (i + 1, line[2]))
    check(number(line[3]) == round(amount / 3, 2), "row %d D: %r" % (i + 1, line[3]))
total = sum(i * 1.25 for i in range(1, rows + 1))
last = table[-1] if table else []
check(len(last) >= 3 and number(last[1]) == total, "total B: %r" % (last,))
check(len(last) >= 3 and number(last[2]) == 2 * total, "total C: %r" % (last,))
check(len(last) >= 6 and number(last[4]) == rows, "rows over the detail E: %r" % (last,))
check(len(last) >= 6 and number(last[5]) == total, "sum over the detail F: %r" % (last,))
if failures:
    print("\n".join(failures[:20]))
    sys.exit(1)
print("LibreOffice shows the formulas' values")
