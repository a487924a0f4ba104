#pragma once
// Column letters and numbers, and the rows of range texts such as "A10:Q11"
// (first and last cell joined by ":"). Columns count from A = 1.

#include <QString>

struct TCellRec {
    QString Col;
    int Row = 0;
};

// One to three letters, optionally after one "$"; letters after a non-letter
// are not looked at ("A1" is 1). Empty or not starting with a letter: assertion.
int ConvertStrColumn(const QString &letters);
// One letter for 1..26, two above (27 = "AA").
QString ColumnToStr(int col);
// The leading capitals are the column, the rest the row (EConvertError when
// it is no number).
TCellRec SplitCell(const QString &cell);
// The cell before (after) the first ":"; empty when there is none.
QString FirstCellOf(const QString &range);
QString LastCellOf(const QString &range);
// The last (first) cell moved down by n rows (up for negative n), never above
// row 1; the other cell unchanged.
QString ShiftRangeLastRow(const QString &range, int n);
QString ShiftRangeFirstRow(const QString &range, int n);
QString SetRangeFirstRow(const QString &range, int row);
int GetRangeRowCount(const QString &range);
int GetRangeFirstRow(const QString &range);
int GetRangeLastRow(const QString &range);
int GetRangeFirstCol(const QString &range);
int GetRangeLastCol(const QString &range);
QString GetRangeFirstColStr(const QString &range);
QString GetRangeLastColStr(const QString &range);

// One step of a walk through a range, row by row (column by column); false
// when the walk is over.
bool AdvanceInRows(int &col, int &row, int firstCol, int lastRow, int lastCol);
bool AdvanceInColumns(int &col, int &row, int firstRow, int lastRow, int lastCol);
