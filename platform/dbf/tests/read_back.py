"""Reads the sample tables back with python3-dbfread and checks what our
writer put in them: field types and sizes, values, nulls, Cyrillic text in
CP866 and Windows-1251 (found by dbfread from the language-driver byte).

Usage: read_back.py WRITER FOLDER (the test sets LC_ALL for the writer)."""

import datetime
import os
import subprocess
import sys

import dbfread


def check(condition, text):
    if not condition:
        print("FAILED:", text)
        sys.exit(1)


def main():
    writer, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))
    run = subprocess.run([writer, folder], capture_output=True, text=True)
    check(run.returncode == 0, "writer failed: " + run.stderr)
    locale = os.environ.get("LC_ALL", "")
    point = "," if locale.startswith("ru_RU") else "."
    check("decimal point: " + point in run.stdout,
          "the writer did not run in the %r locale: %r" % (locale, run.stdout))

    expected_fields = [
        ("NAME", "C", 30, 0), ("CARD", "N", 18, 0), ("SUMMA", "N", 16, 2),
        ("RATE", "N", 18, 9), ("DAY", "D", 8, 0), ("FLAG", "L", 1, 0), ("CNT", "N", 11, 0),
    ]
    cases = [
        ("CP866.DBF", "cp866", 0x26, 'ООО "Ромашка"'),  # the OEM conversion plainly quotes
        ("WIN1251.DBF", "cp1251", 0xC9, "ООО «Ромашка»"),
    ]
    for file, encoding, language, first_name in cases:
        path = os.path.join(folder, file)
        with open(path, "rb") as f:
            raw = f.read()
        check(raw[0] == 0x03, file + ": version byte")
        check(raw[29] == language, file + ": language byte %#x" % raw[29])
        check(raw[-1] == 0x1A, file + ": end marker")
        check(int.from_bytes(raw[4:8], "little") == 3, file + ": record count")

        table = dbfread.DBF(path, load=True)
        check(table.encoding == encoding, file + ": encoding " + table.encoding)
        fields = [(f.name, f.type, f.length, f.decimal_count) for f in table.fields]
        check(fields == expected_fields, file + ": fields %r" % fields)
        check(len(table.records) == 3, file + ": records")
        r1, r2, r3 = table.records
        check(r1["NAME"] == first_name, file + ": name %r" % r1["NAME"])
        check(r1["CARD"] == 1234567890123456 and isinstance(r1["CARD"], int), file + ": card %r" % r1["CARD"])
        check(r1["SUMMA"] == 1234.57, file + ": summa %r" % r1["SUMMA"])  # 1234.565 half away from zero
        check(r1["RATE"] == 0.123456789, file + ": rate %r" % r1["RATE"])
        check(r1["DAY"] == datetime.date(2026, 3, 8), file + ": day %r" % r1["DAY"])
        check(r1["FLAG"] is True, file + ": flag")
        check(r1["CNT"] == -42, file + ": count")

        check(r2["NAME"] == "", file + ": blank name %r" % r2["NAME"])
        check(r2["CARD"] is None and r2["RATE"] is None, file + ": null numbers %r" % r2)
        check(r2["SUMMA"] == 0.0, file + ": a zero stays zero %r" % r2["SUMMA"])
        check(r2["DAY"] is None and r2["FLAG"] is None, file + ": null date and flag %r" % r2)
        check(r2["CNT"] == 0, file + ": zero count")

        check(r3["NAME"] == "Ёлки-палки №5", file + ": name %r" % r3["NAME"])
        check(r3["CARD"] == -1, file + ": card")
        check(r3["SUMMA"] == -0.01, file + ": summa %r" % r3["SUMMA"])
        check(r3["RATE"] == 0.0, file + ": rate %r" % r3["RATE"])
        check(r3["DAY"] == datetime.date(1999, 12, 31), file + ": day")
        check(r3["FLAG"] is False, file + ": flag")
        check(r3["CNT"] == 2147483647, file + ": count")
    print("read back: ok")


main()
