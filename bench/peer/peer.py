#!/usr/bin/python3
"""The Python peer of the report runs: Python's sqlite3 fetches the rows the
report's server procedures fetch (the same statements, the same order), and
XlsxWriter in constant-memory mode writes the cells the saved sheet holds (the
values, the formats, the frames, the merges and the row heights), or the DBF
records are written by hand for the export.

    peer.py REPORT DB OUT [--from 2026-11-01] [--to 2026-11-03]

REPORT is one of pos_turnover, pos_cardtrn, amount_turnover, export_trn,
cards_servicing. The run covers every object (every point of service, client or
card), as a run with every object marked does. Prints the seconds taken.
"""

import argparse
import datetime
import sqlite3
import struct
import sys
import time

import xlsxwriter

MONEY = "#,##0.00"
EXCEL_EPOCH = datetime.date(1899, 12, 30)

# ---------------------------------------------------------------- the sheet


class Sheet:
    """One sheet written row by row in constant memory, with cached formats."""

    def __init__(self, path, name, columns, hidden=()):
        self.book = xlsxwriter.Workbook(path, {"constant_memory": True, "strings_to_numbers": False,
                                               "strings_to_formulas": False, "strings_to_urls": False})
        self.ws = self.book.add_worksheet(name)
        self.ws.set_default_row(12.75)
        self.ws.set_landscape()
        self.ws.set_paper(9)
        self.ws.fit_to_pages(1, 0)
        for col, width in enumerate(columns):
            # XlsxWriter adds the padding our writer already counts in the width.
            self.ws.set_column(col, col, width - 0.7109375, None, {"hidden": col in hidden})
        self.formats = {}

    def fmt(self, **props):
        key = tuple(sorted(props.items()))
        f = self.formats.get(key)
        if f is None:
            full = {"font_name": "Arial"}
            full.update(props)
            f = self.formats[key] = self.book.add_format(full)
        return f

    def merge(self, row, col1, col2):
        # The first cell is written by the caller; the others stay as the sheet has them.
        self.ws.merge.append([row, col1, row, col2])

    def close(self):
        self.book.close()


def serial_of(text, cache={}):
    """'YYYY-MM-DD HH:MM:SS' as an Excel serial date."""
    day = text[:10]
    base = cache.get(day)
    if base is None:
        base = cache[day] = (datetime.date(int(day[:4]), int(day[5:7]), int(day[8:10])) - EXCEL_EPOCH).days
    return base + (int(text[11:13]) * 3600 + int(text[14:16]) * 60 + int(text[17:19])) / 86400.0


def period_caption(start, end):
    return "за период с %s 00:00:00 по %s 23:59:59" % (start.strftime("%d.%m.%Y"), end.strftime("%d.%m.%Y"))


def connect(db):
    con = sqlite3.connect("file:%s?mode=ro" % db, uri=True)
    con.create_function("NVL", 2, lambda a, b: b if a is None else a, deterministic=True)
    return con


def currency(con):
    row = con.execute("SELECT VALUE FROM SRV_PARAM WHERE NAME = 'CURRENCY_MEASURE'").fetchone()
    return row[0] if row else None


def bounds(args):
    return args.start.isoformat() + " 00:00:00", args.end.isoformat() + " 23:59:59"


def title(s, row, text, style):
    s.ws.set_row(row, 12.75)
    s.ws.write_string(row, 0, text, style)


# ------------------------------------------------- Qel_Pos "Оборот по обслуживанию"

POS_LINES_SQL = """
SELECT CASE WHEN L.DISCOUNT_TYPE IN (0, 1) THEN '%' ELSE ' ' || NVL(?, '') END AS TYPE_DISCOUNT,
       L.DISCOUNT_PERCENT, L.DATEOF, L.ID_SERVICE, S.NAME AS SERVICE, L.AMOUNT,
       L.BASE_PRICE, L.BEFORE_SUMPRICE, L.AFTER_PRICE, L.AFTER_SUMPRICE,
       L.DISCOUNT, L.CARD AS GRAPH_NUM,
       ROUND(CASE ? WHEN 0 THEN L.AMOUNT * L.BASE_PRICE * ? WHEN 1 THEN L.BEFORE_SUMPRICE * ?
                    WHEN 2 THEN L.AMOUNT * ? WHEN 3 THEN ? ELSE 0 END, 2) AS FULL_DISCOUNT
  FROM SERVICING_LINE L
  JOIN SERVICE S ON S.ID = L.ID_SERVICE
  JOIN V_QEL_POS P ON P.ID = L.ID_POS
  JOIN CARD K ON K.NAME = L.CARD
 WHERE L.ID_POS = ? AND (L.DATEOF BETWEEN ? AND ?) AND (1 = 1) AND (S.SERVICE_TYPE <> 'good')
 ORDER BY L.ID_POS, L.DATEOF, L.ID"""


def pos_turnover(con, args):
    start, end = bounds(args)
    measure = currency(con)
    s = Sheet(args.out, "TrnDetails", [19.7109375, 11.7109375, 6.7109375, 2.7109375, 30.7109375, 2.7109375,
                                       24.7109375, 11.7109375, 10.7109375, 12.7109375, 10.7109375, 12.7109375,
                                       11.7109375, 12.7109375, 12.7109375, 2.7109375, 3.7109375], hidden=(4, 14))
    b = {"border": 1, "font_size": 9}
    head = s.fmt(bold=True, font_size=10, top=1, bottom=1, bg_color="#F2F2F2")
    colhead = s.fmt(bold=True, bg_color="#D9D9D9", align="center", valign="vcenter", text_wrap=True, **b)
    date = s.fmt(num_format="dd.mm.yyyy hh:mm:ss", **b)
    plain = s.fmt(**b)
    left = s.fmt(align="left", **b)
    money = s.fmt(num_format=MONEY, **b)
    total = s.fmt(bold=True, bg_color="#F2F2F2", **b)
    total_money = s.fmt(bold=True, bg_color="#F2F2F2", num_format=MONEY, **b)
    note = s.fmt(italic=True, font_size=8)
    ws = s.ws
    title(s, 0, "Оборот по обслуживанию (ТО)", s.fmt(bold=True, font_size=12))
    title(s, 1, period_caption(args.start, args.end), s.fmt(bold=True, font_size=10))
    title(s, 2, "ТО", s.fmt(bold=True, font_size=10))
    for r, text in ((3, "Примечание"), (4, "Условные обозначения"), (5, "ТО - точка обслуживания")):
        title(s, r, text, note)
    ws.set_row(6, 12.75)
    ws.write_blank(6, 0, None, note)
    for r in range(3):
        s.merge(r, 0, 14)
    headers = ["Дата обслуживания", "Графический номер карты", "Код", None, "ТО", None, "Услуга", "Количество",
               "Цена", "Стоимость без скидки", "Цена со скидкой", "Процент скидки", "Скидка",
               "Стоимость со скидкой", "Услуга по договору"]
    row = 7
    grand = [0.0] * 4
    poses = con.execute("SELECT ID, FULLNAME, DISCOUNT_TYPE, DISCOUNT_PERSENT FROM V_QEL_POS ORDER BY ID").fetchall()
    for pos_id, caption, dtype, percent in poses:
        dtype = -1 if dtype is None else int(round(dtype))
        share = 0.0 if percent is None else (percent / 100.0 if dtype in (0, 1) else percent)
        cur = con.execute(POS_LINES_SQL, (measure, dtype, share, share, share, share, pos_id, start, end))
        first = cur.fetchone()
        if first is None:
            continue
        ws.set_row(row, 12.75)
        ws.write_string(row, 0, caption, head)
        ws.write_blank(row, 7, None, head)
        ws.write_blank(row, 11, None, head)
        s.merge(row, 0, 6)
        s.merge(row, 7, 10)
        s.merge(row, 11, 14)
        row += 1
        ws.set_row(row, 26)
        for c, text in enumerate(headers):
            if text is None:
                ws.write_blank(row, c, None, colhead)
            else:
                ws.write_string(row, c, text, colhead)
        row += 1
        sums = [0.0] * 5
        for r in ([first], cur):
            for (tdisc, dperc, dateof, id_srv, service, amount, base, before, after_price, after_sum, discount,
                 graph, full) in r:
                ws.write_number(row, 0, serial_of(dateof), date)
                ws.write_number(row, 1, graph, plain)
                ws.write_string(row, 2, str(id_srv), plain)
                ws.write_blank(row, 3, None, plain)
                ws.write_blank(row, 4, None, left)
                ws.write_blank(row, 5, None, plain)
                ws.write_string(row, 6, service, left)
                ws.write_number(row, 7, amount, money)
                ws.write_number(row, 8, base, money)
                ws.write_number(row, 9, before, money)
                ws.write_number(row, 10, after_price, money)
                ws.write_string(row, 11, "%.2f%s" % (dperc or 0.0, tdisc), plain)
                ws.write_number(row, 12, discount, money)
                ws.write_number(row, 13, after_sum, money)
                ws.write_number(row, 14, full, plain)
                sums[0] += amount
                sums[1] += before
                sums[2] += discount
                sums[3] += after_sum
                sums[4] += full
                row += 1
        ws.write_string(row, 0, "Итого", total)
        for c in (1, 2, 3, 4, 5, 6, 8, 10, 11):
            ws.write_blank(row, c, None, total)
        for c, v in zip((7, 9, 12, 13, 14), sums):
            ws.write_number(row, c, round(v, 3 if c == 7 else 2), total_money)
        for i, v in enumerate(sums[1:]):
            grand[i] += v
        row += 1
    ws.set_row(row, 12.75, None, {"hidden": True})
    wrap = s.fmt(valign="top", text_wrap=True, **b)
    for c in range(6, 15):
        ws.write_blank(row, c, None, wrap)
    row += 1
    ws.write_string(row, 0, "Итого по отчёту", total)
    for c in (1, 2, 3, 4, 5, 6, 8, 10, 11):
        ws.write_blank(row, c, None, total)
    ws.write_blank(row, 7, None, total_money)
    for c, v in zip((9, 12, 13, 14), grand):
        ws.write_number(row, c, round(v, 2), total_money)
    ws.write_string(row + 2, 0, "Сформировано", note)
    s.close()


# ------------------------------------------------------------------- main

REPORTS = {
    "pos_turnover": pos_turnover,
}


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("report", choices=sorted(REPORTS))
    p.add_argument("db")
    p.add_argument("out")
    p.add_argument("--from", dest="start", type=datetime.date.fromisoformat, default=datetime.date(2026, 11, 1))
    p.add_argument("--to", dest="end", type=datetime.date.fromisoformat, default=datetime.date(2026, 11, 3))
    args = p.parse_args()
    t = time.monotonic()
    con = connect(args.db)
    REPORTS[args.report](con, args)
    con.close()
    print("%s %.3f s" % (args.report, time.monotonic() - t))


if __name__ == "__main__":
    main()
