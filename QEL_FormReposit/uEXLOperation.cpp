/*
 * Converts between A1-style cell and range text and numeric rows and columns, and steps through
 * the cells of a rectangle. A range is handled as a 'first:last' string split at the colon, and
 * each cell as leading capitals followed by a row number. The range helpers are built from these
 * two splits, with column A counted as 1.
 */
#include "uEXLOperation.h"

#include "rtl/Exception.h"
#include "rtl/Format.h"

#include <algorithm>

namespace {

bool IsCapital(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

QString CellText(const TCellRec &cell)
{
    return cell.Col + QString::number(cell.Row);
}

QString MoveRow(const QString &cell, int n)
{
    TCellRec rec = SplitCell(cell);
    // Rows never go below 1, so B3 moved by -5 gives B1.
    rec.Row = std::max(1, rec.Row + n);
    return CellText(rec);
}

} // namespace

int ConvertStrColumn(const QString &letters)
{
    QEL_ASSERT(!letters.isEmpty(), QStringLiteral("ConvertStrColumn: ARange='"));
    // One leading $ is dropped and case is ignored; at most three letters are read, stopping at
    // the first non-letter, so AB gives 28 and XFD gives 16384.
    QString s = letters.startsWith(u'$') ? letters.mid(1) : letters;
    s = s.toUpper();
    QEL_ASSERT(!s.isEmpty() && IsCapital(s.at(0)),
               QStringLiteral("ConvertStrColumn: (Length(S) = 0) or not (S[1] in ['A'..'Z'])"));
    int result = s.at(0).unicode() - 64;
    for (int i = 1; i < 3 && i < s.size() && IsCapital(s.at(i)); ++i)
        result = result * 26 + s.at(i).unicode() - 64;
    return result;
}

QString ColumnToStr(int col)
{
    // At most two letters come out: 28 gives d = 1 and AB, 702 gives ZZ, and 26 gives d = 0 and Z.
    const int d = (col - 1) / 26;
    if (d != 0)
        return QString(QChar(64 + d)) + QChar(65 + (col - 1) % 26);
    return QString(QChar(64 + col));
}

TCellRec SplitCell(const QString &cell)
{
    qsizetype i = 0;
    // Only uppercase letters count toward the column.
    while (i < cell.size() && IsCapital(cell.at(i)))
        ++i;
    TCellRec rec;
    rec.Col = cell.left(i);
    rec.Row = StrToInt(cell.mid(i, 100));
    return rec;
}

QString FirstCellOf(const QString &range)
{
    const qsizetype colon = range.indexOf(u':');
    // Text without a colon has no first or last cell and gives an empty string.
    return colon < 0 ? QString() : range.left(colon);
}

QString LastCellOf(const QString &range)
{
    const qsizetype colon = range.indexOf(u':');
    return colon < 0 ? QString() : range.mid(colon + 1);
}

QString ShiftRangeLastRow(const QString &range, int n)
{
    // A2:C5 moved by 3 gives A2:C8.
    return FirstCellOf(range) + u':' + MoveRow(LastCellOf(range), n);
}

QString ShiftRangeFirstRow(const QString &range, int n)
{
    return MoveRow(FirstCellOf(range), n) + u':' + LastCellOf(range);
}

QString SetRangeFirstRow(const QString &range, int row)
{
    TCellRec first = SplitCell(FirstCellOf(range));
    // Unlike the shifts, the new row is taken as given, without the floor of 1.
    first.Row = row;
    return CellText(first) + u':' + LastCellOf(range);
}

int GetRangeRowCount(const QString &range)
{
    // A2:C5 counts 4 rows.
    return GetRangeLastRow(range) - GetRangeFirstRow(range) + 1;
}

int GetRangeFirstRow(const QString &range)
{
    return SplitCell(FirstCellOf(range)).Row;
}

int GetRangeLastRow(const QString &range)
{
    return SplitCell(LastCellOf(range)).Row;
}

int GetRangeFirstCol(const QString &range)
{
    return ConvertStrColumn(SplitCell(FirstCellOf(range)).Col);
}

int GetRangeLastCol(const QString &range)
{
    return ConvertStrColumn(SplitCell(LastCellOf(range)).Col);
}

QString GetRangeFirstColStr(const QString &range)
{
    return ColumnToStr(GetRangeFirstCol(range));
}

QString GetRangeLastColStr(const QString &range)
{
    return ColumnToStr(GetRangeLastCol(range));
}

bool AdvanceInRows(int &col, int &row, int firstCol, int lastRow, int lastCol)
{
    // Row-major step: with columns 1 to 3, cell (3, 2) goes to (1, 3); at the last cell nothing
    // changes, and false ends the walk.
    if (col != lastCol) {
        ++col;
        return true;
    }
    if (row == lastRow)
        return false;
    col = firstCol;
    ++row;
    return true;
}

bool AdvanceInColumns(int &col, int &row, int firstRow, int lastRow, int lastCol)
{
    // Column-major counterpart: down the column first, then to the top of the next column.
    if (row != lastRow) {
        ++row;
        return true;
    }
    if (col == lastCol)
        return false;
    ++col;
    row = firstRow;
    return true;
}
