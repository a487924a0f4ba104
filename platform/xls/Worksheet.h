#pragma once
// Keeps the platform's unit name; the bodies lie in one file per part of a sheet (Worksheet*.cpp).
// One sheet of a workbook: cells, merged areas, column widths and row
// heights, with the operations the report code performs on a sheet.
//
// Cells are kept per row in a vector indexed by column; a cell is 12 bytes
// (a number or an index into the workbook's string pool, a style index and
// its kind), so sheets of millions of cells stay small and fast to fill. A
// built row drops its trailing cells that hold nothing and is packed
// (CompactRow): rows that look alike, cell by cell, share that look once and
// keep only their values, in blocks of the sheet. A packed row is read in
// place; clearing, formatting and column changes give it a new look and keep
// its values where they are; a new value opens it again.
// Rows and columns count from 1. Range texts are A1 addresses and lists
// ("E12;E15;E17"); whole columns ("H:H") and rows ("5:7") are accepted.

#include "xls/CellAddress.h"
#include "xls/CellStyle.h"
#include "xls/MergeRowIndex.h"
#include "xls/PageSetup.h"
#include "xls/XlsTypes.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class TWorkbook;

class TWorksheet {
public:
    TWorksheet(TWorkbook *book, const QString &name);
    TWorksheet(const TWorksheet &) = delete;
    TWorksheet &operator=(const TWorksheet &) = delete;

    TWorkbook *Workbook() const { return m_book; }
    const QString &Name() const { return m_name; }
    // Renames the sheet; the name is checked as TWorkbook::CheckSheetName does.
    void SetName(const QString &name);

    // Extent: the last row and column holding a cell (value or format),
    // a height or a merged area; 0 on an empty sheet.
    int RowCount() const { return int(m_rows.size()); }
    int ColumnCount() const;

    // --- values and formulas ---
    TCellKind Kind(int row, int col) const;
    // Empty: a null QVariant; numbers double; texts QString; Booleans bool;
    // dates QDateTime; errors TXlsError; a formula gives a null QVariant
    // (nothing here calculates).
    QVariant Value(int row, int col) const;
    // Null clears the value and keeps the format. A text is a text cell, even
    // one beginning with "=": a value is written as what it is, and only
    // SetFormula makes a formula. A text longer than 32,767 characters is cut
    // there; NaN and infinity become the error #NUM!.
    // A date into a cell formatted General gets the format "dd.mm.yyyy"
    // ("dd.mm.yyyy h:mm" with a time of day).
    // A 64-bit integer of more than 15 digits (a card number) is stored as a
    // text: a spreadsheet would keep only its first 15 digits.
    void SetValue(int row, int col, const QVariant &value);
    void SetValue(const QString &ranges, const QVariant &value);
    // Always a text cell, as SetValue writes a text; cut at 32,767 characters.
    void SetText(int row, int col, const QString &text);
    // The formula text with its "="; for other cells the value as typed
    // text (numbers in the invariant form), empty for an empty cell.
    QString Formula(int row, int col) const;
    // A text beginning with "=" is a formula; any other text is taken as
    // typed: an invariant number, TRUE or FALSE, an error value, else text.
    void SetFormula(int row, int col, const QString &text);
    void SetFormula(const QString &ranges, const QString &text);
    int FormulaCount() const { return m_formulaCount; }

    // --- formats ---
    int StyleIndex(int row, int col) const;
    void SetStyleIndex(int row, int col, int style);
    void SetStyleIndex(const TRangeList &ranges, int style);
    const TCellStyle &Style(int row, int col) const;
    // Changes the format of every cell in the ranges through `change`;
    // formats shared by many cells are converted once.
    void ChangeStyle(const TRangeList &ranges, const std::function<void(TCellStyle &)> &change);
    // Old format to new, as one kind of change gave them.
    using TStyleMemo = std::vector<std::pair<uint32_t, uint32_t>>;
    QString NumberFormat(int row, int col) const;
    void SetNumberFormat(const TRangeList &ranges, const QString &format);
    void SetNumberFormat(const QString &ranges, const QString &format);
    void SetWrapText(const TRangeList &ranges, bool wrap);
    void SetWrapText(const QString &ranges, bool wrap);

    // Borders by edge constant (xlEdgeLeft 7, xlEdgeTop 8, xlEdgeBottom 9,
    // xlEdgeRight 10) of a range: the top edge is that of the range's first
    // row, and so on. Line style and weight are set apart or together, as in
    // Excel: a weight on an edge without a line makes it continuous.
    void SetBorderLineStyle(const TRangeList &ranges, int edge, int lineStyle);
    void SetBorderWeight(const TRangeList &ranges, int edge, int weight);
    void SetBorder(const TRangeList &ranges, int edge, int lineStyle, int weight);
    void SetBorder(const QString &ranges, int edge, int lineStyle, int weight);
    void SetBorderColor(const TRangeList &ranges, int edge, uint32_t color);
    TExcelBorder Border(int row, int col, int edge) const;

    // --- clearing ---
    void ClearContents(const TRangeList &ranges);
    // Formats go back to the default; merged areas touching the ranges are undone.
    void ClearFormats(const TRangeList &ranges);
    void Clear(const TRangeList &ranges);
    // Contents and formats of a whole column ("U:U").
    void ClearColumn(int col);
    // Every whole column of a range text ("U:U", "L1").
    void ClearColumns(const QString &range);

    // --- structure ---
    // Whole columns before `col`, cells shifting right; each new column takes
    // the formats and the width of the column on its left.
    void InsertColumns(int col, int count = 1);
    // The whole columns of a range text ("F1", "K1", "F:H") inserted before its first column.
    void InsertColumns(const QString &range);
    void DeleteColumns(int col, int count = 1);
    // Blank whole rows before `row`, taking the formats of the row above.
    void InsertRows(int row, int count = 1);
    // Copies of rows srcFirst..srcLast inserted as whole rows before dstRow:
    // values, formats, heights and merged areas, formulas moved to the new rows.
    void InsertCopiedRows(int srcFirst, int srcLast, int dstRow);
    void DeleteRows(int row, int count = 1);
    // The whole rows of a range text ("A5", "15:23").
    void DeleteRows(const QString &range);
    // Deletes the cells of the range, the cells to the right moving left
    // (xlShiftToLeft) or the cells below moving up (xlShiftUp); a range of
    // whole columns or rows deletes them.
    void DeleteCells(const TCellRange &range, int shift);
    void DeleteCells(const QString &range, int shift);

    // Writes copies of `src` rows srcFirst..srcLast over rows dstRow.. of
    // this sheet (the sheets may differ, in one workbook or two): values,
    // formats, heights and merged areas; formulas move with the rows.
    void CopyRowsFrom(const TWorksheet &src, int srcFirst, int srcLast, int dstRow);

    // --- columns and rows ---
    // Width in characters of the default font; a hidden column reads 0, and
    // width 0 hides the column (a later width shows it again).
    double ColumnWidth(int col) const;
    void SetColumnWidth(int col, double width);
    // Width of the first column of a range text; setting covers every column ("F:H").
    double ColumnWidth(const QString &range) const;
    void SetColumnWidth(const QString &range, double width);
    bool ColumnHidden(int col) const;
    void SetColumnHidden(int col, bool hidden);
    bool HasCustomWidth(int col) const;
    int ColumnStyleIndex(int col) const;
    void SetColumnStyleIndex(int col, int style);
    // Height in points; a hidden row reads 0, and height 0 hides the row.
    double RowHeight(int row) const;
    void SetRowHeight(int row, double height);
    bool RowHidden(int row) const;
    void SetRowHidden(int row, bool hidden);
    bool HasCustomHeight(int row) const;
    double DefaultRowHeight() const { return m_defaultRowHeight; }
    void SetDefaultRowHeight(double height) { m_defaultRowHeight = height; }
    double DefaultColumnWidth() const { return m_defaultColumnWidth; }
    void SetDefaultColumnWidth(double width) { m_defaultColumnWidth = width; }
    // Fit heights (widths) to the contents by an estimate from the texts'
    // lengths and font sizes; cells of merged areas are left out.
    void AutoFitRows(int first, int last);
    void AutoFitColumns(int first, int last);
    // The whole rows (columns) of a range text: "A12", "D1:S1".
    void AutoFitRows(const QString &range);
    void AutoFitColumns(const QString &range);

    // --- printing ---
    // Kept as set: inserting or deleting rows leaves the heading rows alone.
    const TPageSetup &PageSetup() const { return m_pageSetup; }
    void SetPageSetup(const TPageSetup &setup) { m_pageSetup = setup; }

    // --- memory ---
    // Drops the row's trailing cells that hold nothing (no value and no
    // format, in a column without a format) and packs the rest: the row's
    // styles and kinds are kept once for all rows alike, its values in the
    // sheet's value blocks. The sheet reads and saves as before; a later
    // value written into the row unpacks it. A report calls it on each row it
    // has finished, as a band row is as wide as its band. Rows holding
    // formulas stay unpacked.
    void CompactRow(int row);
    bool RowPacked(int row) const { return row >= 1 && row <= RowCount() && m_rows[size_t(row - 1)].shape != 0; }

    // --- merged areas ---
    // Merging keeps the top-left value and empties the other cells; merged
    // areas overlapping the range are undone first, so areas never overlap.
    void Merge(const TCellRange &range);
    void Merge(const QString &range);
    // Undoes every merged area touching the range.
    void UnMerge(const TCellRange &range);
    void UnMerge(const QString &range);
    const std::vector<TCellRange> &MergedRanges() const { return m_merges; }
    // The merged area holding the cell, if any.
    bool MergeArea(int row, int col, TCellRange *area) const;

private:
    friend class TWorkbook;
    friend class TXlsxReader;
    friend class TXlsxWriter;
    friend class TEXLReportBuild;   // copies band cells without the per-cell checks

    // 12 bytes: the value, then the style index and the kind in one word
    // (4-byte alignment; the number is read and written as a member, never
    // through a pointer).
#pragma pack(push, 4)
    struct TCellData {
        union {
            double number;
            uint32_t index;   // string pool index (text, formula), Boolean, error code
        };
        uint32_t style : 24 = 0;
        TCellKind kind : 8 = TCellKind::Empty;
        TCellData() : number(0) {}
    };
#pragma pack(pop)
    static_assert(sizeof(TCellData) == 12);
    // 12 bytes a row: a long report keeps about a million of them. An open
    // row's cells lie among the sheet's open rows (m_openRows), so that a
    // packed row, the common one, carries no empty list of its own.
    struct TRowData {
        uint32_t shape : 31 = 0;        // packed: the number of its shape + 1; 0: open
        bool hidden : 1 = false;
        // Packed: its first word in the value blocks. Open: the number of its
        // cells among the open rows + 1; 0 while it has none.
        uint32_t values = 0;
        float height = -1;              // points; negative: default
    };
    static_assert(sizeof(TRowData) == 12);
    // The look packed rows share: each cell's style and kind (style | kind <<
    // 24) and where its value lies among the row's words (a number or date
    // takes two, a text, Boolean or error one, an empty cell none).
    struct TRowShape {
        std::vector<uint32_t> looks;
        std::vector<uint32_t> offsets;
        uint32_t words = 0;
    };
    struct TColumnData {
        double width = -1;              // negative: default
        bool hidden = false;
        uint32_t style = 0;
    };

    // A packed row's cell is read into one scratch cell: the pointer holds
    // until the next CellAt.
    const TCellData *CellAt(int row, int col) const;
    TCellData &CellFor(int row, int col);
    // The row's record; its cells may be packed.
    TRowData &RowFor(int row);
    // The row's cells, unpacked.
    std::vector<TCellData> &OpenRow(int row);
    // An open row's cells: made when it has none (OpenCells), none when it has
    // none (OpenCellsIf, and the empty list to read); ReleaseCells hands them
    // back, leaving the row open without cells.
    std::vector<TCellData> &OpenCells(TRowData &row);
    std::vector<TCellData> *OpenCellsIf(TRowData &row);
    const std::vector<TCellData> &OpenCells(const TRowData &row) const;
    void ReleaseCells(TRowData &row);
    // Empties an open row's cells (counting its formulas out) and releases them.
    void DropCells(TRowData &row);
    int RowWidth(const TRowData &row) const;
    // The row's cells to read: its own, or a packed row's read into `scratch`.
    const std::vector<TCellData> &RowCells(const TRowData &row, std::vector<TCellData> &scratch) const;
    TCellData PackedCell(const TRowData &row, int col) const;
    bool PackRow(TRowData &row, size_t width);
    void UnpackRow(TRowData &row);
    // The shape of these looks with values at these offsets, added when new;
    // 0 when the sheet has as many shapes as it keeps.
    uint32_t ShapeOf(const std::vector<uint32_t> &looks, const std::vector<uint32_t> &offsets, uint32_t words);
    // A change of a cell's look: its style, and its kind only to Empty.
    using TLookChange = std::function<void(uint32_t &style, TCellKind &kind)>;
    // The packed rows first..last take new looks for columns col1..col2
    // (within their width); their values stay where they are, a value taken
    // away leaves its words unused. A row that cannot take another shape is
    // unpacked and left to the caller.
    void ReshapeRows(int first, int last, int col1, int col2, const TLookChange &change);
    bool ReshapeRow(TRowData &row, int col1, int col2, const TLookChange &change);
    // A packed row takes the shape its looks and offsets get from `edit`
    // (cells taken out, or put in empty with an offset of 0); false, and the
    // row as it was, when the sheet keeps no further shape.
    using TShapeEdit = std::function<void(std::vector<uint32_t> &looks, std::vector<uint32_t> &offsets)>;
    bool EditShape(TRowData &row, const TShapeEdit &edit);
    TColumnData &ColumnFor(int col);
    void CheckCell(int row, int col, const char *method) const;
    TCellRange Clip(const TCellRange &range) const;
    void SetCellKind(TCellData &cell, TCellKind kind);
    void StoreText(TCellData &cell, const QString &text);
    // A formula for a text beginning with "=" (and more), else a text.
    void StoreFormulaOrText(TCellData &cell, const QString &text);
    void SetNumber(TCellData &cell, double value);
    void SetDate(TCellData &cell, double serial, bool withTime);
    // ChangeStyle that takes and adds conversions of the same change in `memo`:
    // a report formatting cell by cell converts each format once.
    void ChangeStyleWith(const TRangeList &ranges, const std::function<void(TCellStyle &)> &change, TStyleMemo &memo);
    void SetBorderWith(const TRangeList &ranges, int edge,
                       const std::function<void(TBorderLine &)> &change);
    void StructureChanged(bool rows, int at, int count, int band1 = 0, int band2 = 0);
    void AdjustMerges(bool rows, int at, int count, int band1, int band2);
    // The row and column counts of the merged areas and their row index, anew.
    void RebuildMergeCounts();
    bool RowsHaveMerges(int first, int last) const;
    bool ColumnsHaveMerges(int first, int last) const;
    void CoverMerge(const TCellRange &range, int delta);
    // The merged areas lying wholly within the rows, in the order they were made.
    std::vector<TCellRange> MergesWithinRows(int first, int last) const;
    void AddMerge(const TCellRange &range, bool clearCovered);
    void DeleteCellsShiftLeft(const TCellRange &range);
    void DeleteCellsShiftUp(const TCellRange &range);
    void CopyCell(const TWorksheet &src, const TCellData &from, TCellData &to, int dRows, int dCols);
    double EstimateTextWidth(const TCellData &cell) const;
    int EstimateLineCount(const TCellData &cell, int col) const;

    TWorkbook *m_book;
    QString m_name;
    // Rows in blocks: a long sheet grows without moving its rows (a growing
    // vector held the old and the new copy at once).
    std::deque<TRowData> m_rows;
    // The cells of open rows, by their number in TRowData::values; the list
    // never moves them (a deque), and freed places are taken again first.
    std::deque<std::vector<TCellData>> m_openRows;
    std::vector<uint32_t> m_freeOpenRows;
    // Packed rows: their shapes (found by the hash of their looks) and their
    // values, in blocks of kValueBlockWords words never moved or changed, so
    // that copies of a packed row may share them; m_valueWords is the next
    // free word, counted over all blocks.
    std::vector<TRowShape> m_shapes;
    std::unordered_multimap<size_t, uint32_t> m_shapeOfHash;
    std::vector<std::unique_ptr<uint32_t[]>> m_valueBlocks;
    uint32_t m_valueWords = 0;
    std::vector<uint32_t> m_packLooks;
    std::vector<uint32_t> m_packOffsets;
    mutable TCellData m_cellScratch;
    std::vector<TColumnData> m_columns;
    std::vector<TCellRange> m_merges;
    // How many merged areas cover each row (column), kept as runs (a run
    // starts at its key and ends before the next key), so that tall or wide
    // areas cost no more than small ones.
    std::map<int, int> m_mergeRows;
    std::map<int, int> m_mergeColumns;
    // The places in m_merges of the areas by their rows.
    TMergeRowIndex m_mergeIndex;
    // The formats a number format made of others, by the number format: the
    // workbook's formats are never changed or removed, so a conversion holds.
    QHash<QString, TStyleMemo> m_numberFormatMemo;
    int m_formulaCount = 0;
    double m_defaultRowHeight = 15;
    double m_defaultColumnWidth = 8.43;
    TPageSetup m_pageSetup;
};
