// Column widths, row heights and hidden columns and rows of a sheet.

#include "xls/Worksheet.h"

#include "xls/Workbook.h"

#include <algorithm>

namespace {

// Widths are whole pixels of a 7-pixel digit with 5 pixels of padding, as
// spreadsheets keep them: a width of 12.5 reads back 12.57.
double SnapColumnWidth(double width)
{
    if (width < 1) {
        // Widths below 1 snap to twelfths. For example, 0.5 gives 6 / 12 = 0.5.
        const int pixels = int(width * 12 + 0.5);
        return pixels / 12.0;
    }
    // For example, 12.5 gives int(87.5 + 0.5) = 88 pixels, and 88 / 7 is about 12.571.
    const int pixels = int(width * 7 + 0.5);
    return pixels / 7.0;
}

} // namespace

// --- columns and rows ---

double TWorksheet::ColumnWidth(int col) const
{
    // A column with no record has the sheet's default width.
    if (col < 1 || col > int(m_columns.size()))
        return m_defaultColumnWidth;
    const TColumnData &column = m_columns[size_t(col - 1)];
    if (column.hidden)
        return 0;
    // A negative width means none has been set.
    return column.width < 0 ? m_defaultColumnWidth : column.width;
}

void TWorksheet::SetColumnWidth(int col, double width)
{
    CheckCell(1, col, "SetColumnWidth");
    TColumnData &column = ColumnFor(col);
    // A width of zero or less only hides the column. The stored width is kept, so showing the
    // column again brings it back.
    if (width <= 0) {
        column.hidden = true;
        return;
    }
    // The width is capped at 255 before snapping.
    column.width = SnapColumnWidth(std::min(width, 255.0));
    column.hidden = false;
}

bool TWorksheet::ColumnHidden(int col) const
{
    return col >= 1 && col <= int(m_columns.size()) && m_columns[size_t(col - 1)].hidden;
}

void TWorksheet::SetColumnHidden(int col, bool hidden)
{
    CheckCell(1, col, "SetColumnHidden");
    ColumnFor(col).hidden = hidden;
}

bool TWorksheet::HasCustomWidth(int col) const
{
    return col >= 1 && col <= int(m_columns.size()) && m_columns[size_t(col - 1)].width >= 0;
}

int TWorksheet::ColumnStyleIndex(int col) const
{
    return col >= 1 && col <= int(m_columns.size()) ? int(m_columns[size_t(col - 1)].style) : 0;
}

void TWorksheet::SetColumnStyleIndex(int col, int style)
{
    CheckCell(1, col, "SetColumnStyleIndex");
    QEL_ASSERT(style >= 0 && style < m_book->Styles().Count(),
               QStringLiteral("TWorksheet.SetColumnStyleIndex: style index %1 out of range").arg(style));
    ColumnFor(col).style = uint32_t(style);
}

double TWorksheet::RowHeight(int row) const
{
    if (row < 1 || row > RowCount())
        return m_defaultRowHeight;
    const TRowData &data = m_rows[size_t(row - 1)];
    if (data.hidden)
        return 0;
    // A negative height means none has been set.
    return data.height < 0 ? m_defaultRowHeight : double(data.height);
}

void TWorksheet::SetRowHeight(int row, double height)
{
    CheckCell(row, 1, "SetRowHeight");
    TRowData &data = RowFor(row);
    // A height of zero or less only hides the row, and the stored height is kept.
    if (height <= 0) {
        data.hidden = true;
        return;
    }
    // The height is capped at 409 and stored as a float.
    data.height = float(std::min(height, 409.0));
    data.hidden = false;
}

bool TWorksheet::RowHidden(int row) const
{
    return row >= 1 && row <= RowCount() && m_rows[size_t(row - 1)].hidden;
}

void TWorksheet::SetRowHidden(int row, bool hidden)
{
    CheckCell(row, 1, "SetRowHidden");
    RowFor(row).hidden = hidden;
}

bool TWorksheet::HasCustomHeight(int row) const
{
    return row >= 1 && row <= RowCount() && m_rows[size_t(row - 1)].height >= 0;
}

double TWorksheet::ColumnWidth(const QString &range) const
{
    // Only the range's first column is read.
    return ColumnWidth(ParseRange(range).col1);
}

void TWorksheet::SetColumnWidth(const QString &range, double width)
{
    const TCellRange area = ParseRange(range);
    for (int c = area.col1; c <= area.col2; ++c)
        SetColumnWidth(c, width);
}
