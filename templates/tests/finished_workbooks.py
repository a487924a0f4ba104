#!/usr/bin/env python3
"""Finished workbooks: runs the demo scripts (scripts/demo/*.qel) in the host
console on a fresh demo database, with the Russian texts, and scans every
workbook they save for what a user must never see:

- a cell text that is a template marker ("#" and a name left unresolved:
  "#DS.X", "#SUM(DS.X)", "#resCaption", "#Title");
- float noise: a number that is not zero but under 1e-9 in size, or one near a
  short decimal without being it (its 12-significant-digit form has at most 4
  decimals while its shortest round-trip form has 15 or more significant
  digits: 994062.969999999, 0.30000000000000004; 1/3 passes);
- the same noise in the number texts stored in the sheets' XML, as every
  program that reads the file sees them (716.9299999999999 for 716.93, which a
  reader may turn back into 716.93), and a stored text that is not the
  shortest one reading back as its value;
- an English month name or an M/D/YYYY date in a text, or a number with a
  decimal point before a percent sign or a currency ("5.00%", "0.00 руб");
- a number without a number format in a summary or footer row: a row whose
  number cells are all bold (the totals style of every template; group
  headers are bold too, but show whole numbers such as card and terminal
  numbers), where the number is not a whole number;
- a number in the General format in a column that holds money or quantities
  (a column where some number shows a grouped code with decimals, such as
  "#,##0.00"): 29,8 or 0 beside 1 633,07;
- a number that carries more decimals than its format shows, up to the
  server's amount setting (DIGITS_AFTER_POINT_AMOUNT, read from the demo
  database), in a column of quantities: a quantity of 325857.113 under a
  two-decimal format. The main service's row is left out: its quantity takes
  the cost digits by the reports' rules;
- a date format with a month's name without the Russian locale ([$-419]).
- a sheet that prints on more than one page (at the scale its page setup
  gives, between its manual page breaks) without heading rows printed on
  every page;
- a sheet that is not scaled to its page's width while its columns come near
  that width: a spreadsheet measures column widths in the characters of the
  font it has, and a program without the sheet's font (or with a wider twin)
  needs up to a third more paper, so the right-hand columns print on pages of
  their own;
- a formula that refers to no cell (=2+3, =HYPERLINK("...")): templates and
  code write formulas over cells, so such a formula is a text of the data
  written as a formula;
- a heading text (a bold text: column captions, group labels, totals) wider
  than the room it has: its column or merged area, the empty cells it may run
  into, or, wrapped, its row's height. Widths are estimated from Arial's
  character widths, so only a clear overrun counts.

Usage:
  finished_workbooks.py demo BIN_DIR SCRIPTS_DIR WORK_DIR   run the demo, then scan
  finished_workbooks.py scan [--amount-digits=N] PATH...    scan workbooks or folders
                                                            (N: 3 unless given)
  finished_workbooks.py self-test                           the detectors on fixed cases
"""

import datetime
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

MARKER = re.compile(r"#(?:SUM\(|[A-Za-z_][A-Za-z0-9_]*)")
ENGLISH_MONTH = re.compile(
    r"\b(?:Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Sept|Oct|Nov|Dec|January|February|March|April|"
    r"June|July|August|September|October|November|December)\b")
# A number with a decimal point before a percent sign or a currency in a
# text of a Russian report, whose numbers show a decimal comma: "5.00%".
POINT_NUMBER = re.compile(r"(?<![\d.])\d+\.\d+ ?(?:%|руб)")
US_DATE = re.compile(r"(?<![\d./])\d{1,2}/\d{1,2}/\d{4}(?![\d/])")
DELIVERABLES = ["Qel_Pos", "Qel_Cards", "Qel_Amount", "QEL_ExportData"]


def significant_digits(text):
    """The number of significant digits of a decimal text such as repr() gives."""
    mantissa = text.lstrip("+-").split("e")[0].split("E")[0]
    digits = mantissa.replace(".", "").lstrip("0")
    if "." in mantissa:
        return len(digits)
    return len(digits.rstrip("0")) or 1


def noise_in(value):
    """Why a number is float noise, or None."""
    if value == 0 or isinstance(value, bool):
        return None
    if abs(value) < 1e-9:
        return "a non-zero number under 1e-9"
    short = "%.12g" % value
    if "e" in short:
        return None
    decimals = len(short.split(".")[1]) if "." in short else 0
    if decimals <= 4 and significant_digits(repr(float(value))) >= 15:
        return "near the short decimal %s" % short
    return None


CELL = re.compile(rb'<c r="([A-Z]+[0-9]+)"([^>]*?)(/>|>(.*?)</c>)', re.S)
VALUE = re.compile(rb"<v>([^<]*)</v>")


def digits_of(text):
    """The significant digits of a decimal text, trailing zeros left out."""
    import decimal
    return len(decimal.Decimal(text).normalize().as_tuple().digits)


def stored_noise_in(text):
    """Why a number's stored text is float noise or not its shortest form, or None."""
    try:
        value = float(text)
    except ValueError:
        return "not a number"
    if value != value or value in (float("inf"), float("-inf")):
        return "not a finite number"
    why = noise_in(value)
    if why:
        return why
    short = "%.12g" % value
    if "e" not in short:
        decimals = len(short.split(".")[1]) if "." in short else 0
        if decimals <= 4 and significant_digits(text) >= 15:
            return "stored near the short decimal %s" % short
    if digits_of(text) > digits_of(repr(value)):
        return "stored with more digits than its shortest text %s" % repr(value)
    return None


def stored_number_faults(path):
    """Faults of the number texts stored in the sheets' XML: every cell without
    a type (numbers, dates, formulas' results)."""
    faults = []
    with zipfile.ZipFile(path) as archive:
        names = sorted(n for n in archive.namelist() if re.match(r"xl/worksheets/sheet\d+\.xml$", n))
        for name in names:
            xml = archive.read(name)
            sheet = name.rsplit("/", 1)[1][:-4]
            for match in CELL.finditer(xml):
                attributes, body = match.group(2), match.group(4)
                if body is None or (b' t="' in attributes and b' t="n"' not in attributes):
                    continue
                value = VALUE.search(body)
                if not value or not value.group(1):
                    continue
                text = value.group(1).decode()
                why = stored_noise_in(text)
                if why:
                    faults.append("%s!%s: stored %s is %s" % (sheet, match.group(1).decode(), text, why))
    return faults


FORMULA = re.compile(rb'<c r="([A-Z]+[0-9]+)"[^>]*>\s*<f[^>]*>([^<]*)</f>', re.S)
# A reference to a cell, an area, whole columns or whole rows, with or without
# a sheet's name and "$".
CELL_REFERENCE = re.compile(r"\$?[A-Z]{1,3}\$?[0-9]+|\$?[A-Z]{1,3}:\$?[A-Z]{1,3}\b|\$?[0-9]+:\$?[0-9]+")


def formula_faults(path):
    """Formulas that refer to no cell: a text of the data written as a formula."""
    import html
    faults = []
    with zipfile.ZipFile(path) as archive:
        names = sorted(n for n in archive.namelist() if re.match(r"xl/worksheets/sheet\d+\.xml$", n))
        for name in names:
            sheet = name.rsplit("/", 1)[1][:-4]
            for match in FORMULA.finditer(archive.read(name)):
                formula = html.unescape(match.group(2).decode())
                bare = re.sub(r'"[^"]*"', '""', formula)
                if formula and not CELL_REFERENCE.search(bare):
                    faults.append("%s!%s: the formula =%s refers to no cell: a text of the data made a formula" % (
                        sheet, match.group(1).decode(), formula))
    return faults


def text_faults(text):
    faults = []
    match = MARKER.search(text)
    if match:
        faults.append("template marker %r" % match.group(0))
    match = ENGLISH_MONTH.search(text)
    if match:
        faults.append("English month name %r" % match.group(0))
    match = US_DATE.search(text)
    if match:
        faults.append("M/D/YYYY date %r" % match.group(0))
    match = POINT_NUMBER.search(text)
    if match:
        faults.append("a decimal point in the Russian text %r" % match.group(0))
    return faults


def is_number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def sheet_faults(ws):
    """Faults of one sheet (openpyxl worksheet read with data_only=True)."""
    faults = []
    for row in ws.iter_rows():
        numbers = [c for c in row if is_number(c.value) and not c.is_date]
        total_row = numbers and all(c.font is not None and c.font.b for c in numbers)
        for cell in row:
            where = "%s!%s" % (ws.title, cell.coordinate)
            value = cell.value
            if isinstance(value, str):
                faults += ["%s: %s" % (where, f) for f in text_faults(value)]
            elif is_number(value) and not cell.is_date:
                why = noise_in(value)
                if why:
                    faults.append("%s: %r is %s" % (where, value, why))
                if total_row and cell.number_format == "General" and float(value) != int(value):
                    faults.append("%s: total %r has no number format" % (where, value))
    return faults


MEASURE_CODE = re.compile(r"#,##0\.[0#]*0")


def first_section(code):
    """A number format's first section, without its quoted texts."""
    return re.sub(r'"[^"]*"', "", code or "General").split(";")[0]


def format_decimals(code):
    """The most decimals a number format shows of a number, or None for
    General and for codes that scale the number (percent, scientific)."""
    section = first_section(code)
    if section == "General" or "%" in section or "E" in section.upper().replace("GENERAL", ""):
        return None
    section = re.sub(r"\[[^\]]*\]", "", section)
    if "." not in section:
        return 0
    return len(re.match(r"[0#?]*", section.split(".", 1)[1]).group(0))


def value_decimals(value):
    """The decimals of a number's shortest text (1/3 has 16)."""
    import decimal
    exponent = decimal.Decimal(repr(float(value))).normalize().as_tuple().exponent
    return max(0, -exponent)


def is_plain_number(cell):
    return is_number(cell.value) and not cell.is_date


def measure_faults(ws, amount_digits, cost_rows=()):
    """Money and quantity columns: a General-format number in a column where
    other numbers show a grouped code with decimals, and, in a quantity column
    (one where some number shows the decimals of the amount setting), a
    number whose decimals (up to that setting) its format does not show. A row
    that names one of `cost_rows` is left out of the second: the report's
    rules show the main service's quantity with the cost digits."""
    faults = []
    measure_columns = set()
    quantity_columns = set()
    for row in ws.iter_rows():
        for cell in row:
            if not is_plain_number(cell):
                continue
            if MEASURE_CODE.search(first_section(cell.number_format)):
                measure_columns.add(cell.column_letter)
            shown = format_decimals(cell.number_format)
            if shown is not None and shown >= amount_digits > 0:
                quantity_columns.add(cell.column_letter)
    for row in ws.iter_rows():
        cost_row = any(isinstance(c.value, str) and c.value.strip() in cost_rows for c in row)
        for cell in row:
            if not is_plain_number(cell):
                continue
            where = "%s!%s" % (ws.title, cell.coordinate)
            shown = format_decimals(cell.number_format)
            if cell.number_format == "General":
                if cell.column_letter in measure_columns:
                    faults.append("%s: %r in the General format in a money or quantity column" % (where, cell.value))
                continue
            if cost_row or cell.column_letter not in quantity_columns:
                continue
            decimals = value_decimals(cell.value)
            if shown is not None and shown < decimals <= amount_digits:
                faults.append("%s: %r shows %d decimal(s) under %r" % (where, cell.value, shown, cell.number_format))
    return faults


def date_locale_faults(ws):
    """A date that shows a month's name without the Russian locale: an English
    spreadsheet would read "November 2026" in a Russian report."""
    faults = []
    for row in ws.iter_rows():
        for cell in row:
            code = cell.number_format or ""
            if getattr(cell, "is_date", False) and "mmm" in code.lower() and "[$-419]" not in code:
                faults.append("%s!%s: the month name under %r has no Russian locale" % (ws.title, cell.coordinate, code))
    return faults


# --- print layout ---

# Paper sizes in points (width, height) by the spreadsheet's paper code; a
# sheet without one prints on A4.
PAPERS = {1: (612, 792), 5: (612, 1008), 8: (841.9, 1190.6), 9: (595.3, 841.9), 11: (419.5, 595.3)}
DEFAULT_COLUMN_WIDTH = 8.43


def column_pixels(width):
    """A column's width in pixels, as a spreadsheet shows a width in characters
    of the default font (Calibri 11, 7 pixels a digit)."""
    return 0 if width <= 0 else int(width * 7 + 5)


def column_width(ws, letter):
    dim = ws.column_dimensions.get(letter)
    if dim is not None and dim.hidden:
        return 0
    if dim is not None and dim.width is not None and (dim.customWidth or dim.width):
        return dim.width
    return ws.sheet_format.defaultColWidth or DEFAULT_COLUMN_WIDTH


def row_height(ws, row):
    dim = ws.row_dimensions.get(row)
    if dim is not None and dim.hidden:
        return 0
    if dim is not None and dim.height is not None:
        return dim.height
    return ws.sheet_format.defaultRowHeight or 15


def printed_pages_down(ws):
    """The most pages any stretch between manual page breaks takes down the paper."""
    from openpyxl.utils import get_column_letter
    setup = ws.page_setup
    width, height = PAPERS.get(int(setup.paperSize or 9), PAPERS[9])
    if setup.orientation == "landscape":
        width, height = height, width
    margins = ws.page_margins
    room_wide = width - 72 * ((margins.left or 0.7) + (margins.right or 0.7))
    room_high = height - 72 * ((margins.top or 0.75) + (margins.bottom or 0.75))
    sheet_wide = sum(column_pixels(column_width(ws, get_column_letter(c))) for c in range(1, ws.max_column + 1)) * 0.75
    fit = ws.sheet_properties.pageSetUpPr is not None and ws.sheet_properties.pageSetUpPr.fitToPage
    scale = (setup.scale or 100) / 100.0
    if fit:
        scale = 1.0
        if setup.fitToWidth is None or int(setup.fitToWidth) >= 1:
            scale = min(1.0, room_wide * max(1, int(setup.fitToWidth or 1)) / max(sheet_wide, 1))
        if setup.fitToHeight is not None and int(setup.fitToHeight) >= 1:
            return 1 if int(setup.fitToHeight) == 1 else int(setup.fitToHeight)
    starts = sorted(b.id + 1 for b in ws.row_breaks.brk)
    bounds = [1] + [s for s in starts if s > 1] + [ws.max_row + 1]
    most = 0
    for top, end in zip(bounds, bounds[1:]):
        tall = sum(row_height(ws, r) for r in range(top, end)) * scale
        most = max(most, int(-(-tall // room_high)) if tall > 0 else 0)
    return most


# How much wider than a spreadsheet's own measure a sheet may print where the
# sheet's font is missing: LibreOffice gives 8.9 in to columns that Excel
# measures at 6.65 in.
FONT_SPREAD = 1.35


def printable_width(ws):
    """The printable width of a sheet's paper, in points."""
    setup = ws.page_setup
    width, height = PAPERS.get(int(setup.paperSize or 9), PAPERS[9])
    if setup.orientation == "landscape":
        width = height
    margins = ws.page_margins
    return width - 72 * ((margins.left or 0.7) + (margins.right or 0.7))


def fits_to_width(ws):
    fit = ws.sheet_properties.pageSetUpPr is not None and ws.sheet_properties.pageSetUpPr.fitToPage
    width = ws.page_setup.fitToWidth
    return bool(fit) and (width is None or int(width) >= 1)


def print_width_faults(ws):
    """A sheet wider than its paper, with the font's spread, and not scaled to
    the paper's width."""
    from openpyxl.utils import get_column_letter
    if ws.max_row <= 1 or fits_to_width(ws):
        return []
    # The printed columns: those holding a value and those a merged area spans.
    last = max([cell.column for row in ws.iter_rows() for cell in row if cell.value not in (None, "")]
               + [area.max_col for area in ws.merged_cells.ranges], default=0)
    # A stored width counts the cell's padding: a spreadsheet shows it as so
    # many pixels of 7 a character.
    wide = sum(int(column_width(ws, get_column_letter(c)) * 7 + 0.5) for c in range(1, last + 1)) * 0.75
    room = printable_width(ws)
    if wide * FONT_SPREAD <= room:
        return []
    return ["%s: columns A to %s take %.2f in of the page's %.2f in and the sheet is not scaled to the page's "
            "width: without the sheet's font they print across two pages" % (
                ws.title, get_column_letter(last), wide / 72, room / 72)]


def print_faults(ws):
    faults = print_width_faults(ws)
    if ws.max_row <= 1 or ws.print_title_rows:
        return faults
    pages = printed_pages_down(ws)
    if pages <= 1:
        return faults
    return faults + ["%s: prints on %d pages without heading rows on every page" % (ws.title, pages)]


# Arial's character widths in ems (regular); bold is some 8 per cent wider.
NARROW = {" ": .278, ".": .278, ",": .278, ":": .278, ";": .278, "'": .191, "|": .26, "!": .278, "i": .222,
          "j": .222, "l": .222, "f": .278, "t": .278, "I": .278, "r": .333, "(": .333, ")": .333, "-": .333,
          "/": .278, "\"": .355, "№": 1.0, "%": .889, "г": .365, "з": .458, "к": .438, "т": .458, "с": .5,
          "у": .5, "х": .5, "ж": .669, "м": .688, "ф": .823, "ш": .802, "щ": .823, "ы": .719, "ю": .75,
          "m": .833, "w": .722, "M": .833, "W": .944, "Ж": .927, "Ш": .927, "Щ": .927, "Ю": .99, "Ф": .823,
          "М": .833, "Ы": .885}


def char_em(ch):
    if ch in NARROW:
        return NARROW[ch]
    if ch.isdigit():
        return .556
    if ch.isupper():
        return .7
    return .556


def text_pixels(text, size, bold):
    return sum(char_em(ch) for ch in text) * size * 96 / 72 * (1.08 if bold else 1.0)


def merged_areas(ws):
    areas = {}
    for area in ws.merged_cells.ranges:
        areas[(area.min_row, area.min_col)] = area
    return areas


def heading_faults(ws):
    """Bold texts wider than their room (see the module's notes)."""
    from openpyxl.utils import get_column_letter
    areas = merged_areas(ws)
    covered = set()
    for area in areas.values():
        for r in range(area.min_row, area.max_row + 1):
            for c in range(area.min_col, area.max_col + 1):
                covered.add((r, c))
    widths = {}

    def pixels(col):
        if col not in widths:
            widths[col] = column_pixels(column_width(ws, get_column_letter(col)))
        return widths[col]

    # The filled cells, read once: asking the sheet for a cell it lacks makes
    # one, and each made cell widens the sheet that the loops below walk.
    filled = {(cell.row, cell.column) for row in ws.iter_rows() for cell in row if cell.value not in (None, "")}
    max_column = ws.max_column

    def empty(row, col):
        return col >= 1 and (row, col) not in covered and (row, col) not in filled

    faults = []
    for row in ws.iter_rows():
        for cell in row:
            text = cell.value
            if not isinstance(text, str) or not text.strip() or cell.font is None or not cell.font.b:
                continue
            r, c = cell.row, cell.column
            if (r, c) in covered and (r, c) not in areas:
                continue
            area = areas.get((r, c))
            last_col = area.max_col if area else c
            last_row = area.max_row if area else r
            room = sum(pixels(k) for k in range(c, last_col + 1))
            if room == 0:
                continue
            size = cell.font.sz or 11
            wrap = cell.alignment is not None and cell.alignment.wrap_text
            align = (cell.alignment.horizontal if cell.alignment is not None else None) or "general"
            if not wrap and not area and align not in ("fill", "justify", "distributed"):
                # An unwrapped text runs on into empty neighbours.
                right = k = 0
                k = c + 1
                while k <= max_column + 8 and empty(r, k) and right < 4000:
                    right += pixels(k)
                    k += 1
                if k > max_column:
                    right += 4000
                left = 0
                k = c - 1
                while k >= 1 and empty(r, k) and left < 4000:
                    left += pixels(k)
                    k -= 1
                if align in ("general", "left"):
                    room += right
                elif align == "right":
                    room += left
                else:
                    room += 2 * min(left, right)
            room -= 4   # the cell's inner margins
            lines = text.split("\n")
            where = "%s!%s" % (ws.title, cell.coordinate)
            if not wrap:
                widest = max(text_pixels(line, size, cell.font.b) for line in lines)
                if widest > room * 1.05:
                    faults.append("%s: heading %r is wider than its room (%d of %d pixels)" % (
                        where, text, widest, room))
                continue
            count = 0
            for line in lines:
                words = line.split()
                count += 1
                used = 0
                for word in words:
                    wide = text_pixels(word, size, cell.font.b)
                    if wide > room * 1.1:
                        faults.append("%s: the word %r of heading %r is wider than its column (%d of %d pixels)" % (
                            where, word, text, wide, room))
                    step = wide + (text_pixels(" ", size, cell.font.b) if used else 0)
                    if used and used + step > room:
                        count += 1
                        used = wide
                    else:
                        used += step
            tall = sum(row_height(ws, k) for k in range(r, last_row + 1))
            if count * size * 1.15 > tall * 1.05:
                faults.append("%s: heading %r takes %d lines, its row holds %.0f points" % (where, text, count, tall))
    return faults


def workbook_faults(path, amount_digits=3, cost_rows=()):
    import openpyxl
    book = openpyxl.load_workbook(path, data_only=True)
    faults = []
    for ws in book.worksheets:
        faults += sheet_faults(ws)
        faults += measure_faults(ws, amount_digits, cost_rows)
        faults += date_locale_faults(ws)
        faults += print_faults(ws)
        faults += heading_faults(ws)
    return faults + stored_number_faults(path) + formula_faults(path)


def workbooks_under(paths):
    for path in paths:
        if os.path.isdir(path):
            for folder, _, names in sorted(os.walk(path)):
                for name in sorted(names):
                    if name.lower().endswith((".xlsx", ".xlsm")):
                        yield os.path.join(folder, name)
        else:
            yield path


def scan(paths, amount_digits=3, cost_rows=()):
    count = 0
    failed = 0
    for path in workbooks_under(paths):
        count += 1
        faults = workbook_faults(path, amount_digits, cost_rows)
        if faults:
            failed += 1
            print("%s: %d fault(s)" % (path, len(faults)))
            for fault in faults[:20]:
                print("  " + fault)
            if len(faults) > 20:
                print("  ... and %d more" % (len(faults) - 20))
    print("%d workbook(s) scanned, %d with faults" % (count, failed))
    if count == 0:
        print("no workbook was saved")
        return 1
    return 1 if failed else 0


def run_demo_scripts(bin_dir, scripts_dir, work_dir):
    """Runs the demo scripts on a fresh demo database; the output folder, the
    server's amount digits and the main service's row names, or None when a
    script failed."""
    bin_dir, scripts_dir, work_dir = (os.path.abspath(p) for p in (bin_dir, scripts_dir, work_dir))
    shutil.rmtree(work_dir, ignore_errors=True)
    os.makedirs(work_dir)
    db = os.path.join(work_dir, "qel-demo.db")
    subprocess.run([os.path.join(bin_dir, "qel-server"), "init", db, "--demo"], check=True,
                   stdout=subprocess.DEVNULL)
    amount_digits = int(setting_of(db, "DIGITS_AFTER_POINT_AMOUNT"))
    main_service = setting_of(db, "MAIN_SERVICE_ID")
    cost_rows = set(query(db, "SELECT NAME || ' (' || MEASUREMENT || ')' FROM SERVICE WHERE ID = ? "
                              "UNION SELECT NAME FROM SERVICE WHERE ID = ?", (main_service, main_service)))
    env = dict(os.environ, QEL_LANG="ru", QT_QPA_PLATFORM="offscreen")
    out = os.path.join(work_dir, "out")
    for deliverable in DELIVERABLES:
        script = os.path.join(scripts_dir, deliverable + ".qel")
        if not os.path.exists(os.path.join(bin_dir, deliverable + ".so")) or not os.path.exists(script):
            continue
        folder = os.path.join(out, deliverable)
        os.makedirs(folder)
        print("== %s" % deliverable, flush=True)
        run = subprocess.run([os.path.join(bin_dir, "qel-console"), "--db", db, "--script", script],
                             cwd=folder, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0:
            print(run.stdout)
            print("%s: the script failed (exit code %d)" % (deliverable, run.returncode))
            return None
    return out, amount_digits, cost_rows


def run_demo(bin_dir, scripts_dir, work_dir):
    done = run_demo_scripts(bin_dir, scripts_dir, work_dir)
    return 1 if done is None else scan([done[0]], done[1], done[2])


def query(db, sql, binds=()):
    """The first column of a query on the server database."""
    import sqlite3
    connection = sqlite3.connect(db)
    try:
        return [row[0] for row in connection.execute(sql, binds)]
    finally:
        connection.close()


def setting_of(db, name):
    """A setting of the server database."""
    return query(db, "SELECT VALUE FROM SRV_PARAM WHERE NAME = ?", (name,))[0]


def measure_self_test():
    """The money and quantity detectors on a small sheet: what they must
    find, and what they must leave alone."""
    import openpyxl
    bad = []
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "measures.xlsx")
        book = openpyxl.Workbook()
        ws = book.active
        # Column B holds money: a bonus and a zero in General beside it are found.
        for row, (value, code) in enumerate([(1633.07, "#,##0.00"), (29.8, "General"), (0, "General")], 1):
            ws.cell(row, 2, value).number_format = code
        # Column C: quantities of three decimals under two, three and "0.00#".
        for row, (value, code) in enumerate([(325857.113, "#,##0.00"), (325857.113, "#,##0.000"),
                                             (12.5, "#,##0.00#"), (0.125, "0.00#")], 1):
            ws.cell(row, 3, value).number_format = code
        # Column A: card numbers and counts in General, no money beside them;
        # D: a ratio of many decimals and a percent; E: a date.
        ws["A1"] = 7800000000001
        ws["A2"] = 12
        ws["D1"] = 1 / 3
        ws["D1"].number_format = "#,##0.00"
        ws["D2"] = 0.125
        ws["D2"].number_format = "0%"
        ws["E1"] = datetime.datetime(2026, 11, 1)
        ws["E1"].number_format = "[$-419]mmmm yyyy"
        ws["E2"] = datetime.datetime(2026, 11, 1)
        ws["E2"].number_format = "dd.mm.yyyy"
        # F: prices, G: the main service's quantity in the cost format beside
        # quantities in the amount format.
        ws["F1"] = 28.597
        ws["F1"].number_format = "#,##0.00"
        ws["F2"] = 52.8107
        ws["F2"].number_format = "#,##0.00"
        ws["G5"] = 45950.333
        ws["G5"].number_format = "#,##0.00"
        ws["H5"] = "АИ-92 (л)"
        ws["G6"] = 44490.156
        ws["G6"].number_format = "#,##0.000"
        book.save(path)
        faults = workbook_faults(path, 3, {"АИ-92 (л)"})
        expected = ["Sheet!B2:", "Sheet!B3:", "Sheet!C1:"]
        found = sorted(f.split(" ")[0] for f in faults)
        if found != expected:
            bad.append(("money and quantity columns", faults))
        faults = workbook_faults(path, 2, {"АИ-92 (л)"})
        if sorted(f.split(" ")[0] for f in faults) != ["Sheet!B2:", "Sheet!B3:"]:
            bad.append(("a setting of two decimals", faults))
        faults = workbook_faults(path, 3)
        if sorted(f.split(" ")[0] for f in faults) != expected + ["Sheet!G5:"]:
            bad.append(("the main service's row not named", faults))
        ws["E1"].number_format = "mmmm yyyy"
        book.save(path)
        faults = workbook_faults(path, 3, {"АИ-92 (л)"})
        if sorted(f.split(" ")[0] for f in faults) != sorted(expected + ["Sheet!E1:"]):
            bad.append(("a month name without its locale", faults))
    return bad


def formula_and_width_self_test():
    """Formulas of data texts and a sheet too wide for its paper: what the
    detectors find, and what they leave alone."""
    import openpyxl
    from openpyxl.worksheet.pagebreak import Break
    bad = []
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "formulas.xlsx")
        book = openpyxl.Workbook()
        ws = book.active
        ws["A1"] = 2
        ws["A2"] = "=2+3"
        ws["A3"] = '=HYPERLINK("http://example.com/A1","A1")'
        ws["A4"] = "=SUM(A1:A1)"
        ws["A5"] = '=IF(Sheet!$A$1<>0,ROUND(A1*100,2),"")'
        ws["A6"] = "=ROWS(1:1)"
        ws["A7"] = "=2+3"
        ws["A7"].data_type = "s"
        book.save(path)
        found = sorted(f.split(" ")[0] for f in formula_faults(path))
        if found != ["sheet1!A2:", "sheet1!A3:"]:
            bad.append(("formulas of data texts", found))
        # An act: three blocks of 37 rows, eleven columns of 8.29, breaks
        # between the blocks, A4 portrait.
        path = os.path.join(folder, "act.xlsx")
        book = openpyxl.Workbook()
        ws = book.active
        for col in "ABCDEFGHIJK":
            ws.column_dimensions[col].width = 8.29
        for row in range(1, 112):
            ws.cell(row, 1, "Акт")
            ws.cell(row, 11, 1)
        for row in (37, 74):
            ws.row_breaks.append(Break(id=row))
        book.save(path)
        faults = print_width_faults(openpyxl.load_workbook(path).active)
        if len(faults) != 1 or "A to K" not in faults[0]:
            bad.append(("an act wider than its paper", faults))
        ws.sheet_properties.pageSetUpPr.fitToPage = True
        ws.page_setup.fitToWidth = 1
        ws.page_setup.fitToHeight = 0
        book.save(path)
        faults = print_width_faults(openpyxl.load_workbook(path).active)
        if faults:
            bad.append(("an act fit to the paper's width", faults))
    return bad


def self_test():
    import openpyxl
    from openpyxl.styles import Font
    cases = [
        (994062.969999999, True), (0.1 + 0.2, True), (21926146.8200001, True), (1.77635683940025e-15, True),
        (-3.5527136788005e-15, True), (1 / 3, False), (994062.97, False), (0.3, False), (150, False),
        (46327.5, False), (2 / 3 * 100, False), (1e-12 * 0, False),
    ]
    bad = [(value, expected) for value, expected in cases if (noise_in(value) is not None) != expected]
    texts = [
        ("#DS.CNT_2", True), ("#SUM(DS.CNT_n)", True), ("#resShowTrns", True), ("#POS_or_Group", True),
        ("за период с 1 Nov 2026 00:00:00", True), ("за период с 11/1/2026 по 12/31/2026", True),
        ("за период с 01.11.2026 по 31.12.2026", False), ("Карта № 5", False), ("1 ноября 2026 г.", False),
        ("#", False), ("С# 12", False), ("5.00%", True), ("0.00 руб", True), ("5,00%", False), ("0,00 руб", False),
        ("с 01.11.2026 по 30.11.2026", False),
    ]
    bad += [(text, expected) for text, expected in texts if bool(text_faults(text)) != expected]
    stored = [
        ("716.9299999999999", True), ("716.93", False), ("1234567890127", False), ("12345678901.23", False),
        ("0.30000000000000004", True), ("0.3333333333333333", False), ("46327.541666666664", False),
        ("1E-07", False), ("1.0000000000000000E-07", False), ("150.0", False), ("150.25000", False), ("-3.5527136788005E-15", True),
    ]
    bad += [(text, expected) for text, expected in stored if (stored_noise_in(text) is not None) != expected]
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "totals.xlsx")
        book = openpyxl.Workbook()
        ws = book.active
        ws["A1"] = 192543.29
        ws["A1"].number_format = "#,##0.00"
        ws["A2"] = 20680224.6
        ws["A2"].font = Font(bold=True)
        ws["B2"] = 12
        ws["B2"].font = Font(bold=True)
        ws["A3"] = datetime.datetime(2026, 11, 1)
        ws["A3"].font = Font(bold=True)
        book.save(path)
        faults = workbook_faults(path)
        # A2 is found as a total and as a number in a money column.
        if not any("total" in f for f in faults) or any("Sheet!A2:" not in f for f in faults):
            bad.append(("unformatted total", faults))
        # The same workbook with a number stored as a 16-digit text: a
        # reader gives back 192543.29, the stored text is the noise.
        noisy = os.path.join(folder, "noisy.xlsx")
        with zipfile.ZipFile(path) as source, zipfile.ZipFile(noisy, "w") as target:
            for item in source.infolist():
                data = source.read(item.filename)
                if item.filename == "xl/worksheets/sheet1.xml":
                    data = data.replace(b"<v>192543.29</v>", b"<v>192543.2899999999</v>")
                target.writestr(item, data)
        faults = workbook_faults(noisy)
        if not any("sheet1!A1: stored 192543.2899999999" in fault for fault in faults):
            bad.append(("stored noise", faults))
        # Print layout: 200 rows print on several pages and need heading rows;
        # a label cut by the number beside it; a wrapped caption that fits.
        from openpyxl.styles import Alignment
        long_sheet = os.path.join(folder, "long.xlsx")
        book = openpyxl.Workbook()
        ws = book.active
        ws.column_dimensions["A"].width = 4
        ws.column_dimensions["C"].width = 16
        ws["A1"] = "Графический номер карты"
        ws["A1"].font = Font(bold=True)
        ws["B1"] = "70000001"
        ws["C1"] = "Графический номер карты"
        ws["C1"].font = Font(bold=True)
        ws["C1"].alignment = Alignment(wrap_text=True)
        ws.row_dimensions[1].height = 26
        for row in range(2, 201):
            ws.cell(row, 2, row)
        book.save(long_sheet)
        faults = workbook_faults(long_sheet)
        expected = ["without heading rows", "Sheet!A1: heading"]
        if len(faults) != 2 or not all(any(e in f for f in faults) for e in expected):
            bad.append(("print layout", faults))
        ws.print_title_rows = "1:1"
        ws.column_dimensions["A"].width = 30
        book.save(long_sheet)
        faults = workbook_faults(long_sheet)
        if faults:
            bad.append(("print layout mended", faults))
    bad += measure_self_test()
    bad += formula_and_width_self_test()
    for case in bad:
        print("wrong answer for %r" % (case,))
    print("self-test: %d wrong" % len(bad))
    return 1 if bad else 0


def main(argv):
    if len(argv) >= 2 and argv[1] == "self-test":
        return self_test()
    if len(argv) >= 3 and argv[1] == "scan":
        paths = [a for a in argv[2:] if not a.startswith("--amount-digits=")]
        digits = [int(a.split("=", 1)[1]) for a in argv[2:] if a.startswith("--amount-digits=")]
        return scan(paths, digits[-1] if digits else 3)
    if len(argv) == 5 and argv[1] == "demo":
        return run_demo(argv[2], argv[3], argv[4])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
