"""openpyxl and the workbook layer read each other's files.

usage: interop_openpyxl.py XLS_INTEROP_TOOL WORK_DIR
Runs under the locale the test sets (C.UTF-8 and ru_RU.UTF-8): numbers must
stay invariant whatever the locale.
"""
import datetime
import os
import subprocess
import sys
import zipfile

import openpyxl
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side

tool, work = sys.argv[1], sys.argv[2]
os.makedirs(work, exist_ok=True)
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def run(*args):
    done = subprocess.run([tool, *args], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("xls_interop %s failed: %s" % (" ".join(args), done.stderr))
    return done.stdout


# 1. openpyxl reads what we write.
ours = os.path.join(work, "ours.xlsx")
run("write", ours)
wb = openpyxl.load_workbook(ours)
ws = wb["Отчёт"]
check(ws["A1"].value == "Итого", "A1 text: %r" % ws["A1"].value)
check(ws["A2"].value == 1234.56, "A2 number: %r" % ws["A2"].value)
check(ws["A3"].value == -0.5, "A3 number: %r" % ws["A3"].value)
check(ws["B2"].value is True, "B2 Boolean: %r" % ws["B2"].value)
check(ws["C2"].value == datetime.datetime(2024, 2, 29), "C2 date: %r" % ws["C2"].value)
check(ws["C2"].number_format == "dd.mm.yyyy", "C2 format: %r" % ws["C2"].number_format)
for cell, day in (("C3", datetime.datetime(1900, 1, 1)), ("C4", datetime.datetime(1900, 2, 28)),
                  ("C5", datetime.datetime(1900, 3, 1))):
    check(ws[cell].value == day, "%s early date: %r" % (cell, ws[cell].value))
check(ws["A4"].value == "=SUM(A2:A3)", "A4 formula: %r" % ws["A4"].value)
check(ws["A2"].number_format == "#,##0.00", "A2 format: %r" % ws["A2"].number_format)
check([str(r) for r in ws.merged_cells.ranges] == ["A1:C1"], "merges: %r" % ws.merged_cells.ranges)
# The file keeps widths with the cell padding: 12.5 characters are 93 pixels, 13.285 there.
check(abs(ws.column_dimensions["A"].width - 13.285) < 0.01, "A width: %r" % ws.column_dimensions["A"].width)
check(ws.column_dimensions["D"].hidden, "D hidden")
check(ws.row_dimensions[1].height == 20.25, "row 1 height: %r" % ws.row_dimensions[1].height)
check(ws["A2"].border.top.style == "medium", "A2 top border: %r" % ws["A2"].border.top.style)
# Page setup: landscape A4, one page wide, the first two rows on every page.
check(ws.page_setup.orientation == "landscape", "orientation: %r" % ws.page_setup.orientation)
check(str(ws.page_setup.paperSize) == "9", "paper: %r" % ws.page_setup.paperSize)
check(ws.sheet_properties.pageSetUpPr is not None and ws.sheet_properties.pageSetUpPr.fitToPage, "fit to page")
# fitToWidth 1 is the file format's default, which a writer may leave out.
check(str(ws.page_setup.fitToWidth) in ("1", "None") and str(ws.page_setup.fitToHeight) == "0",
      "fit pages: %r x %r" % (ws.page_setup.fitToWidth, ws.page_setup.fitToHeight))
check(ws.print_title_rows == "1:2" or ws.print_title_rows == "$1:$2", "title rows: %r" % ws.print_title_rows)

# The macro-enabled kind opens as such.
ours_xlsm = os.path.join(work, "ours.xlsm")
run("write", ours_xlsm)
wb = openpyxl.load_workbook(ours_xlsm, keep_vba=True)
check(wb["Отчёт"]["A2"].value == 1234.56, "xlsm A2: %r" % wb["Отчёт"]["A2"].value)
with zipfile.ZipFile(ours_xlsm) as package:
    types = package.read("[Content_Types].xml").decode()
check("application/vnd.ms-excel.sheet.macroEnabled.main+xml" in types, "xlsm content type missing")

# 2. We read what openpyxl writes (shared strings, a shared-formula-free
# layout as LibreOffice and openpyxl save it, styles, merges, sizes).
theirs = os.path.join(work, "theirs.xlsx")
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Лист1"
ws["A1"] = "Заголовок"
ws["A1"].font = Font(bold=True)
ws["A1"].fill = PatternFill("solid", fgColor="FFCC00")
ws["A2"] = 1234.5
ws["A2"].number_format = "#,##0.000"
ws["B2"] = datetime.datetime(2024, 1, 31, 12, 30)
ws["B2"].number_format = "dd.mm.yyyy hh:mm"
ws["C2"] = False
ws["C3"] = datetime.datetime(1900, 1, 1)
ws["C3"].number_format = "dd.mm.yyyy"
ws["D2"] = "=A2*2"
ws["E2"] = "многострочный\nтекст"
ws["E2"].alignment = Alignment(wrap_text=True)
ws["A3"].border = Border(top=Side(style="thin"))
ws.merge_cells("A5:C6")
ws.column_dimensions["B"].width = 20.5
ws.column_dimensions["F"].hidden = True
ws.row_dimensions[2].height = 31.5
ws.row_dimensions[8].hidden = True
ws.page_setup.orientation = "landscape"
ws.page_setup.paperSize = ws.PAPERSIZE_A3
ws.page_setup.fitToWidth = 1
ws.page_setup.fitToHeight = 0
ws.sheet_properties.pageSetUpPr.fitToPage = True
ws.print_title_rows = "2:3"
wb.create_sheet("Second")["A1"] = "='Лист1'!A2+1"
wb.save(theirs)

dump = run("dump", theirs).splitlines()
expected = [
    "cell\tЛист1!A1\t2\tЗаголовок\tGeneral",
    "cell\tЛист1!A2\t1\t1234.5\t#,##0.000",
    "cell\tЛист1!B2\t4\t2024-01-31T12:30:00\tdd.mm.yyyy hh:mm",
    "cell\tЛист1!C2\t3\tFALSE\tGeneral",
    "cell\tЛист1!C3\t4\t1900-01-01T00:00:00\tdd.mm.yyyy",
    "cell\tЛист1!D2\t6\t=A2*2\tGeneral",
    "cell\tЛист1!E2\t2\tмногострочный\\nтекст\tGeneral",
    "height\tЛист1!2\t31.5",
    "hiddenrow\tЛист1!8",
    "width\tЛист1!B\t19.8571",
    "hiddencol\tЛист1!F",
    "merge\tЛист1!A5:C6",
    "bold\tЛист1!A1",
    "fill\tЛист1!A1\tFFCC00",
    "top\tЛист1!A3\t2",
    "cell\tSecond!A1\t6\t='Лист1'!A2+1\tGeneral",
    "page\tЛист1\tlandscape\tpaper 8\tfit 1x0\trows 2:3",
]
for line in expected:
    check(line in dump, "reader missed: %r" % line)

# 3. Their file through our reader and writer, then back into openpyxl.
again = os.path.join(work, "again.xlsx")
run("roundtrip", theirs, again)
wb = openpyxl.load_workbook(again)
ws = wb["Лист1"]
check(ws["A2"].value == 1234.5, "round trip A2: %r" % ws["A2"].value)
check(ws["A2"].number_format == "#,##0.000", "round trip A2 format: %r" % ws["A2"].number_format)
check(ws["B2"].value == datetime.datetime(2024, 1, 31, 12, 30), "round trip B2: %r" % ws["B2"].value)
check(ws["D2"].value == "=A2*2", "round trip D2: %r" % ws["D2"].value)
check(ws["E2"].value == "многострочный\nтекст", "round trip E2: %r" % ws["E2"].value)
check(ws["E2"].alignment.wrap_text, "round trip E2 wrap")
check([str(r) for r in ws.merged_cells.ranges] == ["A5:C6"], "round trip merges")
check(abs(ws.column_dimensions["B"].width - 20.5) < 0.1, "round trip B width: %r" % ws.column_dimensions["B"].width)
check(ws.row_dimensions[2].height == 31.5, "round trip row 2 height")
check(ws.row_dimensions[8].hidden, "round trip row 8 hidden")
check(wb["Second"]["A1"].value == "='Лист1'!A2+1", "round trip cross-sheet formula")
check(ws.page_setup.orientation == "landscape", "round trip orientation: %r" % ws.page_setup.orientation)
check(str(ws.page_setup.paperSize) == "8", "round trip paper: %r" % ws.page_setup.paperSize)
check(ws.sheet_properties.pageSetUpPr is not None and ws.sheet_properties.pageSetUpPr.fitToPage, "round trip fit")
check(ws.print_title_rows in ("2:3", "$2:$3"), "round trip title rows: %r" % ws.print_title_rows)
check(wb["Second"].print_title_rows is None, "round trip: no title rows on Second")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("openpyxl interop: all checks passed under LC_ALL=%s" % os.environ.get("LC_ALL", ""))
