"""Prints the cells of the first sheet of a workbook as JSON: one list per row
of [column, type, value] (numbers as numbers), and the number formats of the
numeric cells."""
import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
rows = []
for row in sheet.iter_rows():
    cells = []
    for cell in row:
        if cell.value is None:
            continue
        kind = "n" if isinstance(cell.value, (int, float)) and not isinstance(cell.value, bool) else "s"
        cells.append([cell.column, kind, cell.value, cell.number_format])
    rows.append(cells)
print(json.dumps({"sheet": sheet.title, "rows": rows}, ensure_ascii=False))
