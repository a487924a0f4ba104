// Clearing a sheet's contents and formats.

#include "xls/Worksheet.h"

#include "xls/Workbook.h"

#include <algorithm>

// --- clearing ---

void TWorksheet::ClearContents(const TRangeList &ranges)
{
    for (const TCellRange &range : ranges) {
        const TCellRange area = Clip(range);
        // Packed rows take the Empty kind here and keep their values in place; a row that cannot
        // take another shape is unpacked, so the loop below clears it.
        ReshapeRows(area.row1, area.row2, area.col1, area.col2,
                    [](uint32_t &, TCellKind &kind) { kind = TCellKind::Empty; });
        for (int r = area.row1; r <= area.row2 && r <= RowCount(); ++r) {
            // OpenCellsIf gives null for a packed row or one without cells; last is then 0 and the
            // loop is skipped.
            std::vector<TCellData> *cells = OpenCellsIf(m_rows[size_t(r - 1)]);
            const int last = cells ? std::min(area.col2, int(cells->size())) : 0;
            for (int c = area.col1; c <= last; ++c)
                SetCellKind((*cells)[size_t(c - 1)], TCellKind::Empty);
        }
    }
}

void TWorksheet::ClearFormats(const TRangeList &ranges)
{
    for (const TCellRange &range : ranges) {
        // Merged areas touching the unclipped range are undone before the formats go.
        UnMerge(range);
        // A whole column's own format goes back to the default too; columns past m_columns have
        // none to reset.
        if (range.IsWholeColumns())
            for (int c = range.col1; c <= range.col2 && c <= int(m_columns.size()); ++c)
                m_columns[size_t(c - 1)].style = 0;
        const TCellRange area = Clip(range);
        ReshapeRows(area.row1, area.row2, area.col1, area.col2, [](uint32_t &style, TCellKind &) { style = 0; });
        for (int r = area.row1; r <= area.row2 && r <= RowCount(); ++r) {
            std::vector<TCellData> *cells = OpenCellsIf(m_rows[size_t(r - 1)]);
            const int last = cells ? std::min(area.col2, int(cells->size())) : 0;
            for (int c = area.col1; c <= last; ++c)
                (*cells)[size_t(c - 1)].style = 0;
        }
    }
}

void TWorksheet::Clear(const TRangeList &ranges)
{
    ClearContents(ranges);
    ClearFormats(ranges);
}

void TWorksheet::ClearColumn(int col)
{
    CheckCell(1, col, "ClearColumn");
    // The range spans every row, as "U:U" does.
    Clear({TCellRange(1, col, XlsMaxRows, col)});
}

void TWorksheet::ClearColumns(const QString &range)
{
    // Only the range's columns count: "L1" clears the whole of column L.
    const TCellRange area = ParseRange(range);
    Clear({TCellRange(1, area.col1, XlsMaxRows, area.col2)});
}
