#!/usr/bin/python3
"""The Python peer of the report runs: Python's sqlite3 fetches the rows the
report's server procedures fetch (the same statements, the same order), and
XlsxWriter in constant-memory mode writes the cells the saved sheet holds (the
values, the formats, the frames, the merges and the row heights), or the DBF
records are written by hand for the export.

    peer.py REPORT DB OUT [--from 2026-11-01] [--to 2026-11-03]

REPORT is one of pos_turnover, pos_cardtrn, amount_turnover, export_trn,
cards_servicing. The run covers every object (every point of service, client or
card), as a run with every object marked does, with the window's default options.
Prints the seconds taken. The sheets are those of a Russian session: dates carry
the Russian locale, the discount texts a decimal comma, and money, prices and
quantities show the server's digit settings. The column widths are the
templates'; of the card report's columns fitted to their contents, the discount
and the bonus are fitted from their values as our report does, the others hold
the widths their captions give.
"""

import argparse
import datetime
import math
import sqlite3
import struct
import time

import xlsxwriter

EXCEL_EPOCH = datetime.date(1899, 12, 30)

# ---------------------------------------------------------------- the sheet


class Sheet:
    """One sheet written row by row in constant memory, with cached formats."""

    def __init__(self, path, name, columns, digits, hidden=()):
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
        self.digits = digits

    def fmt(self, **props):
        key = tuple(sorted(props.items()))
        f = self.formats.get(key)
        if f is None:
            full = {"font_name": "Arial"}
            full.update(props)
            f = self.formats[key] = self.book.add_format(full)
        return f

    def styles(self):
        """The formats the report sheets share: the group heading, the column
        headings, the framed detail cells (date, plain, left, money, price,
        quantity), the framed totals, the notes and the unframed money and
        quantity of the summary's spare cells. Money, prices and quantities show
        the server's cost, currency and amount digits; dates carry the Russian
        locale, as a Russian session's reports do."""
        b = {"border": 1, "font_size": 9}
        money, price, qty = self.digits.cost, self.digits.currency, self.digits.amount
        return argparse.Namespace(
            head=self.fmt(bold=True, font_size=10, top=1, bottom=1, bg_color="#F2F2F2"),
            colhead=self.fmt(bold=True, bg_color="#D9D9D9", align="center", valign="vcenter", text_wrap=True, **b),
            date=self.fmt(num_format="[$-419]dd.mm.yyyy hh:mm:ss", **b),
            plain=self.fmt(**b),
            left=self.fmt(align="left", **b),
            money=self.fmt(num_format=money, **b),
            price=self.fmt(num_format=price, **b),
            qty=self.fmt(num_format=qty, **b),
            total=self.fmt(bold=True, bg_color="#F2F2F2", **b),
            total_money=self.fmt(bold=True, bg_color="#F2F2F2", num_format=money, **b),
            total_qty=self.fmt(bold=True, bg_color="#F2F2F2", num_format=qty, **b),
            note=self.fmt(italic=True, font_size=8),
            loose_money=self.book.add_format({"num_format": money}),
            loose_qty=self.book.add_format({"num_format": qty}))

    def column_headings(self, row, height, texts, style):
        """The row of column headings; None is a framed blank."""
        self.ws.set_row(row, height)
        for c, text in enumerate(texts):
            if text is None:
                self.ws.write_blank(row, c, None, style)
            else:
                self.ws.write_string(row, c, text, style)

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


def grouped(digits):
    """The number format of a digits setting: "#,##0.00" for two."""
    return "#,##0." + "0" * digits if digits > 0 else "#,##0"


def digits(con):
    """The formats of the server's digit settings: cost (money), currency
    (prices) and amount (quantities)."""
    values = dict(con.execute("SELECT NAME, VALUE FROM SRV_PARAM WHERE NAME LIKE 'DIGITS_AFTER_POINT_%'"))

    def of(kind):
        value = values.get("DIGITS_AFTER_POINT_" + kind)
        return grouped(int(value) if value is not None else 2)
    return argparse.Namespace(cost=of("COST"), currency=of("CURRENCY"), amount=of("AMOUNT"))


def formed(user=None):
    """The footer: "Сформировано: " and the date and time of the build, then the
    user where the report names one."""
    text = "Сформировано: " + datetime.datetime.now().strftime("%d.%m.%Y %H:%M:%S")
    return text + ", " + user if user else text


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
                                       11.7109375, 12.7109375, 12.7109375, 2.7109375, 3.7109375], digits(con),
              hidden=(4, 14))
    st = s.styles()
    head, colhead, date, plain, left = st.head, st.colhead, st.date, st.plain, st.left
    money, price, qty, total, total_money, note = st.money, st.price, st.qty, st.total, st.total_money, st.note
    total_qty = st.total_qty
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
        s.column_headings(row, 26, headers, colhead)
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
                ws.write_number(row, 7, amount, qty)
                ws.write_number(row, 8, base, price)
                ws.write_number(row, 9, before, money)
                ws.write_number(row, 10, after_price, price)
                ws.write_string(row, 11, comma(dperc or 0.0, tdisc), plain)
                ws.write_number(row, 12, discount, money)
                ws.write_number(row, 13, after_sum, money)
                ws.write_number(row, 14, full, money)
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
            ws.write_number(row, c, round(v, 3 if c == 7 else 2), total_qty if c == 7 else total_money)
        for i, v in enumerate(sums[1:]):
            grand[i] += v
        row += 1
    ws.set_row(row, 12.75, None, {"hidden": True})
    wrap = s.fmt(valign="top", text_wrap=True, border=1, font_size=9)
    for c in range(6, 15):
        ws.write_blank(row, c, None, wrap)
    row += 1
    ws.write_string(row, 0, "Итого по отчёту", total)
    for c in (1, 2, 3, 4, 5, 6, 8, 10, 11):
        ws.write_blank(row, c, None, total)
    ws.write_blank(row, 7, None, total_qty)
    for c, v in zip((9, 12, 13, 14), grand):
        ws.write_number(row, c, round(v, 2), total_money)
    ws.write_string(row + 2, 0, formed(), note)
    s.close()


# ------------------------------------- Qel_Amount "Оборот по обслуживанию" in detail

CLIENT_LINES_SQL = """
SELECT L.DATEOF, L.CARD AS GRAPH_NUM, P.FULLNAME AS POS_FULLNAME,
       L.ID_SERVICE, S.NAME AS SERVICE, L.AMOUNT, L.BASE_PRICE,
       L.BEFORE_SUMPRICE, L.AFTER_PRICE, L.AFTER_SUMPRICE, L.DISCOUNT,
       L.DISCOUNT_PERCENT,
       CASE WHEN L.DISCOUNT_TYPE IN (0, 1) THEN '%' ELSE ' ' || NVL(?, '') END
       AS TYPE_DISCOUNT, SV.TERMINAL, P.ADDRESS AS POS_ADDRESS
  FROM SERVICING_LINE L
  JOIN SERVICING SV ON SV.ID = L.ID_SERVICING
  JOIN CLIENT C ON C.ID = SV.CLIENT_ID
  JOIN SERVICE S ON S.ID = L.ID_SERVICE
  JOIN V_QEL_POS P ON P.ID = L.ID_POS
 WHERE SV.CLIENT_ID = ? AND C.WHO = ? AND (L.DATEOF BETWEEN ? AND ?) AND (S.SERVICE_TYPE <> 'good')
 ORDER BY L.DATEOF, L.ID"""


def comma(value, unit):
    """A percent as the sheet shows it under the Russian locale: "5,00%"."""
    return ("%.2f" % value).replace(".", ",") + unit


def amount_turnover(con, args):
    start, end = bounds(args)
    measure = currency(con)
    s = Sheet(args.out, "TrnDetails", [18.7109375, 11.7109375, 8.7109375, 24.7109375, 2.7109375, 24.7109375,
                                       6.7109375, 22.7109375, 2.7109375, 10.7109375, 10.7109375, 12.7109375,
                                       10.7109375, 9.7109375, 11.7109375, 12.7109375, 2.7109375, 3.7109375],
              digits(con), hidden=(5,))
    st = s.styles()
    head, colhead, date, plain, left = st.head, st.colhead, st.date, st.plain, st.left
    money, price, qty, note = st.money, st.price, st.qty, st.note
    ws = s.ws
    title(s, 0, "Оборот по обслуживанию (Клиенты)", s.fmt(bold=True, font_size=12))
    title(s, 1, period_caption(args.start, args.end), s.fmt(bold=True, font_size=10))
    for r, text in ((2, "Примечание"), (3, "Условные обозначения"), (4, "ТО - точка обслуживания")):
        title(s, r, text, note)
    for r in range(5):
        s.merge(r, 0, 15)
    s.column_headings(5, 26, ["Дата обслуживания", "Графический номер карты", "Терминал", "ТО", None, "Адрес", "Код",
                              "Услуга", None, "Количество", "Цена", "Стоимость без скидки", "Цена со скидкой",
                              "Процент скидки", "Скидка", "Стоимость со скидкой"], colhead)
    s.merge(5, 7, 8)
    row = 6
    grand = [0.0] * 3
    clients = con.execute("SELECT ID, NAME, WHO FROM V_QEL_CLIENT ORDER BY ID").fetchall()
    for client_id, name, who in clients:
        cur = con.execute(CLIENT_LINES_SQL, (measure, client_id, who, start, end))
        first = cur.fetchone()
        if first is None:
            continue
        ws.write_string(row, 0, "[%s] %s" % (client_id, name), head)
        for c in range(1, 16):
            ws.write_blank(row, c, None, head)
        s.merge(row, 0, 15)
        row += 1
        sums = [0.0] * 3
        for r in ([first], cur):
            for (dateof, graph, pos, id_srv, service, amount, base, before, after_price, after_sum, discount, dperc,
                 tdisc, terminal, address) in r:
                ws.write_number(row, 0, serial_of(dateof), date)
                ws.write_number(row, 1, graph, plain)
                ws.write_number(row, 2, terminal, plain)
                ws.write_string(row, 3, pos, left)
                ws.write_blank(row, 4, None, plain)
                ws.write_string(row, 5, address, left)
                ws.write_string(row, 6, str(id_srv), plain)
                ws.write_string(row, 7, service, left)
                ws.write_blank(row, 8, None, plain)
                s.merge(row, 7, 8)
                ws.write_number(row, 9, amount, qty)
                ws.write_number(row, 10, base, price)
                ws.write_number(row, 11, before, money)
                ws.write_number(row, 12, after_price, price)
                ws.write_string(row, 13, comma(dperc or 0.0, tdisc), plain)
                ws.write_number(row, 14, discount, money)
                ws.write_number(row, 15, after_sum, money)
                sums[0] += before
                sums[1] += discount
                sums[2] += after_sum
                row += 1
        amount_total(s, row, "Итого", sums, st)
        for i, v in enumerate(sums):
            grand[i] += v
        row += 1
    amount_total(s, row, "Итого по отчёту", grand, st)
    for r in range(row + 1, row + 13):
        if r == row + 2:
            ws.write_string(r, 0, formed(), note)
        ws.write_blank(r, 9, None, st.loose_qty)
    s.close()


def amount_total(s, row, text, sums, st):
    ws = s.ws
    ws.write_string(row, 0, text, st.total)
    for c in range(1, 9):
        ws.write_blank(row, c, None, st.total)
    s.merge(row, 0, 8)
    ws.write_blank(row, 9, None, st.total_qty)
    for c in (10, 12, 13):
        ws.write_blank(row, c, None, st.total)
    for c, v in zip((11, 14, 15), sums):
        ws.write_number(row, c, round(v, 2), st.total_money)


# --------------------------------------- Qel_Cards "Отчет по обслуживаниям"

CARD_LINES_SQL = """
SELECT K.CLIENT_ID, C.WHO, C.WHO || '-' || C.ID AS CLNT_FIELD_FOR_FIND, C.NAME AS CLIENT_NAME, K.NAME AS GRAPH_NUM,
       L.DATEOF, P.FULLNAME AS POS_FULLNAME, L.ID_SERVICE,
       S.NAME AS SERVICE, L.AMOUNT, L.BASE_PRICE, L.BEFORE_SUMPRICE, L.AFTER_PRICE,
       L.AFTER_SUMPRICE, L.DISCOUNT, L.DISCOUNT_PERCENT,
       CASE WHEN L.DISCOUNT_TYPE IN (0, 1) THEN '%' ELSE ' ' || NVL(?, '') END AS TYPE_DISCOUNT, V.TERMINAL,
       L.BONUS_ACCRUED AS bonus, K.CURRENT_BONUS, K.CARRIER AS owner,
       NVL(P.ADDRESS, '') AS POS_ADDRESS
  FROM SERVICING_LINE L JOIN SERVICING V ON V.ID = L.ID_SERVICING
  JOIN SERVICE S ON S.ID = L.ID_SERVICE JOIN V_QEL_POS P ON P.ID = L.ID_POS
  JOIN CARD K ON K.NAME = L.CARD JOIN CLIENT C ON C.ID = K.CLIENT_ID
  JOIN QEL_TYPE T ON T.ID = K.QEL_TYPE
 WHERE L.CARD IN (SELECT ID FROM temp.CHOSEN) AND (L.DATEOF BETWEEN ? AND ?) AND (1 = 1)
   AND (S.SERVICE_TYPE <> 'good')
 ORDER BY L.CARD, L.DATEOF, L.ID"""


def cards_servicing(con, args):
    start, end = bounds(args)
    measure = currency(con)
    # The chosen cards, as the window sends them before the call.
    con.execute("CREATE TEMP TABLE CHOSEN (ID INTEGER)")
    con.execute("INSERT INTO temp.CHOSEN SELECT NAME FROM CARD")
    s = Sheet(args.out, "TrnDetail_Flat", [17.7109375, 24.7109375, 24.7109375, 22.42578125, 14.85546875, 1.7109375,
                                           1.7109375, 1.7109375, 1.7109375, 1.7109375, 10.7109375, 6.5703125,
                                           19.7109375, 15.28515625, 14.28515625, 10.7109375, 19.7109375, 10.7109375,
                                           13.42578125, 1.7109375, 3.7109375], digits(con))
    st = s.styles()
    colhead, date, plain, left, money, price, qty = st.colhead, st.date, st.plain, st.left, st.money, st.price, st.qty
    total, total_money, note, loose_money = st.total, st.total_money, st.note, st.loose_money
    ws = s.ws
    title(s, 0, "Отчет по обслуживаниям (Карты клиента)", s.fmt(bold=True, font_size=12))
    title(s, 1, period_caption(args.start, args.end), s.fmt(bold=True, font_size=10))
    for r in (2, 3, 4):
        ws.set_row(r, 12.75)
        ws.write_blank(r, 0, None, note)
    s.column_headings(6, 26, ["Дата обслуживания", "Клиент", "ТО", "Графический номер карты", "Услуга", None, None,
                              None, None, None, "Количество", "Цена", "Стоимость без скидки", "Цена со скидкой",
                              "Процент скидки", "Скидка", "Стоимость со скидкой", "Бонус", "Текущий бонус"], colhead)
    row = 7
    grand = [0.0] * 4
    # The extremes of the discount and the bonus: our report fits those columns to their values.
    low_discount = high_discount = low_bonus = high_bonus = 0.0
    for (client_id, who, find, client, graph, dateof, pos, id_srv, service, amount, base, before, after_price,
         after_sum, discount, dperc, tdisc, terminal, bonus, current, owner, address) in con.execute(
            CARD_LINES_SQL, (measure, start, end)):
        ws.write_number(row, 0, serial_of(dateof), date)
        ws.write_string(row, 1, client, left)
        ws.write_string(row, 2, pos, left)
        ws.write_number(row, 3, graph, plain)
        ws.write_string(row, 4, service, left)
        for c in range(5, 10):
            ws.write_blank(row, c, None, plain)
        bonus = bonus or 0.0
        ws.write_number(row, 10, amount, qty)
        ws.write_number(row, 11, base, price)
        ws.write_number(row, 12, before, money)
        ws.write_number(row, 13, after_price, price)
        ws.write_string(row, 14, comma(dperc or 0.0, tdisc), plain)
        ws.write_number(row, 15, discount, money)
        ws.write_number(row, 16, after_sum, money)
        ws.write_number(row, 17, bonus, money)
        ws.write_number(row, 18, current or 0.0, money)
        grand[0] += before
        grand[1] += discount
        grand[2] += after_sum
        grand[3] += bonus
        if discount > high_discount:
            high_discount = discount
        elif discount < low_discount:
            low_discount = discount
        if bonus > high_bonus:
            high_bonus = bonus
        elif bonus < low_bonus:
            low_bonus = bonus
        row += 1
    fit_column(s, 15, "Скидка", low_discount, high_discount, round(grand[1], 2))
    fit_column(s, 17, "Бонус", low_bonus, high_bonus, round(grand[3], 2))
    ws.write_blank(row, 15, None, loose_money)
    ws.write_blank(row, 16, None, loose_money)
    row += 1
    ws.write_string(row, 0, "Итого по отчёту", total)
    for c in (1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 14, 18):
        ws.write_blank(row, c, None, total)
    ws.write_blank(row, 10, None, st.total_qty)
    for c, v in zip((12, 15, 16, 17), grand):
        ws.write_number(row, c, round(v, 2), total_money)
    user = con.execute("SELECT FULL_NAME FROM SRV_USER WHERE USER_NAME = 'QEL'").fetchone()
    ws.write_string(row + 2, 0, formed(user[0] if user else None), note)
    s.close()


def fit_column(s, col, caption, low, high, total):
    """The width our report fits a money column to: its widest text in
    characters of 11 points, plus one. The texts are the caption (bold, 9
    points), the detail values at the extremes of their sign (9 points) and the
    total (bold), each measured with the money digits and without group
    separators, as our fitting estimates them."""
    digits = len(s.digits.cost) - s.digits.cost.find(".") - 1 if "." in s.digits.cost else 0
    bold = 9 / 11.0 * 1.1
    text = "%%.%df" % digits
    width = max(len(caption) * bold, max(len(text % low), len(text % high)) * 9 / 11.0, len(text % total) * bold)
    s.ws.set_column(col, col, math.ceil((width + 1.0) * 100) / 100)


# ------------------------------------- QEL_ExportData "Транзакции и бонусы"

EXPORT_GUID = "6063A77D-6710-49B2-8C32-47AAA330D0C4"
EXPORT_COLUMNS = {
    "CARD_NUM": "L.CARD", "CLIENT_ID": "K.CLIENT_ID", "CLIENT": "C.NAME", "CARRIER": "K.CARRIER",
    "DATEOF": "L.DATEOF", "POS": "L.ID_POS", "SERVICE": "S.NAME", "AMOUNT": "L.AMOUNT", "PRICE": "L.BASE_PRICE",
    "SUMPRICE": "L.AFTER_SUMPRICE", "DISCOUNT": "L.DISCOUNT", "BONUS_ACC": "L.BONUS_ACCRUED",
    "BNS_WROFF": "L.BONUS_WRITTEN_OFF",
}


def dbf_field(kind, length):
    """The DBF type, width and decimals of a layout row: N "12, 2" -> N 16.2 (sign,
    point and the width the export gives numbers), N "12" -> N 18.0, D -> D 8."""
    if kind == "D":
        return "D", 8, 0
    if kind == "C":
        return "C", int(length), 0
    parts = [int(x) for x in str(length).split(",")]
    decimals = parts[1] if len(parts) > 1 else 0
    if decimals == 0:
        return "N", 18, 0
    if decimals >= 3:
        return "N", 18, 9
    return "N", 16, decimals


def export_trn(con, args):
    start, end = bounds(args)
    layout = con.execute("SELECT FIELD_NAME, FIELD_TYPE, FIELD_LENGTH FROM EXPORT_DATA_FIELD "
                         " WHERE GUID_REPORT = ? ORDER BY FIELD_POS", (EXPORT_GUID,)).fetchall()
    marked = {r[0] for r in con.execute("SELECT FIELD_NAME FROM EXPORT_DATA_FIELD WHERE GUID_REPORT = ? AND TO_EXPORT = 1",
                                        (EXPORT_GUID,))}
    select = ", ".join("%s AS %s" % (EXPORT_COLUMNS[name.strip().upper()], name) for name, _, _ in layout)
    # The statement GET_BONUS_TRN ran until it read the lines between their lowest and highest number (its lists
    # hold every client, so they restrict nothing): the lines of the period found by number through the
    # point-of-service index. bench/README.md gives the peer's time with the new statement as well.
    sql = ("SELECT %s FROM SERVICING_LINE L JOIN SERVICE S ON S.ID = L.ID_SERVICE JOIN CARD K ON K.NAME = L.CARD "
           "  JOIN CLIENT C ON C.ID = K.CLIENT_ID"
           " WHERE L.ID IN (SELECT IL.ID FROM SERVICING_LINE IL WHERE IL.DATEOF BETWEEN ? AND ?)"
           " ORDER BY L.DATEOF, L.ID" % select)
    fields = [(i, name) + dbf_field(kind, length) for i, (name, kind, length) in enumerate(layout) if name in marked]
    record = 1 + sum(f[3] for f in fields)
    encoders = []
    for i, name, kind, width, dec in fields:
        if kind == "D":
            encoders.append((i, lambda v: (v[:4] + v[5:7] + v[8:10]).encode("ascii")))
        elif kind == "C":
            encoders.append((i, lambda v, w=width: (v or "").encode("cp1251", "replace")[:w].ljust(w)))
        else:
            encoders.append((i, lambda v, w=width, d=dec: ("%*.*f" % (w, d, v)).encode("ascii")[-w:]
                             if v is not None else b" " * w))
    count = 0
    with open(args.out, "wb") as out:
        header_len = 32 + 32 * len(fields) + 1
        out.write(b"\0" * header_len)
        buffer = []
        for row in con.execute(sql, (start, end)):
            buffer.append(b" " + b"".join(enc(row[i]) for i, enc in encoders))
            count += 1
            if len(buffer) >= 4096:
                out.write(b"".join(buffer))
                buffer = []
        out.write(b"".join(buffer))
        out.write(b"\x1a")
        today = datetime.date.today()
        head = struct.pack("<BBBBIHH", 3, today.year - 1900, today.month, today.day, count, header_len, record)
        head += b"\0" * 17 + b"\xc9" + b"\0" * 2
        for i, name, kind, width, dec in fields:
            head += struct.pack("<11sc4xBB14x", name.encode("ascii"), kind.encode("ascii"), width, dec)
        head += b"\r"
        out.seek(0)
        out.write(head)


# ------------------------------------------------------ Qel_Pos "Транзакции карт"

CARD_TRN_SQL = """
WITH N AS (
  SELECT L.ID, L.ID_SERVICING, L.DATEOF, L.CARD, L.ID_SERVICE, S.NAME AS SERVICE, L.AMOUNT, L.BASE_PRICE,
         L.BEFORE_SUMPRICE, L.AFTER_PRICE, L.AFTER_SUMPRICE, L.DISCOUNT, L.BONUS_ACCRUED, SV.TERMINAL,
         strftime('%Y-%m-%d 00:00:00', L.DATEOF) AS ISTART, '' AS SHIFT_KEY,
         replace(printf('%.2f', L.DISCOUNT_PERCENT), '.', ',') ||
           CASE WHEN L.DISCOUNT_TYPE IN (0, 1) THEN '%' ELSE ' ' || NVL(?, '') END AS TYPE_DISCOUNT
    FROM SERVICING_LINE L
    JOIN SERVICING SV ON SV.ID = L.ID_SERVICING
    JOIN SERVICE S ON S.ID = L.ID_SERVICE
   WHERE L.ID_POS = ? AND (L.DATEOF BETWEEN ? AND ?) AND (S.SERVICE_TYPE <> 'good')
     AND (? <= 0 OR L.AMOUNT >= ?) AND (? <= 0 OR L.AFTER_SUMPRICE >= ?))
SELECT (julianday(N.ISTART) - 2415018.5) AS TIME_INTERVAL, N.TERMINAL AS ID_TERMINAL, N.DATEOF, N.ID_SERVICE,
       N.SERVICE, N.AMOUNT, N.BASE_PRICE, N.BEFORE_SUMPRICE, N.AFTER_PRICE, N.AFTER_SUMPRICE, N.DISCOUNT,
       N.CARD AS GRAPH_NUM, C.NAME AS CARD_HOLDER, N.TYPE_DISCOUNT
  FROM N
  JOIN CARD K ON K.NAME = N.CARD
  JOIN CLIENT C ON C.ID = K.CLIENT_ID
 ORDER BY N.CARD, N.ISTART, N.SHIFT_KEY, N.DATEOF, N.ID"""


def pos_cardtrn(con, args):
    """By card (the default order), the day as the interval, no thresholds."""
    start, end = bounds(args)
    measure = currency(con)
    s = Sheet(args.out, "GivenCountTrnCards", [17.7109375, 9.7109375, 6.7109375, 22.7109375, 2.7109375, 2.7109375,
                                               2.7109375, 10.7109375, 10.7109375, 12.7109375, 10.7109375,
                                               10.7109375, 11.7109375, 12.7109375, 10.7109375, 12.7109375,
                                               3.7109375], digits(con),
              hidden=(14,))
    st = s.styles()
    head, colhead, plain, left, money, price, qty = st.head, st.colhead, st.plain, st.left, st.money, st.price, st.qty
    total, total_money, note, loose_money = st.total, st.total_money, st.note, st.loose_money
    pos_head = head
    card_head = s.fmt(bold=True, font_size=9)
    day_head = s.fmt(italic=True, font_size=9, num_format="[$-419]dd.mm.yyyy", align="left")
    ws = s.ws
    title(s, 0, "Транзакции карт (ТО)", s.fmt(bold=True, font_size=12))
    title(s, 1, period_caption(args.start, args.end), s.fmt(bold=True, font_size=10))
    for r, text in ((2, "Примечание"), (3, "Условные обозначения"), (4, "ТО - точка обслуживания")):
        title(s, r, text, note)
    title(s, 5, "В течение дня", s.fmt(italic=True, font_size=9, valign="top", text_wrap=True))
    for r in (0, 1, 5):
        s.merge(r, 0, 15)
    s.column_headings(7, 49, ["Дата", "Терминал", "Код", "Услуга", None, None, None, "Количество", "Цена",
                              "Стоимость без скидки", "Цена со скидкой", "Тип скидки", "Скидка",
                              "Стоимость со скидкой", "Бонусы", "Количество транзакций"], colhead)
    s.merge(7, 3, 6)

    def footer(row, text, sums):
        ws.write_string(row, 0, text, total)
        for c in range(1, 7):
            ws.write_blank(row, c, None, total)
        s.merge(row, 0, 6)
        ws.write_number(row, 7, sums[0], st.total_qty)
        for c, v in zip((9, 12, 13, 14), sums[1:]):
            ws.write_number(row, c, v, total_money)
        ws.write_number(row, 15, sums[5], total)

    row = 8
    grand = [0.0, 0.0, 0.0, 0.0, 0.0, 0]
    for pos_id, caption in con.execute("SELECT ID, FULLNAME FROM V_QEL_POS ORDER BY ID").fetchall():
        cur = con.execute(CARD_TRN_SQL, (measure, pos_id, start, end, 0.0, 0.0, 0.0, 0.0))
        first = cur.fetchone()
        if first is None:
            continue
        ws.write_string(row, 0, caption, pos_head)
        s.merge(row, 0, 15)
        row += 1
        pos_sums = [0.0, 0.0, 0.0, 0.0, 0.0, 0]
        card = day = None
        card_sums = day_sums = None
        for r in ([first], cur):
            for (interval, terminal, dateof, id_srv, service, amount, base, before, after_price, after_sum, discount,
                 graph, holder, tdisc) in r:
                if graph != card or interval != day:
                    if day is not None:
                        footer(row, "Итого", day_sums)
                        row += 1
                    if graph != card:
                        if card is not None:
                            footer(row, "Итого по карте", card_sums)
                            row += 1
                        card = graph
                        card_sums = [0.0, 0.0, 0.0, 0.0, 0.0, 0]
                        ws.write_string(row, 0, "Карта", card_head)
                        ws.write_string(row, 1, str(graph), card_head)
                        ws.write_string(row, 2, holder, card_head)
                        s.merge(row, 2, 6)
                        row += 1
                    day = interval
                    day_sums = [0.0, 0.0, 0.0, 0.0, 0.0, 0]
                    ws.write_number(row, 0, interval, day_head)
                    s.merge(row, 0, 15)
                    row += 1
                ws.write_string(row, 0, "%s.%s.%s %s" % (dateof[8:10], dateof[5:7], dateof[2:4], dateof[11:19]),
                                plain)
                ws.write_number(row, 1, terminal, plain)
                ws.write_string(row, 2, str(id_srv), plain)
                ws.write_string(row, 3, service, left)
                ws.write_blank(row, 4, None, left)
                ws.write_blank(row, 5, None, left)
                ws.write_blank(row, 6, None, left)
                s.merge(row, 3, 6)
                ws.write_number(row, 7, amount, qty)
                ws.write_number(row, 8, base, price)
                ws.write_number(row, 9, before, money)
                ws.write_number(row, 10, after_price, price)
                ws.write_string(row, 11, tdisc, plain)
                ws.write_number(row, 12, discount, money)
                ws.write_number(row, 13, after_sum, money)
                ws.write_number(row, 14, 0, money)
                ws.write_number(row, 15, 1, plain)
                for sums in (day_sums, card_sums, pos_sums, grand):
                    sums[0] += amount
                    sums[1] += before
                    sums[2] += discount
                    sums[3] += after_sum
                    sums[5] += 1
                row += 1
        footer(row, "Итого", day_sums)
        footer(row + 1, "Итого по карте", card_sums)
        footer(row + 2, "Итого по ТО", pos_sums)
        row += 3
    for c in (9, 12, 13):
        ws.write_blank(row, c, None, loose_money)
    footer(row + 1, "Итого по отчёту", grand)
    ws.write_string(row + 3, 0, formed(), note)
    s.close()


# ------------------------------------------------------------------- main

REPORTS = {
    "pos_turnover": pos_turnover,
    "pos_cardtrn": pos_cardtrn,
    "amount_turnover": amount_turnover,
    "cards_servicing": cards_servicing,
    "export_trn": export_trn,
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
