// Inserting, deleting and copying a sheet's rows, columns and cells.

#include "xls/Worksheet.h"

#include "xls/FormulaRefs.h"
#include "xls/Workbook.h"
#include "xls/WorksheetWhere.h"

#include <algorithm>

using WorksheetErrors::Where;

// --- structure ---

void TWorksheet::StructureChanged(bool rows, int at, int count, int band1, int band2)
{
    // The merges move first. The book then adjusts every formula that refers to this sheet, as
    // described by the change record.
    AdjustMerges(rows, at, count, band1, band2);
    TStructureChange change;
    change.sheet = m_name;
    change.rows = rows;
    change.at = at;
    change.count = count;
    change.band1 = band1;
    change.band2 = band2;
    m_book->AdjustFormulas(change);
}
void TWorksheet::InsertColumns(int col, int count)
{
    CheckCell(1, col, "InsertColumns");
    if (count <= 0)
        return;
    // A packed row takes the same new cells in its shape; its values stay.
    const auto insertLooks = [col, count](std::vector<uint32_t> &looks, std::vector<uint32_t> &offsets) {
        // A row that does not reach the column before col is left alone, and so is an empty row
        // when col is 1.
        if (col < 2 ? looks.empty() : int(looks.size()) < col - 1)
            return;
        // The new looks take the style of the cell to their left, with kind byte 0, so their zero
        // offsets are never read. Inserting at column 1 gives style 0.
        const uint32_t blank = col > 1 ? looks[size_t(col - 2)] & 0xFFFFFFu : 0;
        // A row that ends just before col, with a plain cell on the left, gains nothing. For
        // example, a row of 3 plain looks stays as it is when columns are inserted at 4.
        if (int(looks.size()) < col && blank == 0)
            return;
        looks.insert(looks.begin() + (col - 1), size_t(count), blank);
        offsets.insert(offsets.begin() + (col - 1), size_t(count), 0);
        // Looks pushed past the last column are cut off, and their words go unused.
        looks.resize(std::min(looks.size(), size_t(XlsMaxColumns)));
        offsets.resize(looks.size());
    };
    for (TRowData &row : m_rows) {
        // When no new shape fits, the row is unpacked and handled as an open row below.
        if (row.shape && !EditShape(row, insertLooks))
            UnpackRow(row);
        std::vector<TCellData> *open = OpenCellsIf(row);
        if (!open || (col < 2 ? open->empty() : int(open->size()) < col - 1))
            continue;
        std::vector<TCellData> &cells = *open;
        TCellData blank;
        blank.style = col > 1 ? cells[size_t(col - 2)].style : 0;
        // Inside the row, cells are inserted in place. A row that ends just before col gets cells
        // appended only when the left style is not 0.
        if (int(cells.size()) >= col)
            cells.insert(cells.begin() + (col - 1), size_t(count), blank);
        else if (blank.style != 0)
            cells.insert(cells.end(), size_t(count), blank);
        // Cells pushed past the last column are emptied and dropped.
        if (cells.size() > size_t(XlsMaxColumns)) {
            for (size_t c = XlsMaxColumns; c < cells.size(); ++c)
                SetCellKind(cells[c], TCellKind::Empty);
            cells.resize(XlsMaxColumns);
        }
    }
    // Column records follow the same rule. When col is 1 and no records exist, none are added.
    if (int(m_columns.size()) >= col - 1 && !(col == 1 && m_columns.empty())) {
        const TColumnData left = col > 1 ? m_columns[size_t(col - 2)] : TColumnData();
        m_columns.insert(m_columns.begin() + (col - 1), size_t(count), left);
        if (m_columns.size() > size_t(XlsMaxColumns))
            m_columns.resize(XlsMaxColumns);
    }
    StructureChanged(false, col, count);
}

void TWorksheet::InsertColumns(const QString &range)
{
    const TCellRange area = ParseRange(range);
    InsertColumns(area.col1, area.ColumnCount());
}

void TWorksheet::DeleteRows(const QString &range)
{
    const TCellRange area = ParseRange(range);
    DeleteRows(area.row1, area.RowCount());
}

void TWorksheet::DeleteColumns(int col, int count)
{
    CheckCell(1, col, "DeleteColumns");
    if (count <= 0)
        return;
    // A packed row drops the cells from its shape; their words stay unused.
    const auto deleteLooks = [col, count](std::vector<uint32_t> &looks, std::vector<uint32_t> &offsets) {
        // A row that ends before col has nothing to delete.
        if (int(looks.size()) < col)
            return;
        // The span is cut at the row's width, so a wide delete on a short row removes only the
        // row's tail.
        const size_t end = std::min(looks.size(), size_t(col - 1) + size_t(count));
        looks.erase(looks.begin() + (col - 1), looks.begin() + ptrdiff_t(end));
        offsets.erase(offsets.begin() + (col - 1), offsets.begin() + ptrdiff_t(end));
    };
    for (TRowData &row : m_rows) {
        if (row.shape && !EditShape(row, deleteLooks))
            UnpackRow(row);
        std::vector<TCellData> *open = OpenCellsIf(row);
        if (!open || int(open->size()) < col)
            continue;
        std::vector<TCellData> &cells = *open;
        const int end = std::min(int(cells.size()), col - 1 + count);
        for (int c = col - 1; c < end; ++c)
            SetCellKind(cells[size_t(c)], TCellKind::Empty);
        cells.erase(cells.begin() + (col - 1), cells.begin() + end);
    }
    // Column records are erased over the same span, cut to the records that exist.
    if (int(m_columns.size()) >= col) {
        const int end = std::min(int(m_columns.size()), col - 1 + count);
        m_columns.erase(m_columns.begin() + (col - 1), m_columns.begin() + end);
    }
    // A negative count tells the merges and formulas that columns were deleted.
    StructureChanged(false, col, -count);
}

void TWorksheet::InsertRows(int row, int count)
{
    CheckCell(row, 1, "InsertRows");
    if (count <= 0)
        return;
    // Inserting past the last existing row adds no records. For example, with 10 rows, inserting
    // at 12 only shifts the merges and formulas.
    if (row - 1 <= RowCount() && RowCount() > 0) {
        TRowData blank;
        std::vector<TCellData> blankCells;
        // New rows copy the height and cell styles of the row above, but not its values. Rows
        // inserted at 1 start blank.
        if (row > 1) {
            const TRowData &aboveRow = m_rows[size_t(row - 2)];
            std::vector<TCellData> scratch;
            const std::vector<TCellData> &above = RowCells(aboveRow, scratch);
            blank.height = aboveRow.height;
            blankCells.resize(above.size());
            for (size_t c = 0; c < above.size(); ++c)
                blankCells[c].style = above[c].style;
        }
        // The blank record has values 0, so each new row is given its own slot just below.
        m_rows.insert(m_rows.begin() + (row - 1), size_t(count), blank);
        if (!blankCells.empty())
            for (int r = row; r < row + count && r <= XlsMaxRows; ++r)
                OpenCells(m_rows[size_t(r - 1)]) = blankCells;
        // Rows pushed past the last row drop their cells and are cut off.
        if (m_rows.size() > size_t(XlsMaxRows)) {
            for (size_t r = XlsMaxRows; r < m_rows.size(); ++r)
                DropCells(m_rows[r]);
            m_rows.resize(XlsMaxRows);
        }
    }
    StructureChanged(true, row, count);
}

void TWorksheet::InsertCopiedRows(int srcFirst, int srcLast, int dstRow)
{
    CheckCell(srcFirst, 1, "InsertCopiedRows");
    CheckCell(srcLast, 1, "InsertCopiedRows");
    CheckCell(dstRow, 1, "InsertCopiedRows");
    // A reversed source span is accepted and put in order.
    if (srcLast < srcFirst)
        std::swap(srcFirst, srcLast);
    const int count = srcLast - srcFirst + 1;
    // The clipboard: the rows and the merged areas lying wholly inside them,
    // as they are before the insertion.
    struct TCopiedRow {
        std::vector<TCellData> cells;
        float height;
        bool hidden;
    };
    std::vector<TCopiedRow> copied;
    std::vector<TCellData> scratch;
    for (int r = srcFirst; r <= srcLast; ++r) {
        const TRowData from = r <= RowCount() ? m_rows[size_t(r - 1)] : TRowData();
        // The cells are copied by value into the clipboard, since the scratch is reused on the
        // next row.
        copied.push_back({RowCells(from, scratch), from.height, from.hidden});
    }
    // The merges are read before InsertRows moves them.
    const std::vector<TCellRange> merges = MergesWithinRows(srcFirst, srcLast);
    InsertRows(dstRow, count);
    // For example, copying rows 5..6 to row 3 gives dRows −2, which shifts the formulas and merges
    // by that amount.
    const int dRows = dstRow - srcFirst;
    for (int i = 0; i < count; ++i) {
        // OpenRow unpacks the row, and its inserted cells are emptied before they are replaced.
        std::vector<TCellData> &target = OpenRow(dstRow + i);
        for (TCellData &cell : target)
            SetCellKind(cell, TCellKind::Empty);
        const TCopiedRow &from = copied[size_t(i)];
        target.assign(from.cells.size(), TCellData());
        m_rows[size_t(dstRow + i - 1)].height = from.height;
        m_rows[size_t(dstRow + i - 1)].hidden = from.hidden;
        for (size_t c = 0; c < from.cells.size(); ++c)
            CopyCell(*this, from.cells[c], target[c], dRows, 0);
    }
    for (TCellRange merge : merges) {
        merge.row1 += dRows;
        merge.row2 += dRows;
        // The covered cells are not cleared, because the copied cells come exactly as they were in
        // the source.
        AddMerge(merge, false);
    }
}

void TWorksheet::DeleteRows(int row, int count)
{
    CheckCell(row, 1, "DeleteRows");
    if (count <= 0)
        return;
    // Deleting past the last existing row removes no records and only shifts the merges and
    // formulas.
    if (row <= RowCount()) {
        const int end = std::min(RowCount(), row - 1 + count);
        for (int r = row - 1; r < end; ++r)
            DropCells(m_rows[size_t(r)]);
        m_rows.erase(m_rows.begin() + (row - 1), m_rows.begin() + end);
    }
    StructureChanged(true, row, -count);
}

void TWorksheet::DeleteCells(const TCellRange &range, int shift)
{
    CheckCell(range.row1, range.col1, "DeleteCells");
    CheckCell(range.row2, range.col2, "DeleteCells");
    // Whole columns go through DeleteColumns. Any other range shifts only the cells in its own
    // rows.
    if (shift == xlShiftToLeft) {
        if (range.IsWholeColumns())
            DeleteColumns(range.col1, range.ColumnCount());
        else
            DeleteCellsShiftLeft(range);
        return;
    }
    if (shift == xlShiftUp) {
        if (range.IsWholeRows())
            DeleteRows(range.row1, range.RowCount());
        else
            DeleteCellsShiftUp(range);
        return;
    }
    // Any shift other than left or up is rejected.
    throw EWorkbookError(Where(this, "DeleteCells") + QStringLiteral("unknown shift direction %1").arg(shift));
}

void TWorksheet::DeleteCells(const QString &range, int shift)
{
    DeleteCells(ParseRange(range), shift);
}

void TWorksheet::DeleteCellsShiftLeft(const TCellRange &range)
{
    const int count = range.ColumnCount();
    for (int r = range.row1; r <= range.row2 && r <= RowCount(); ++r) {
        TRowData &data = m_rows[size_t(r - 1)];
        // The row is unpacked first, so its cells can be erased from an open vector.
        UnpackRow(data);
        std::vector<TCellData> *open = OpenCellsIf(data);
        if (!open || int(open->size()) < range.col1)
            continue;
        std::vector<TCellData> &cells = *open;
        const int end = std::min(int(cells.size()), range.col2);
        for (int c = range.col1 - 1; c < end; ++c)
            SetCellKind(cells[size_t(c)], TCellKind::Empty);
        cells.erase(cells.begin() + (range.col1 - 1), cells.begin() + end);
    }
    // The band of rows limits the merge and formula shift to the rows the range covers.
    StructureChanged(false, range.col1, -count, range.row1, range.row2);
}

void TWorksheet::DeleteCellsShiftUp(const TCellRange &range)
{
    const int count = range.RowCount();
    const int lastRow = RowCount();
    // Cells move up in every row from the range down: those rows open first,
    // so that the cells read below are the rows' own.
    for (int r = range.row1; r <= lastRow; ++r)
        UnpackRow(m_rows[size_t(r - 1)]);
    // For each column, the range's cells are emptied first. Then every row from range.row1 down
    // takes the cell count rows below it. For example, deleting B2:B3 moves B4 into B2 and B5 into
    // B3, and rows with nothing below become blank.
    for (int c = range.col1; c <= range.col2; ++c) {
        for (int r = range.row1; r <= range.row2 && r <= lastRow; ++r)
            if (TCellData *cell = const_cast<TCellData *>(CellAt(r, c)))
                SetCellKind(*cell, TCellKind::Empty);
        for (int r = range.row1; r <= lastRow; ++r) {
            const TCellData *below = CellAt(r + count, c);
            // Where both places are empty, no cell is made.
            if (!below && !CellAt(r, c))
                continue;
            // The cell below is copied into a value before CellFor runs, so the pointer is not
            // read afterwards.
            const TCellData moved = below ? *below : TCellData();
            CellFor(r, c) = moved;
        }
    }
    // The band of columns limits the shift to the columns the range covers.
    StructureChanged(true, range.row1, -count, range.col1, range.col2);
}

void TWorksheet::CopyCell(const TWorksheet &src, const TCellData &from, TCellData &to, int dRows, int dCols)
{
    // Within one book, the style and string indexes carry over as they are. Across books, the
    // style is interned and the text is added in this book.
    const bool sameBook = src.m_book == m_book;
    SetCellKind(to, from.kind);
    to.style = sameBook ? from.style : uint32_t(m_book->Styles().Intern(src.m_book->Styles().At(int(from.style))));
    switch (from.kind) {
    case TCellKind::Text:
        to.index = sameBook ? from.index : m_book->Strings().Add(src.m_book->Strings().At(from.index));
        break;
    case TCellKind::Formula: {
        const QString formula = src.m_book->Strings().At(from.index).toString();
        // The formula text is shifted by the offsets. Its string is reused only in the same book,
        // and only when the shift left the text unchanged.
        const QString moved = ShiftFormula(formula, dRows, dCols);
        to.index = (sameBook && moved == formula) ? from.index : m_book->Strings().Add(moved);
        break;
    }
    default:
        // Every other kind copies the number field as it is.
        to.number = from.number;
        break;
    }
}

void TWorksheet::CopyRowsFrom(const TWorksheet &src, int srcFirst, int srcLast, int dstRow)
{
    src.CheckCell(srcFirst, 1, "CopyRowsFrom");
    src.CheckCell(srcLast, 1, "CopyRowsFrom");
    // The destination's last row is checked, so the whole copy fits in the sheet.
    CheckCell(dstRow + (srcLast - srcFirst), 1, "CopyRowsFrom");
    const int dRows = dstRow - srcFirst;
    std::vector<TCellData> scratch;
    for (int r = srcFirst; r <= srcLast; ++r) {
        const TRowData *from = r <= src.RowCount() ? &src.m_rows[size_t(r - 1)] : nullptr;
        // The source row is taken first: within one sheet the target may move it.
        const std::vector<TCellData> cells = from ? src.RowCells(*from, scratch) : std::vector<TCellData>();
        // A source row that does not exist copies as an empty row with height −1, which is the
        // default height.
        const float height = from ? from->height : -1;
        const bool hidden = from && from->hidden;
        std::vector<TCellData> &target = OpenRow(r + dRows);
        for (TCellData &cell : target)
            SetCellKind(cell, TCellKind::Empty);
        target.assign(cells.size(), TCellData());
        for (size_t c = 0; c < cells.size(); ++c)
            CopyCell(src, cells[c], target[c], dRows, 0);
        TRowData &record = m_rows[size_t(r + dRows - 1)];
        record.height = height;
        record.hidden = hidden;
        // An empty source row leaves its target with no cell slot.
        if (cells.empty())
            ReleaseCells(record);
    }
    if (!src.RowsHaveMerges(srcFirst, srcLast))
        return;
    for (const TCellRange &merge : src.MergesWithinRows(srcFirst, srcLast))
        AddMerge(TCellRange(merge.row1 + dRows, merge.col1, merge.row2 + dRows, merge.col2), false);
}
