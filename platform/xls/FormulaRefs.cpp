/*
 * Finds cell, area, whole-column and whole-row references in formula text and rewrites each
 * through a mapper, for shifting a formula and for adjusting it to inserted or deleted rows or
 * columns. RewriteFormulaRefs scans left to right, copies string literals and bracketed parts
 * unchanged, and at each word's start reads an optional sheet prefix and tries ParseRef, which
 * builds a TFormulaRef from one or two ParseSide results. The mapper may change the reference,
 * which RefText then writes back, or return false to have it written as #REF!. ShiftFormula and
 * AdjustFormula are mappers over it, the latter computing one axis's new span with AdjustRange.
 */
#include "xls/FormulaRefs.h"

#include "xls/CellAddress.h"
#include "xls/XlsTypes.h"

#include <utility>

namespace {

bool IsWordChar(QChar ch)
{
    // A reference is only looked for where a run of these characters starts, so the "A1" inside
    // "XA1" is never taken.
    return ch.isLetterOrNumber() || ch == u'_' || ch == u'.' || ch == u'\\';
}

// One side of a reference: [$]letters[$]digits, [$]letters or [$]digits.
struct TRefSide {
    // A row or column of 0 means that part is absent: "B" is a column side, "5" a row side.
    int row = 0;
    int col = 0;
    bool absRow = false;
    bool absCol = false;
    int end = 0;   // position after the side
};

// Reads up to four ASCII letters and up to eight digits, each optionally after "$"; "$B$7" gives
// column 2 and row 7, both absolute, with end just past the "7".
bool ParseSide(const QString &text, int pos, TRefSide *side)
{
    const int n = int(text.size());
    int i = pos;
    bool absCol = false;
    if (i < n && text[i] == u'$') {
        absCol = true;
        ++i;
    }
    const int lettersStart = i;
    while (i < n && i - lettersStart < 4 && text[i].unicode() < 128 && text[i].isLetter())
        ++i;
    const int letterCount = i - lettersStart;
    bool absRow = false;
    int digitsStart = i;
    if (i < n && text[i] == u'$') {
        absRow = true;
        ++i;
        digitsStart = i;
    }
    while (i < n && text[i].unicode() < 128 && text[i].isDigit() && i - digitsStart < 8)
        ++i;
    const int digitCount = i - digitsStart;
    if (letterCount == 0 && digitCount == 0)
        return false;
    // "$$5" has two markers and no letters, so it is no side.
    if (letterCount == 0 && absCol && absRow)
        return false;
    if (letterCount == 0) {
        // A row side: "$5" reads as an absolute row.
        absRow = absCol || absRow;
        absCol = false;
    }
    // A row marker with no digits, as in "B$", is rejected.
    if (absRow && digitCount == 0)
        return false;
    side->col = 0;
    side->row = 0;
    if (letterCount > 0) {
        side->col = ColumnNumber(text.mid(lettersStart, letterCount));
        // A zero column number rejects the side.
        if (side->col == 0)
            return false;
    }
    if (digitCount > 0) {
        side->row = text.mid(digitsStart, digitCount).toInt();
        // Rows outside 1..XlsMaxRows, such as "A0", make the text no reference.
        if (side->row < 1 || side->row > XlsMaxRows)
            return false;
    }
    side->absRow = absRow;
    // A row side's "$" was moved to absRow above, so absCol only holds for sides with letters.
    side->absCol = letterCount > 0 && absCol;
    side->end = i;
    return true;
}

// A range written corner to corner in reverse (B13:B8, C1:A1) names the same
// cells as the forward one; a spreadsheet stores it forward, and shifting
// needs first <= last on each axis.
void NormaliseArea(TFormulaRef *ref)
{
    if (ref->row1 > ref->row2) {
        std::swap(ref->row1, ref->row2);
        std::swap(ref->absRow1, ref->absRow2);
    }
    if (ref->col1 > ref->col2) {
        std::swap(ref->col1, ref->col2);
        std::swap(ref->absCol1, ref->absCol2);
    }
}

// A reference at pos (after any sheet prefix); false when the text there is
// no reference (a function name, a number, a defined name).
bool ParseRef(const QString &text, int pos, TFormulaRef *ref, int *end)
{
    const int n = int(text.size());
    TRefSide first;
    if (!ParseSide(text, pos, &first))
        return false;
    auto endsWord = [&](int at) {
        // A reference must not run on into a word, a call, a sheet name or another "$": in
        // "LOG10(" the letters and digits read as a side, but the "(" after them rejects it.
        return at >= n || !(IsWordChar(text[at]) || text[at] == u'(' || text[at] == u'!' || text[at] == u'$');
    };
    if (first.end < n && text[first.end] == u':') {
        TRefSide second;
        if (ParseSide(text, first.end + 1, &second) && endsWord(second.end)) {
            // Both sides must be of one kind; a mixed pair such as "A1:5" is no range, and the
            // first side alone may then still read as a cell below.
            const bool cells = first.row && first.col && second.row && second.col;
            const bool columns = !first.row && !second.row && first.col && second.col;
            const bool rows = !first.col && !second.col && first.row && second.row;
            if (cells || columns || rows) {
                ref->kind = cells ? TFormulaRefKind::Area
                                  : (columns ? TFormulaRefKind::Columns : TFormulaRefKind::Rows);
                ref->row1 = first.row;
                ref->col1 = first.col;
                ref->absRow1 = first.absRow;
                ref->absCol1 = first.absCol;
                ref->row2 = second.row;
                ref->col2 = second.col;
                ref->absRow2 = second.absRow;
                ref->absCol2 = second.absCol;
                NormaliseArea(ref);
                *end = second.end;
                return true;
            }
        }
    }
    // A single side needs both a column and a row: "B" or "5" alone is not a reference.
    if (!first.row || !first.col || !endsWord(first.end))
        return false;
    ref->kind = TFormulaRefKind::Cell;
    ref->row1 = ref->row2 = first.row;
    ref->col1 = ref->col2 = first.col;
    ref->absRow1 = ref->absRow2 = first.absRow;
    ref->absCol1 = ref->absCol2 = first.absCol;
    *end = first.end;
    return true;
}

QString SideText(int row, int col, bool absRow, bool absCol)
{
    QString text;
    // Absent parts are left out, so a column side writes as "B" and a row side as "5".
    if (col) {
        if (absCol)
            text += u'$';
        text += ColumnLetters(col);
    }
    if (row) {
        if (absRow)
            text += u'$';
        text += QString::number(row);
    }
    return text;
}

QString RefText(const TFormulaRef &ref)
{
    switch (ref.kind) {
    case TFormulaRefKind::Cell:
        return SideText(ref.row1, ref.col1, ref.absRow1, ref.absCol1);
    case TFormulaRefKind::Area:
        return SideText(ref.row1, ref.col1, ref.absRow1, ref.absCol1) + u':'
               + SideText(ref.row2, ref.col2, ref.absRow2, ref.absCol2);
    case TFormulaRefKind::Columns:
        return SideText(0, ref.col1, false, ref.absCol1) + u':' + SideText(0, ref.col2, false, ref.absCol2);
    case TFormulaRefKind::Rows:
        return SideText(ref.row1, 0, ref.absRow1, false) + u':' + SideText(ref.row2, 0, ref.absRow2, false);
    }
    return {};
}

// A quoted sheet name at pos ('It''s'); answers the position after the closing quote.
int SkipQuoted(const QString &text, int pos, QChar quote, QString *content)
{
    // pos is at the opening quote; a doubled quote adds one quote to content, and an unclosed
    // quote runs to the end of the text.
    const int n = int(text.size());
    int i = pos + 1;
    while (i < n) {
        if (text[i] == quote) {
            if (i + 1 < n && text[i + 1] == quote) {
                if (content)
                    *content += quote;
                i += 2;
                continue;
            }
            return i + 1;
        }
        if (content)
            *content += text[i];
        ++i;
    }
    return n;
}

bool ShiftValue(int &value, bool absolute, int delta, int limit)
{
    // Absolute and absent parts do not move; the result must stay in 1..limit, so row 3 shifted by
    // -5 gives -2 and fails.
    if (absolute || value == 0)
        return true;
    value += delta;
    return value >= 1 && value <= limit;
}

} // namespace

QString RewriteFormulaRefs(const QString &formula, const std::function<bool(TFormulaRef &)> &mapper)
{
    QString out;
    out.reserve(formula.size() + 8);
    const int n = int(formula.size());
    int i = 0;
    while (i < n) {
        const QChar ch = formula[i];
        // String literals are copied whole, doubled quotes included, so a cell address inside text
        // is never rewritten.
        if (ch == u'"') {
            const int end = SkipQuoted(formula, i, u'"', nullptr);
            out += QStringView(formula).mid(i, end - i);
            i = end;
            continue;
        }
        if (ch == u'[') {
            // Copied unchanged up to and including the next "]", or to the end when there is none.
            const qsizetype close = formula.indexOf(u']', i);
            const int end = close < 0 ? n : int(close) + 1;
            out += QStringView(formula).mid(i, end - i);
            i = end;
            continue;
        }
        const bool wordStart = IsWordChar(ch) || ch == u'$' || ch == u'\'';
        const bool afterWord = i > 0 && (IsWordChar(formula[i - 1]) || formula[i - 1] == u'$');
        // A character inside a word is copied alone, so references are only tried at a word's
        // first character.
        if (!wordStart || afterWord) {
            out += ch;
            ++i;
            continue;
        }
        // An optional sheet prefix, then a reference.
        QString sheet;
        int refStart = i;
        if (ch == u'\'') {
            const int end = SkipQuoted(formula, i, u'\'', &sheet);
            // A quoted name counts as a sheet prefix only when "!" follows; otherwise the quoted
            // text is copied whole.
            if (end < n && formula[end] == u'!') {
                refStart = end + 1;
            } else {
                out += QStringView(formula).mid(i, end - i);
                i = end;
                continue;
            }
        } else {
            int j = i;
            while (j < n && IsWordChar(formula[j]))
                ++j;
            // An unquoted word followed by "!" is a sheet name: "Data!B2" gives sheet "Data" and
            // parses from "B".
            if (j < n && formula[j] == u'!' && j > i) {
                sheet = formula.mid(i, j - i);
                refStart = j + 1;
            }
        }
        TFormulaRef ref;
        int end = 0;
        if (ParseRef(formula, refStart, &ref, &end)) {
            ref.sheet = sheet;
            // The sheet prefix is copied as written, quotes included; only the reference itself is
            // rebuilt.
            out += QStringView(formula).mid(i, refStart - i);
            if (mapper(ref)) {
                NormaliseArea(&ref);  // a mixed range ($B:A after a move) stays in order
                out += RefText(ref);
            } else {
                out += QStringLiteral("#REF!");
            }
            i = end;
            continue;
        }
        // Not a reference: copy the sheet prefix, or the whole word (a name,
        // a number, a function).
        int j = i;
        if (ch == u'\'') {
            // A quoted prefix not followed by a reference is copied through its "!", and the scan
            // resumes at what follows.
            j = refStart;
        } else {
            while (j < n && (IsWordChar(formula[j]) || formula[j] == u'$'))
                ++j;
            if (j == i)
                j = i + 1;
        }
        out += QStringView(formula).mid(i, j - i);
        i = j;
    }
    return out;
}

QString ShiftFormula(const QString &formula, int dRows, int dCols)
{
    // Nothing moves, so the formula is answered unchanged.
    if (dRows == 0 && dCols == 0)
        return formula;
    return RewriteFormulaRefs(formula, [&](TFormulaRef &ref) {
        // All four parts must stay in range; for "A1:B2" moved up one row, row1 becomes 0 and the
        // whole reference turns into #REF!.
        return ShiftValue(ref.row1, ref.absRow1, dRows, XlsMaxRows)
               && ShiftValue(ref.row2, ref.absRow2, dRows, XlsMaxRows)
               && ShiftValue(ref.col1, ref.absCol1, dCols, XlsMaxColumns)
               && ShiftValue(ref.col2, ref.absCol2, dCols, XlsMaxColumns);
    });
}

// A positive count inserts that many lines before at; a negative one deletes lines at..at-count-1.
// Rows 5..10 with 3 inserted at 7 become 5..13. Deleting 2 at 7 (rows 7 and 8): 5..10 becomes
// 5..8, 8..12 becomes 7..10, 5..7 becomes 5..6, and 7..8 vanishes, answering false.
bool AdjustRange(int &first, int &last, int at, int count)
{
    if (count > 0) {
        if (first >= at)
            first += count;
        if (last >= at)
            last += count;
        return true;
    }
    const int del1 = at;
    const int del2 = at - count - 1;
    if (first >= del1 && last <= del2)
        return false;
    const int n = -count;
    const int newFirst = first < del1 ? first : (first > del2 ? first - n : del1);
    const int newLast = last < del1 ? last : (last > del2 ? last - n : del1 - 1);
    first = newFirst;
    last = newLast;
    return true;
}

QString AdjustFormula(const QString &formula, const QString &ownSheet, const TStructureChange &change)
{
    if (change.count == 0)
        return formula;
    return RewriteFormulaRefs(formula, [&](TFormulaRef &ref) {
        // An unqualified reference belongs to the formula's own sheet; sheet names compare without
        // regard to case.
        const QString &sheet = ref.sheet.isEmpty() ? ownSheet : ref.sheet;
        if (sheet.compare(change.sheet, Qt::CaseInsensitive) != 0)
            return true;
        // Inserting rows leaves whole-column references alone, and inserting columns leaves
        // whole-row ones.
        const bool wholeOther = change.rows ? ref.kind == TFormulaRefKind::Columns
                                            : ref.kind == TFormulaRefKind::Rows;
        if (wholeOther)
            return true;  // a whole column keeps its span when rows move
        // A positive band1 limits the change to a band of the other axis: rows inserted for
        // columns 2..4 move a reference in column C, but not B1:F1 nor a whole-row one.
        if (change.band1 > 0) {
            const int o1 = change.rows ? ref.col1 : ref.row1;
            const int o2 = change.rows ? ref.col2 : ref.row2;
            const bool whole = change.rows ? ref.kind == TFormulaRefKind::Rows : ref.kind == TFormulaRefKind::Columns;
            if (whole || o1 < change.band1 || o2 > change.band2)
                return true;
        }
        int &first = change.rows ? ref.row1 : ref.col1;
        int &last = change.rows ? ref.row2 : ref.col2;
        const int limit = change.rows ? XlsMaxRows : XlsMaxColumns;
        if (!AdjustRange(first, last, change.at, change.count))
            return false;
        // An insert can push a range past the sheet's last row or column, which then writes as
        // #REF!.
        return first >= 1 && last <= limit;
    });
}
