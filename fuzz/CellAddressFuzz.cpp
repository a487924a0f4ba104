// Cell addresses and range lists: the input is the address text.

#include "FuzzSupport.h"

#include "xls/CellAddress.h"
#include "xls/XlsTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = FuzzText(data, size);
    TCellRange range;
    if (TryParseRange(text, &range)) {
        // A range that parses lies on the sheet and reads back the same.
        if (range.row1 < 1 || range.col1 < 1 || range.row2 > XlsMaxRows || range.col2 > XlsMaxColumns
            || range.row1 > range.row2 || range.col1 > range.col2)
            std::abort();
        TCellRange again;
        if (!TryParseRange(CellName(range.row1, range.col1) + u':' + CellName(range.row2, range.col2), &again)
            || !(again == range))
            std::abort();
    }
    FuzzGuarded([&] { ParseRangeList(text); });
    FuzzGuarded([&] { ParseCell(text); });
    FuzzGuarded([&] { ColumnNumber(text); });
    return 0;
}
