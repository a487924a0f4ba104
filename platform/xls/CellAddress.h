#pragma once
// A1 addresses: column letters, cells, ranges and multi-area lists such as
// "E12;E15;E17" or "K19:K33;I19:I33". Columns and rows count from 1.
// Whole columns ("H:H", "F:H") and whole rows ("5:7") are ranges spanning
// the sheet's full height or width.

#include <QString>

#include <vector>

struct TCellRef {
    int row = 0;
    int col = 0;
    bool operator==(const TCellRef &) const = default;
};

struct TCellRange {
    int row1 = 0;
    int col1 = 0;
    int row2 = 0;
    int col2 = 0;

    TCellRange() = default;
    TCellRange(int r1, int c1, int r2, int c2);
    static TCellRange Cell(int row, int col) { return TCellRange(row, col, row, col); }

    int RowCount() const { return row2 - row1 + 1; }
    int ColumnCount() const { return col2 - col1 + 1; }
    bool Contains(int row, int col) const
    {
        return row >= row1 && row <= row2 && col >= col1 && col <= col2;
    }
    bool Intersects(const TCellRange &other) const;
    bool ContainsRange(const TCellRange &other) const;
    bool IsWholeColumns() const;
    bool IsWholeRows() const;
    bool operator==(const TCellRange &) const = default;
};

using TRangeList = std::vector<TCellRange>;

// Column letters for 1..16384 ("A", "Z", "AA", "XFD"); empty text outside that span.
QString ColumnLetters(int col);
// Column number of letters with an optional leading "$" ("$ab" is 28); 0 for
// anything that is not one to three letters within XFD.
int ColumnNumber(const QString &letters);

// "B7", with "$" before the letters and/or the row number when asked.
QString CellName(int row, int col, bool absCol = false, bool absRow = false);
// "A1:C3"; one cell gives "A1"; whole columns "F:H", whole rows "5:7".
QString RangeName(const TCellRange &range);

// Parsing; "$" signs are accepted and ignored. Each raises EWorkbookError
// naming the text when it is not an address of its kind.
TCellRef ParseCell(const QString &text);
TCellRange ParseRange(const QString &text);
// Areas separated by ";" or ",".
TRangeList ParseRangeList(const QString &text);
// Non-throwing form: false when the text is no range.
bool TryParseRange(const QString &text, TCellRange *range);
