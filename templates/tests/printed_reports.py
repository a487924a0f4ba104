#!/usr/bin/env python3
"""Printed reports: runs the demo scripts (scripts/demo/*.qel) as the
finished-workbook check does, takes the largest workbook of each plug-in (the
most rows on a sheet), prints it to PDF with LibreOffice and reads the pages'
text back with pdftotext. Every page shows the sheet's heading rows (the rows
printed on every page), each of their words whole, and the report takes more
than one page (else there is nothing to repeat).

The acts of services ("Акт сдачи-приема услуг", one act per group on one
sheet) are printed too: each act on a page of its own, whole across, so that
every page holds an act's title, the fee's text and the fee's figure.

Usage:
  printed_reports.py BIN_DIR SCRIPTS_DIR WORK_DIR   run the demo, print, check
  printed_reports.py check XLSX PDF                  check one printed workbook
  printed_reports.py check-act XLSX PDF              check one printed workbook of acts

Exits 77 (skipped) when LibreOffice or pdftotext is missing:
scripts/install-deps.sh installs libreoffice-calc and poppler-utils.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import finished_workbooks  # noqa: E402

SKIPPED = 77
WORD = re.compile(r"[^\W_]{2,}")


def largest_workbooks(out):
    """The workbook with the longest sheet in each plug-in's output folder."""
    import openpyxl
    chosen = []
    for deliverable in sorted(os.listdir(out)):
        best, rows = None, 0
        for path in finished_workbooks.workbooks_under([os.path.join(out, deliverable)]):
            book = openpyxl.load_workbook(path, read_only=True)
            longest = max(ws.max_row or 0 for ws in book.worksheets)
            book.close()
            if longest > rows:
                best, rows = path, longest
        if best:
            chosen.append(best)
    return chosen


def heading_words(path):
    """The words of the first sheet's heading rows, in order, each once; a
    hidden column's caption prints nowhere."""
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    titles = ws.print_title_rows
    if not titles:
        return None
    first, last = (int(part.strip("$")) for part in titles.split(":"))
    words = []
    for row in ws.iter_rows(min_row=first, max_row=last):
        for cell in row:
            if isinstance(cell.value, str) and finished_workbooks.column_width(ws, cell.column_letter) > 0:
                words += [w for w in WORD.findall(cell.value) if w not in words]
    return words


def pages_of(pdf):
    text = subprocess.run(["pdftotext", "-enc", "UTF-8", pdf, "-"], check=True, capture_output=True,
                          text=True).stdout
    pages = text.split("\f")
    if pages and not pages[-1].strip():
        pages.pop()
    return pages


def check_printed(xlsx, pdf):
    """Faults of one printed workbook."""
    name = os.path.basename(xlsx)
    words = heading_words(xlsx)
    if not words:
        return ["%s: no heading rows are printed on every page" % name]
    pages = pages_of(pdf)
    if len(pages) < 2:
        return ["%s: printed on %d page(s); a long report was expected" % (name, len(pages))]
    faults = []
    for number, page in enumerate(pages, 1):
        found = set(WORD.findall(page))
        missing = [w for w in words if w not in found]
        if missing:
            faults.append("%s: page %d of %d lacks the heading words %s" % (name, number, len(pages), missing[:8]))
    print("%s: %d pages, heading words %s on every page%s" % (
        name, len(pages), words[:6], "" if not faults else " (but not all)"))
    return faults


ACT_SHEET = "ACT_Service"
ACT_TITLE = "АКТ сдачи-приема услуг"
ACT_FEE = "Агентское вознаграждение за период составляет"


def act_workbooks(out):
    """The workbooks whose first sheet is the act of services."""
    import openpyxl
    found = []
    for path in finished_workbooks.workbooks_under([out]):
        book = openpyxl.load_workbook(path, read_only=True)
        if book.worksheets and book.worksheets[0].title == ACT_SHEET:
            found.append(path)
        book.close()
    return found


def act_fees(path):
    """The fee of each act of a workbook, in sheet order: the number beside the fee's text."""
    import openpyxl
    ws = openpyxl.load_workbook(path, data_only=True).worksheets[0]
    fees = []
    for row in ws.iter_rows():
        if any(isinstance(c.value, str) and ACT_FEE in c.value for c in row):
            fees += [c.value for c in row if finished_workbooks.is_number(c.value)][:1]
    return fees


def money_texts(value):
    """A sum as a printed page may show it, in the English or the Russian way."""
    english = "{:,.2f}".format(value)
    return {english, english.replace(",", " ").replace(".", ","), english.replace(",", "")}


def check_printed_act(xlsx, pdf):
    """Faults of one printed workbook of acts: a page per act, each whole."""
    name = os.path.basename(xlsx)
    fees = act_fees(xlsx)
    if not fees:
        return ["%s: no act with a fee" % name]
    pages = [re.sub(r"[\u00a0\u202f]", " ", page) for page in pages_of(pdf)]
    faults = []
    if len(pages) != len(fees):
        faults.append("%s: %d act(s) printed on %d page(s)" % (name, len(fees), len(pages)))
    for number, page in enumerate(pages, 1):
        flat = " ".join(page.split())
        fee = fees[number - 1] if number <= len(fees) else None
        lacks = [what for what, there in (
            ("the act's title", ACT_TITLE in flat), ("the fee's text", ACT_FEE in flat),
            ("the fee's figure %s" % fee, fee is not None and any(t in flat for t in money_texts(fee))))
            if not there]
        if lacks:
            faults.append("%s: page %d of %d lacks %s" % (name, number, len(pages), ", ".join(lacks)))
    print("%s: %d act(s) on %d page(s)%s" % (name, len(fees), len(pages), "" if not faults else " (with faults)"))
    return faults


def print_to_pdf(paths, folder):
    """The PDF of each workbook, printed by LibreOffice with a profile of its own."""
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    profile = tempfile.mkdtemp(prefix="qel-lo-print-")
    try:
        done = subprocess.run(
            [soffice, "-env:UserInstallation=file://" + profile, "--headless", "--norestore",
             "--convert-to", "pdf", "--outdir", folder] + paths,
            capture_output=True, text=True, timeout=1200)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    pdfs = [os.path.join(folder, os.path.splitext(os.path.basename(p))[0] + ".pdf") for p in paths]
    missing = [p for p in pdfs if not os.path.exists(p)]
    if done.returncode != 0 or missing:
        sys.exit("LibreOffice did not print %s: %s %s" % (missing, done.stdout, done.stderr))
    return pdfs


def main(argv):
    if not (shutil.which("soffice") or shutil.which("libreoffice")) or not shutil.which("pdftotext"):
        print("skipped: LibreOffice (soffice) or pdftotext is missing; "
              "scripts/install-deps.sh installs libreoffice-calc and poppler-utils")
        return SKIPPED
    if len(argv) == 4 and argv[1] == "check":
        faults = check_printed(argv[2], argv[3])
    elif len(argv) == 4 and argv[1] == "check-act":
        faults = check_printed_act(argv[2], argv[3])
    elif len(argv) == 4:
        done = finished_workbooks.run_demo_scripts(argv[1], argv[2], argv[3])
        if done is None:
            return 1
        out = done[0]
        chosen = largest_workbooks(out)
        if not chosen:
            print("no workbook was saved")
            return 1
        # Copies under plain names: one LibreOffice run prints them all.
        folder = os.path.join(os.path.abspath(argv[3]), "printed")
        os.makedirs(folder, exist_ok=True)
        acts = act_workbooks(out)
        if not acts:
            print("no act of services was saved")
            return 1
        copies = []
        for index, path in enumerate(chosen):
            copy = os.path.join(folder, "report%d.xlsx" % index)
            shutil.copyfile(path, copy)
            copies.append(copy)
            print("report%d: %s" % (index, os.path.relpath(path, out)))
        act_copies = []
        for index, path in enumerate(acts):
            copy = os.path.join(folder, "act%d.xlsx" % index)
            shutil.copyfile(path, copy)
            act_copies.append(copy)
            print("act%d: %s" % (index, os.path.relpath(path, out)))
        pdfs = print_to_pdf(copies + act_copies, folder)
        faults = []
        for copy, pdf in zip(copies, pdfs):
            faults += check_printed(copy, pdf)
        for copy, pdf in zip(act_copies, pdfs[len(copies):]):
            faults += check_printed_act(copy, pdf)
    else:
        print(__doc__)
        return 2
    for fault in faults[:40]:
        print(fault)
    print("%d fault(s)" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
