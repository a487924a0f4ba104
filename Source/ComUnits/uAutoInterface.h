#pragma once
// The few direct calls into the workbook that the report bases make outside
// the report component: fitting rows and columns, deleting rows, writing a
// value into a range and switching off the application's cut-and-copy mode.
// They act on the workbook model (xls/Worksheet.h).

#include "rtl/Exception.h"
#include "xls/CellAddress.h"

#include <QString>
#include <QVariant>

class TWorksheet;

// A range of one sheet, as the Range object of the workbook application.
struct TExcelRange {
    TWorksheet *Sheet = nullptr;
    TCellRange Range;

    TExcelRange() = default;
    TExcelRange(TWorksheet *sheet, const TCellRange &range) : Sheet(sheet), Range(range) {}
    // The range of an A1 text ("B2", "A1:C3").
    TExcelRange(TWorksheet *sheet, const QString &a1);
};

// The application-level state the report engine switches off before a build.
class IExcelApplication {
public:
    virtual ~IExcelApplication() = default;
    virtual bool CutCopyMode() const = 0;
    // False when the application refused the change.
    virtual bool SetCutCopyMode(bool mode) = 0;
};

// Raised when a call into the workbook fails.
QEL_EXCEPTION_CLASS(EOleError, Exception);

// The row heights of the range's whole rows fitted to their contents.
void AutoFitRows(const TExcelRange &range);
// The widths of the range's whole columns fitted to their contents.
void AutoFitColumns(const TExcelRange &range);
// The range's whole rows deleted.
void DeleteRows(const TExcelRange &range);
// Writes the value into every cell of the range: an empty (unassigned) value
// writes nothing, null empties the cells, an array is written as one text of
// its elements' texts, one a line.
void PutVariantToRange(const TExcelRange &range, const QVariant &value);
// Turns the application's cut-and-copy mode off when it is on; raises
// EOleError when the application refuses.
void SwitchOffExcelOption(IExcelApplication *application);
