// The formats of a sheet's cells: styles, number formats, wrapping, borders.

#include "xls/Worksheet.h"

#include "xls/Workbook.h"
#include "xls/WorksheetWhere.h"

using WorksheetErrors::Where;

// --- formats ---

int TWorksheet::StyleIndex(int row, int col) const
{
    // StyleIndex falls back to the column's style wherever CellAt finds no cell: a row that was
    // never made, a column past the row's width, or a row or column below 1. ColumnStyleIndex
    // gives 0 for a column with no record.
    if (const TCellData *cell = CellAt(row, col))
        return int(cell->style);
    return ColumnStyleIndex(col);
}

void TWorksheet::SetStyleIndex(int row, int col, int style)
{
    CheckCell(row, col, "SetStyleIndex");
    QEL_ASSERT(style >= 0 && style < m_book->Styles().Count(),
               QStringLiteral("TWorksheet.SetStyleIndex: style index %1 out of range").arg(style));
    // The index is stored as given and is not interned. The asserted range is the only check made
    // on it.
    CellFor(row, col).style = uint32_t(style);
}

void TWorksheet::SetStyleIndex(const TRangeList &ranges, int style)
{
    QEL_ASSERT(style >= 0 && style < m_book->Styles().Count(),
               QStringLiteral("TWorksheet.SetStyleIndex: style index %1 out of range").arg(style));
    // Every old style in the ranges maps to the one style given, so the change ignores what it is
    // handed. Whole-column ranges also set the columns' own style.
    ChangeStyle(ranges, [&](TCellStyle &s) { s = m_book->Styles().At(style); });
}

const TCellStyle &TWorksheet::Style(int row, int col) const
{
    return m_book->Styles().At(StyleIndex(row, col));
}

void TWorksheet::ChangeStyle(const TRangeList &ranges, const std::function<void(TCellStyle &)> &change)
{
    // The memo is fresh for each call, so the old-to-new pairs of one change never reach another
    // change.
    TStyleMemo converted;
    ChangeStyleWith(ranges, change, converted);
}

void TWorksheet::ChangeStyleWith(const TRangeList &ranges, const std::function<void(TCellStyle &)> &change,
                                 TStyleMemo &converted)
{
    // Old style to new; a range holds few distinct formats, so a short list
    // searched from the latest entry beats a hash table (a single cell, the
    // common call, needs no allocation at all).
    auto convert = [&](uint32_t old) {
        // Each distinct old style is changed and interned only once per memo. Every later cell of
        // that style reuses the index found here.
        for (auto it = converted.rbegin(); it != converted.rend(); ++it)
            if (it->first == old)
                return it->second;
        TCellStyle style = m_book->Styles().At(int(old));
        change(style);
        // Intern returns the book's index for this style, so two old styles that change into the
        // same look end up sharing one index.
        const uint32_t index = uint32_t(m_book->Styles().Intern(style));
        converted.emplace_back(old, index);
        return index;
    };
    for (const TCellRange &range : ranges) {
        // Both corners are checked before any cell of this range changes. Ranges earlier in the
        // list may already have changed.
        CheckCell(range.row1, range.col1, "ChangeStyle");
        CheckCell(range.row2, range.col2, "ChangeStyle");
        // A whole-column range also changes the column records. Cells made later in those columns
        // then take the new style through ColumnStyleIndex.
        if (range.IsWholeColumns())
            for (int c = range.col1; c <= range.col2; ++c) {
                TColumnData &column = ColumnFor(c);
                column.style = convert(column.style);
            }
        const TCellRange area = Clip(range);
        for (int r = area.row1; r <= area.row2; ++r) {
            // A whole-row range reaches each row's own last cell and makes none past it. RowFor
            // creates the row if it is missing. For example, a row of 5 cells changes columns
            // area.col1 to 5.
            const int last = range.IsWholeRows() ? RowWidth(RowFor(r)) : area.col2;
            // A packed row wide enough keeps its values and takes new looks.
            if (r <= RowCount()) {
                TRowData &row = m_rows[size_t(r - 1)];
                // This path is taken only for a packed row whose width covers the span and whose
                // span is not empty. If ReshapeRow fails because the sheet has no room for another
                // shape, the loop below changes the cells one by one.
                if (row.shape && last <= RowWidth(row) && area.col1 <= last
                    && ReshapeRow(row, area.col1, last, [&](uint32_t &style, TCellKind &) { style = convert(style); }))
                    continue;
            }
            for (int c = area.col1; c <= last; ++c) {
                TCellData &cell = CellFor(r, c);
                cell.style = convert(cell.style);
            }
        }
    }
}

QString TWorksheet::NumberFormat(int row, int col) const
{
    const QString &format = Style(row, col).numberFormat;
    // The empty code stands for General.
    return format.isEmpty() ? QStringLiteral("General") : format;
}

void TWorksheet::SetNumberFormat(const TRangeList &ranges, const QString &format)
{
    // General, in any letter case, is stored as the empty code. It therefore gives the same style,
    // and uses the same memo, as an empty format.
    const QString code = format.compare(u"General", Qt::CaseInsensitive) == 0 ? QString() : format;
    // The memo kept for each format code lasts across calls. A second call with "0.00" over cells
    // of style 3 reuses the index that 3 was turned into before, without changing and interning
    // the style again.
    ChangeStyleWith(ranges, [&](TCellStyle &style) { style.numberFormat = code; }, m_numberFormatMemo[code]);
}

void TWorksheet::SetNumberFormat(const QString &ranges, const QString &format)
{
    SetNumberFormat(ParseRangeList(ranges), format);
}

void TWorksheet::SetWrapText(const TRangeList &ranges, bool wrap)
{
    ChangeStyle(ranges, [&](TCellStyle &style) { style.wrap = wrap; });
}

void TWorksheet::SetWrapText(const QString &ranges, bool wrap)
{
    SetWrapText(ParseRangeList(ranges), wrap);
}

// --- borders ---

void TWorksheet::SetBorderWith(const TRangeList &ranges, int edge, const std::function<void(TBorderLine &)> &change)
{
    const int index = BorderEdgeIndex(edge);
    // BorderEdgeIndex gives a negative index for an edge it does not know. The error names the
    // sheet.
    if (index < 0)
        throw EWorkbookError(Where(this, "Borders") + QStringLiteral("unknown border edge %1").arg(edge));
    TRangeList edges;
    for (const TCellRange &range : ranges) {
        TCellRange side = range;
        // Each range shrinks to the line of cells along the chosen edge. The left edge of B2:D5 is
        // B2:B5 and its bottom edge is B5:D5. Any other index keeps the whole range.
        switch (index) {
        case BorderLeft: side.col2 = range.col1; break;
        case BorderRight: side.col1 = range.col2; break;
        case BorderTop: side.row2 = range.row1; break;
        case BorderBottom: side.row1 = range.row2; break;
        default: break;
        }
        edges.push_back(side);
    }
    // In each style, only the line at the chosen index changes.
    ChangeStyle(edges, [&](TCellStyle &style) { change(style.borders[index]); });
}

void TWorksheet::SetBorderLineStyle(const TRangeList &ranges, int edge, int lineStyle)
{
    SetBorderWith(ranges, edge, [&](TBorderLine &line) {
        // A line that had no style starts from xlThin. Any other line keeps its current weight and
        // takes the new line style.
        const int weight = line.style == TBorderStyle::None ? xlThin : ToExcelBorder(line).weight;
        line.style = BorderFromExcel(lineStyle, weight);
    });
}

void TWorksheet::SetBorderWeight(const TRangeList &ranges, int edge, int weight)
{
    SetBorderWith(ranges, edge, [&](TBorderLine &line) {
        // A line that had no style starts from xlContinuous. Any other line keeps its line style
        // and takes the new weight.
        const int lineStyle = line.style == TBorderStyle::None ? xlContinuous : ToExcelBorder(line).lineStyle;
        line.style = BorderFromExcel(lineStyle, weight);
    });
}

void TWorksheet::SetBorder(const TRangeList &ranges, int edge, int lineStyle, int weight)
{
    SetBorderWith(ranges, edge, [&](TBorderLine &line) { line.style = BorderFromExcel(lineStyle, weight); });
}

void TWorksheet::SetBorder(const QString &ranges, int edge, int lineStyle, int weight)
{
    SetBorder(ParseRangeList(ranges), edge, lineStyle, weight);
}

void TWorksheet::SetBorderColor(const TRangeList &ranges, int edge, uint32_t color)
{
    // Only the colour is set. A line with no style keeps no style and simply carries the colour.
    SetBorderWith(ranges, edge, [&](TBorderLine &line) { line.color = color; });
}

TExcelBorder TWorksheet::Border(int row, int col, int edge) const
{
    const int index = BorderEdgeIndex(edge);
    if (index < 0)
        throw EWorkbookError(Where(this, "Borders") + QStringLiteral("unknown border edge %1").arg(edge));
    // The border is read from the cell's own style, or from the column style when there is no
    // cell.
    return ToExcelBorder(Style(row, col).borders[index]);
}
