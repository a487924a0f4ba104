#!/usr/bin/python3
"""Compares two saved workbooks cell by cell: each cell's value and resolved
format (number format, font, fill, frame, alignment), the row heights and
hidden rows, the merges and the column widths. Prints the first differences and
the counts; exit status 1 when they differ. Numbers may differ in the last
digits of a long sum. The footer names the time of its build: a text
"Сформировано: dd.mm.yyyy hh:mm:ss..." equals another of that shape whose
remainder (the user after the time, if any) is the same, whatever the date and
time.

    compare.py OURS.xlsx PEER.xlsx
"""
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

NS = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
FORMED = re.compile(r"Сформировано: [0-9]{2}\.[0-9]{2}\.[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}")


def styles(z):
    root = ET.fromstring(z.read("xl/styles.xml"))
    fmts = {int(n.get("numFmtId")): n.get("formatCode") for n in root.iter(NS + "numFmt")}
    fmts.update({0: "General", 14: "dd.mm.yyyy"})

    def items(tag):
        parent = root.find(NS + tag)
        return list(parent) if parent is not None else []

    def font(f):
        d = {c.tag.replace(NS, ""): c.get("val") for c in f}
        # <b/> and <i/> are on without a val; val="0" or "false" turns them off.
        return ("b" in d and d["b"] not in ("0", "false"), "i" in d and d["i"] not in ("0", "false"),
                float(d.get("sz", 11)), d.get("name"))

    def fill(f):
        p = f.find(NS + "patternFill")
        if p is None or p.get("patternType") in (None, "none", "gray125"):
            return None
        fg = p.find(NS + "fgColor")
        return (fg.get("rgb") or "").upper()[-6:] if fg is not None else "?"

    def border(b):
        return tuple((b.find(NS + side).get("style") if b.find(NS + side) is not None else None)
                     for side in ("left", "right", "top", "bottom"))

    fonts = [font(f) for f in items("fonts")]
    fills = [fill(f) for f in items("fills")]
    borders = [border(b) for b in items("borders")]
    out = []
    for xf in items("cellXfs"):
        al = xf.find(NS + "alignment")
        align = (al.get("horizontal"), al.get("vertical"), al.get("wrapText") in ("1", "true")) if al is not None else (
            None, None, False)
        out.append((fmts.get(int(xf.get("numFmtId", 0)), xf.get("numFmtId")), fonts[int(xf.get("fontId", 0))],
                    fills[int(xf.get("fillId", 0))], borders[int(xf.get("borderId", 0))], align))
    return out


def sheet(path):
    z = zipfile.ZipFile(path)
    st = styles(z)
    shared = []
    if "xl/sharedStrings.xml" in z.namelist():
        for si in ET.fromstring(z.read("xl/sharedStrings.xml")).iter(NS + "si"):
            shared.append("".join(t.text or "" for t in si.iter(NS + "t")))
    name = [n for n in z.namelist() if n.startswith("xl/worksheets/sheet")][0]
    rows, merges, cols = {}, set(), {}
    default = None
    for ev, el in ET.iterparse(z.open(name)):
        tag = el.tag.replace(NS, "")
        if tag == "row":
            cells = {}
            for c in el.iter(NS + "c"):
                t = c.get("t")
                v = c.find(NS + "v")
                if t == "inlineStr":
                    val = "".join(x.text or "" for x in c.iter(NS + "t"))
                elif t == "s":
                    val = shared[int(v.text)]
                elif t == "str":
                    val = v.text if v is not None else ""
                elif v is not None:
                    val = float(v.text)
                else:
                    val = None
                cells[c.get("r")] = (val, st[int(c.get("s", 0))])
            ht = float(el.get("ht")) if el.get("ht") else default
            rows[int(el.get("r"))] = (ht, el.get("hidden") in ("1", "true"), cells)
            el.clear()
        elif tag == "sheetFormatPr":
            default = float(el.get("defaultRowHeight"))
        elif tag == "mergeCell":
            merges.add(el.get("ref"))
        elif tag == "col":
            for i in range(int(el.get("min")), int(el.get("max")) + 1):
                cols[i] = (round(float(el.get("width", 0)), 2), el.get("hidden") in ("1", "true"))
    return rows, merges, cols


def same(a, b):
    """Two cells alike; numbers within 1e-12 of each other relatively (the last
    digits of a long sum depend on the order of its additions)."""
    if a is None or b is None:
        return a == b
    (va, sa), (vb, sb) = a, b
    if sa != sb:
        return False
    if isinstance(va, float) and isinstance(vb, float):
        return abs(va - vb) <= 1e-12 * max(1.0, abs(va), abs(vb))
    if va != vb and isinstance(va, str) and isinstance(vb, str):
        ma, mb = FORMED.match(va), FORMED.match(vb)
        return bool(ma and mb) and va[ma.end():] == vb[mb.end():]
    return va == vb


def main():
    a_rows, a_merges, a_cols = sheet(sys.argv[1])
    b_rows, b_merges, b_cols = sheet(sys.argv[2])
    diffs = 0
    cells = 0

    def say(text):
        nonlocal diffs
        diffs += 1
        if diffs <= 25:
            print(text)

    for r in sorted(set(a_rows) | set(b_rows)):
        ah, ahid, ac = a_rows.get(r, (None, False, {}))
        bh, bhid, bc = b_rows.get(r, (None, False, {}))
        if (ah, ahid) != (bh, bhid):
            say("row %d: height %s hidden %s / %s %s" % (r, ah, ahid, bh, bhid))
        for ref in sorted(set(ac) | set(bc)):
            cells += 1
            if not same(ac.get(ref), bc.get(ref)):
                say("%s: %r / %r" % (ref, ac.get(ref), bc.get(ref)))
    for m in sorted(a_merges ^ b_merges):
        say("merge %s only in %s" % (m, "ours" if m in a_merges else "peer"))
    if a_cols != b_cols:
        say("columns %s / %s" % (a_cols, b_cols))
    print("rows %d/%d, cells %d, merges %d/%d, differences %d" % (len(a_rows), len(b_rows), cells, len(a_merges),
                                                               len(b_merges), diffs))
    sys.exit(1 if diffs else 0)


if __name__ == "__main__":
    main()
