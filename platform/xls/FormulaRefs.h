#pragma once
// Cell references inside formula texts: finding them and rewriting them.
// Copying a formula to another row or column moves its relative references
// and keeps its absolute ones; inserting or deleting rows and columns moves
// every reference to the cells that moved, and a reference to deleted cells
// becomes #REF!, as a spreadsheet does. String literals are left alone.

#include <QString>

#include <functional>

enum class TFormulaRefKind { Cell, Area, Columns, Rows };

struct TFormulaRef {
    TFormulaRefKind kind = TFormulaRefKind::Cell;
    QString sheet;   // the sheet named before "!", unquoted; empty: the formula's own sheet
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
    bool absRow1 = false, absCol1 = false, absRow2 = false, absCol2 = false;
};

// Calls the mapper for every reference in the formula; the mapper changes the
// reference in place, or returns false to turn it into #REF!. Answers the
// rewritten text.
QString RewriteFormulaRefs(const QString &formula, const std::function<bool(TFormulaRef &)> &mapper);

// The formula as it reads after copying it dRows rows down and dCols columns
// right (negative: up, left).
QString ShiftFormula(const QString &formula, int dRows, int dCols);

// A change of a sheet's structure: `count` rows (or columns) inserted before
// `at`, or deleted from `at` on when `count` is negative. With a band, only
// references lying wholly within rows (columns) band1..band2 of the other
// axis follow the change (cells deleted with a shift inside that band).
struct TStructureChange {
    QString sheet;          // the changed sheet
    bool rows = true;       // rows or columns
    int at = 1;
    int count = 0;
    int band1 = 0;          // 0: no band
    int band2 = 0;
};

// The formula on sheet `ownSheet` after the change.
QString AdjustFormula(const QString &formula, const QString &ownSheet, const TStructureChange &change);

// The same rule applied to a range (a merged area): false when the range is
// deleted as a whole.
bool AdjustRange(int &first, int &last, int at, int count);
