#!/usr/bin/env python3
"""Every report and export of the demo scripts on bases with long card numbers.

    long_card_numbers.py BIN SOURCE WORKDIR

Runs the four demo scripts (scripts/demo/*.qel) in the console on the demo base
and on bases whose cards `qel-server init --long-cards` renumbered: 16 digits
sharing their first 12 (batch16), 16 digits on both sides of 2^53 (around2p53)
and 19 digits (digits19). Each scheme keeps the order of the cards, so every
workbook of a long base must hold, cell by cell, what the demo's holds with each
card number replaced by its long one: each card once, with its own lines and
totals. A long number must be whole in the stored sheet: a number cell up to 15
digits, a text beyond (a spreadsheet keeps 15 digits).

Apart from the project's code, SQL written here checks the card blocks and their
totals of "Транзакции карт" and the per-card sums of the DBF export against the
base. A 19-digit number does not fit the DBF column N(18): the export is refused
with a message that names the card and the field, and writes no file.
"""
import collections
import glob
import os
import re
import shutil
import sqlite3
import subprocess
import sys

import dbfread
import openpyxl

FIRST = 70000000
BASES = {'batch16': 7826010000000000, 'around2p53': 9007199254740900, 'digits19': 7826010000000000000}
LARGEST_NUMBER_CELL = 999999999999999  # 15 digits
DELIVERABLES = ['Qel_Pos', 'Qel_Cards', 'Qel_Amount', 'QEL_ExportData']
PERIOD = ('2026-11-01', '2027-01-01')

failures = []


def fail(text):
    failures.append(text)
    print('FAIL:', text)


def long_number(card, scheme):
    return BASES[scheme] + (card - FIRST)


def is_demo_card(value):
    return isinstance(value, int) and not isinstance(value, bool) and FIRST < value < FIRST + 100000


def expected_cell(value, scheme):
    """What a demo cell becomes on the long base."""
    if isinstance(value, float) and value.is_integer() and is_demo_card(int(value)):
        value = int(value)
    if is_demo_card(value):
        number = long_number(value, scheme)
        return number if number <= LARGEST_NUMBER_CELL else str(number)
    if isinstance(value, str):
        return re.sub(r'(?<!\d)7000\d{4}(?!\d)', lambda m: str(long_number(int(m.group(0)), scheme)), value)
    return value


def build_time(value):
    return isinstance(value, str) and value.startswith('Сформировано:')


def run_scripts(bin_dir, source, work, scheme):
    folder = os.path.join(work, scheme)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    db = os.path.join(folder, 'base.db')
    init = [os.path.join(bin_dir, 'qel-server'), 'init', db, '--demo']
    if scheme != 'demo':
        init += ['--long-cards', scheme]
    subprocess.run(init, check=True, stdout=subprocess.DEVNULL)
    env = dict(os.environ, QEL_LANG='ru', QT_QPA_PLATFORM='offscreen')
    logs = {}
    for deliverable in DELIVERABLES:
        out = os.path.join(folder, 'out', deliverable)
        os.makedirs(out)
        run = subprocess.run([os.path.join(bin_dir, 'qel-console'), '--db', db, '--script',
                              os.path.join(source, 'scripts', 'demo', deliverable + '.qel')],
                             cwd=out, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        logs[deliverable] = (run.returncode, run.stdout)
    return folder, db, logs


_demo_books = {}


def sheet_values(path):
    """Every sheet of a workbook as its rows of values, read in one pass."""
    book = openpyxl.load_workbook(path, read_only=True)
    try:
        return {name: [list(row) for row in book[name].iter_rows(values_only=True)] for name in book.sheetnames}
    finally:
        book.close()


def compare_workbooks(demo, other, scheme):
    demo_out = os.path.join(demo, 'out')
    books = sorted(glob.glob(os.path.join(demo_out, '**', '*.xls*'), recursive=True))
    if not books:
        fail('the demo wrote no workbook')
    for path in books:
        rel = os.path.relpath(path, demo_out)
        twin = os.path.join(other, 'out', rel)
        if not os.path.exists(twin):
            fail('%s: %s was not written' % (scheme, rel))
            continue
        if path not in _demo_books:
            _demo_books[path] = sheet_values(path)
        a, b = _demo_books[path], sheet_values(twin)
        if list(a) != list(b):
            fail('%s: %s has sheets %s, not %s' % (scheme, rel, list(b), list(a)))
            continue
        shown = 0
        for name, rows_a in a.items():
            rows_b = b[name]
            if len(rows_a) != len(rows_b):
                fail('%s: %s!%s has %d rows, not %d' % (scheme, rel, name, len(rows_b), len(rows_a)))
                shown += 1
                continue
            for r, (row_a, row_b) in enumerate(zip(rows_a, rows_b), start=1):
                width = max(len(row_a), len(row_b))
                row_a = row_a + [None] * (width - len(row_a))
                row_b = row_b + [None] * (width - len(row_b))
                for c, (va, vb) in enumerate(zip(row_a, row_b), start=1):
                    if build_time(va) and build_time(vb):
                        continue
                    want = expected_cell(va, scheme)
                    if want != vb:
                        if shown < 5:
                            fail('%s: %s!%s R%dC%d is %r, not %r (demo %r)' % (scheme, rel, name, r, c, vb, want, va))
                        shown += 1
        if shown > 5:
            fail('%s: %s: %d cells in all differ' % (scheme, rel, shown))


def check_card_transactions(folder, db, scheme):
    """"Транзакции карт" over every point of service: one block per card and
    point of service, under that card's number, with the card's own totals."""
    book = os.path.join(folder, 'out', 'Qel_Pos', 'shifts', 'Транзакции_карт.xlsx')
    rows = next(iter(sheet_values(book).values()))
    blocks = {}
    pos = card = None
    for row in rows:
        cells = [v for v in row if v is not None]
        if not cells:
            continue
        head = cells[0]
        if isinstance(head, str) and re.match(r'^\[\d+, \d+, \d+\] ', head):
            pos = int(head[1:].split(']')[0].split(',')[2])  # [emitent, filial, id] name
        elif head == 'Карта':
            card = int(cells[1])
        elif head == 'Итого по карте':
            if (pos, card) in blocks:
                fail('%s: card %s is listed twice at point of service %s' % (scheme, card, pos))
            # quantity, amount before discount, discount, amount, bonus, transactions
            blocks[(pos, card)] = (round(cells[1], 3), round(cells[4], 2), cells[6])
    with sqlite3.connect(db) as base:
        rows = base.execute(
            # The report lists fuel and services; goods are not card transactions here.
            'SELECT L.ID_POS, L.CARD, ROUND(SUM(L.AMOUNT), 3), ROUND(SUM(L.AFTER_SUMPRICE), 2), COUNT(*) '
            'FROM SERVICING_LINE L JOIN SERVICE V ON V.ID = L.ID_SERVICE '
            "WHERE L.DATEOF >= ? AND L.DATEOF < ? AND V.SERVICE_TYPE <> 'good' GROUP BY L.ID_POS, L.CARD",
            PERIOD).fetchall()
    want = {(p, c): (q, s, n) for p, c, q, s, n in rows}
    if len(blocks) != len(want):
        fail('%s: "Транзакции карт" shows %d card blocks, the base holds %d' % (scheme, len(blocks), len(want)))
    for key, totals in want.items():
        if blocks.get(key) != totals:
            fail('%s: "Транзакции карт" card %s at %s: %r, the base %r' % (scheme, key[1], key[0], blocks.get(key),
                                                                             totals))
            break


def check_exports(folder, db, scheme, logs):
    tables = sorted(glob.glob(os.path.join(folder, 'out', 'QEL_ExportData', '*', '*.dbf')))
    if scheme == 'digits19':
        code, text = logs['QEL_ExportData']
        card = long_number(FIRST + 1, scheme)
        if code == 0 or 'Номер карты %d' % card not in text or 'CARD_NUM' not in text:
            fail('digits19: the export was not refused naming card %d and CARD_NUM: %s' % (card, text[-400:]))
        if tables:
            fail('digits19: a refused export wrote %s' % tables)
        return
    if len(tables) != 6:
        fail('%s: %d DBF files written, not 6' % (scheme, len(tables)))
    with sqlite3.connect(db) as base:
        sums = dict(base.execute('SELECT CARD, ROUND(SUM(AFTER_SUMPRICE), 2) FROM SERVICING_LINE '
                                 'WHERE DATEOF >= ? AND DATEOF < ? GROUP BY CARD', PERIOD).fetchall())
    for path in tables:
        if 'qel_exp_trn_bns' not in path:
            continue
        got = collections.defaultdict(float)
        for record in dbfread.DBF(path, encoding='cp866' if 'dos866' in path else 'cp1251'):
            got[record['CARD_NUM']] += record['SUMPRICE']
        got = {card: round(total, 2) for card, total in got.items()}
        if got != sums:
            wrong = sorted(set(got.items()) ^ set(sums.items()))[:4]
            fail('%s: %s: the per-card sums differ from the base: %s' % (scheme, os.path.basename(path), wrong))


def main():
    bin_dir, source, work = (os.path.abspath(a) for a in sys.argv[1:4])
    os.makedirs(work, exist_ok=True)
    demo, _, demo_logs = run_scripts(bin_dir, source, work, 'demo')
    for deliverable, (code, text) in demo_logs.items():
        if code != 0:
            fail('demo: %s failed: %s' % (deliverable, text[-400:]))
    for scheme in BASES:
        folder, db, logs = run_scripts(bin_dir, source, work, scheme)
        for deliverable in ['Qel_Pos', 'Qel_Cards', 'Qel_Amount']:
            code, text = logs[deliverable]
            if code != 0:
                fail('%s: %s failed: %s' % (scheme, deliverable, text[-400:]))
        compare_workbooks(demo, folder, scheme)
        check_card_transactions(folder, db, scheme)
        check_exports(folder, db, scheme, logs)
    if failures:
        print('%d failures' % len(failures))
        return 1
    print('every report and export shows every long card number whole, once, with its own totals')
    return 0


if __name__ == '__main__':
    sys.exit(main())
