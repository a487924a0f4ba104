"""The source example of templates/README.md compiles, and the workbook holds
what the example says.

usage: readme_example.py QEL_XLSX_TEMPLATE README.md WORK_DIR
"""
import datetime
import os
import re
import subprocess
import sys

import openpyxl

tool, readme, work = sys.argv[1], sys.argv[2], sys.argv[3]
os.makedirs(work, exist_ok=True)
with open(readme, encoding="utf-8") as f:
    blocks = re.findall(r"^```\n(.*?)^```$", f.read(), re.S | re.M)
example = next((b for b in blocks if b.startswith("[sheet]")), None)
if example is None:
    sys.exit("no source example in %s" % readme)
source = os.path.join(work, "Example.sheet")
with open(source, "w", encoding="utf-8") as f:
    f.write(example)
output = os.path.join(work, "Example.xlsx")
done = subprocess.run([tool, output, source], capture_output=True, text=True)
if done.returncode != 0:
    sys.exit("the README example does not compile: %s" % done.stderr.strip())

ws = openpyxl.load_workbook(output)["Example"]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


check(ws["A1"].value == "#resTitle", "A1: %r" % ws["A1"].value)
check(ws["A1"].font.bold and ws["A1"].font.italic and ws["A1"].font.name == "Arial", "A1 font")
check(ws["A1"].number_format == "#,##0.00;-#,##0.00", "A1 format: %r" % ws["A1"].number_format)
check(ws["A1"].border.top.style == "medium" and ws["A1"].border.left.style == "thin", "A1 borders")
check(ws["B4"].value == 1234.5, "B4: %r" % ws["B4"].value)
check(ws["C4"].value == "=B4*$B$6", "C4: %r" % ws["C4"].value)
check(ws["A5"].value == "  exact text\nsecond line", "A5: %r" % ws["A5"].value)
check(ws["D5"].value is True, "D5: %r" % ws["D5"].value)
check(ws["E5"].value == datetime.datetime(2024, 1, 31), "E5: %r" % ws["E5"].value)
check(ws["C9"].value == "=B9*2", "C9: %r" % ws["C9"].value)
check(ws["B8"].value == "#DS.AMOUNT", "B8: %r" % ws["B8"].value)
check(ws.column_dimensions["E"].hidden, "E hidden")
check([str(r) for r in ws.merged_cells.ranges] == ["A1:F1"], "merges: %r" % ws.merged_cells.ranges)
check(ws.page_setup.orientation == "landscape", "orientation: %r" % ws.page_setup.orientation)
check(str(ws.page_setup.paperSize) == "9", "paper: %r" % ws.page_setup.paperSize)
check(ws.sheet_properties.pageSetUpPr is not None and ws.sheet_properties.pageSetUpPr.fitToPage, "fit to page")
check(ws.print_title_rows in ("6:7", "$6:$7"), "title rows: %r" % ws.print_title_rows)
check([b.id for b in ws.row_breaks.brk] == [19], "page breaks: %r" % [b.id for b in ws.row_breaks.brk])
if failures:
    sys.exit("\n".join(failures))
print("the README example compiles")
