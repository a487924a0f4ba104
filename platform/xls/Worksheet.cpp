#include "xls/Worksheet.h"

#include "rtl/LongWork.h"
#include "xls/FormulaRefs.h"
#include "xls/NumberFormat.h"
#include "xls/Workbook.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace {

const QString DateFormat = QStringLiteral("dd.mm.yyyy");
const QString DateTimeFormat = QStringLiteral("dd.mm.yyyy h:mm");

// Widths are whole pixels of a 7-pixel digit with 5 pixels of padding, as
// spreadsheets keep them: a width of 12.5 reads back 12.57.
double SnapColumnWidth(double width)
{
    if (width < 1) {
        const int pixels = int(width * 12 + 0.5);
        return pixels / 12.0;
    }
    const int pixels = int(width * 7 + 0.5);
    return pixels / 7.0;
}

QString Where(const TWorksheet *sheet, const char *method)
{
    return QStringLiteral("TWorksheet.%1: sheet \"%2\": ").arg(QLatin1String(method), sheet->Name());
}

} // namespace

TWorksheet::TWorksheet(TWorkbook *book, const QString &name)
    : m_book(book), m_name(name)
{
}

void TWorksheet::SetName(const QString &name)
{
    m_book->CheckSheetName(name, this);
    m_name = name;
}

int TWorksheet::ColumnCount() const
{
    size_t count = 0;
    for (const TRowData &row : m_rows)
        count = std::max(count, size_t(RowWidth(row)));
    for (const TCellRange &merge : m_merges)
        count = std::max(count, size_t(merge.col2));
    return int(count);
}

// --- cell access ---

void TWorksheet::CheckCell(int row, int col, const char *method) const
{
    if (row < 1 || row > XlsMaxRows || col < 1 || col > XlsMaxColumns)
        throw EWorkbookError(Where(this, method) + QStringLiteral("cell (row %1, column %2) lies outside the sheet")
                                                       .arg(row).arg(col));
}

TWorksheet::TColumnData &TWorksheet::ColumnFor(int col)
{
    if (col > int(m_columns.size()))
        m_columns.resize(size_t(col));
    return m_columns[size_t(col - 1)];
}

TWorksheet::TCellData &TWorksheet::CellFor(int row, int col)
{
    std::vector<TCellData> &cells = OpenRow(row);
    const size_t old = cells.size();
    if (size_t(col) > old) {
        cells.resize(size_t(col));
        for (size_t c = old; c < size_t(col) && c < m_columns.size(); ++c)
            cells[c].style = m_columns[c].style;
    }
    return cells[size_t(col - 1)];
}

TCellRange TWorksheet::Clip(const TCellRange &range) const
{
    TCellRange clipped = range;
    if (range.IsWholeColumns())
        clipped.row2 = std::min(range.row2, RowCount());
    return clipped;
}

void TWorksheet::SetCellKind(TCellData &cell, TCellKind kind)
{
    if (cell.kind == TCellKind::Formula)
        --m_formulaCount;
    if (kind == TCellKind::Formula)
        ++m_formulaCount;
    cell.kind = kind;
    if (kind == TCellKind::Empty)
        cell.number = 0;
}

void TWorksheet::StoreText(TCellData &cell, const QString &text)
{
    if (text.isEmpty()) {
        SetCellKind(cell, TCellKind::Empty);
        return;
    }
    if (text.startsWith(u'=') && text.size() > 1) {
        SetCellKind(cell, TCellKind::Formula);
        cell.index = m_book->Strings().Add(text.left(XlsMaxTextLength));
        return;
    }
    SetCellKind(cell, TCellKind::Text);
    cell.index = m_book->Strings().Add(text.size() > XlsMaxTextLength ? text.left(XlsMaxTextLength) : text);
}

void TWorksheet::SetNumber(TCellData &cell, double value)
{
    if (!std::isfinite(value)) {
        SetCellKind(cell, TCellKind::Error);
        cell.index = uint32_t(TXlsError::Num);
        return;
    }
    SetCellKind(cell, TCellKind::Number);
    cell.number = value;
}

void TWorksheet::SetDate(TCellData &cell, double serial, bool withTime)
{
    SetCellKind(cell, TCellKind::Date);
    cell.number = serial;
    const TCellStyle &style = m_book->Styles().At(int(cell.style));
    if (!style.numberFormat.isEmpty() && style.numberFormat.compare(u"General", Qt::CaseInsensitive) != 0)
        return;
    TCellStyle dated = style;
    dated.numberFormat = withTime ? DateTimeFormat : DateFormat;
    cell.style = uint32_t(m_book->Styles().Intern(dated));
}

// --- values ---

TCellKind TWorksheet::Kind(int row, int col) const
{
    const TCellData *cell = CellAt(row, col);
    return cell ? cell->kind : TCellKind::Empty;
}

QVariant TWorksheet::Value(int row, int col) const
{
    const TCellData *cell = CellAt(row, col);
    if (!cell)
        return {};
    switch (cell->kind) {
    case TCellKind::Empty:
    case TCellKind::Formula:
        return {};
    case TCellKind::Number:
        return cell->number;
    case TCellKind::Text:
        return m_book->Strings().At(cell->index).toString();
    case TCellKind::Boolean:
        return cell->index != 0;
    case TCellKind::Date:
        return SerialToDateTime(cell->number);
    case TCellKind::Error:
        return QVariant::fromValue(TXlsError(cell->index));
    }
    return {};
}

void TWorksheet::SetValue(int row, int col, const QVariant &value)
{
    CheckCell(row, col, "SetValue");
    TCellData &cell = CellFor(row, col);
    if (!value.isValid() || value.isNull()) {
        SetCellKind(cell, TCellKind::Empty);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        SetCellKind(cell, TCellKind::Boolean);
        cell.index = value.toBool() ? 1 : 0;
        return;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar:
        SetNumber(cell, value.toDouble());
        return;
    case QMetaType::QDate:
        SetDate(cell, DateToSerial(value.toDate()), false);
        return;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        SetDate(cell, DateTimeToSerial(dt), dt.time().msecsSinceStartOfDay() != 0);
        return;
    }
    case QMetaType::QTime:
        SetDate(cell, value.toTime().msecsSinceStartOfDay() / 86400000.0, true);
        return;
    default:
        break;
    }
    if (value.typeId() == qMetaTypeId<TXlsError>()) {
        SetCellKind(cell, TCellKind::Error);
        cell.index = uint32_t(value.value<TXlsError>());
        return;
    }
    StoreText(cell, value.toString());
}

void TWorksheet::SetValue(const QString &ranges, const QVariant &value)
{
    for (const TCellRange &range : ParseRangeList(ranges)) {
        const TCellRange area = Clip(range);
        for (int r = area.row1; r <= area.row2; ++r)
            for (int c = area.col1; c <= area.col2; ++c)
                SetValue(r, c, value);
    }
}

void TWorksheet::SetText(int row, int col, const QString &text)
{
    CheckCell(row, col, "SetText");
    TCellData &cell = CellFor(row, col);
    if (text.isEmpty()) {
        SetCellKind(cell, TCellKind::Empty);
        return;
    }
    SetCellKind(cell, TCellKind::Text);
    cell.index = m_book->Strings().Add(text.size() > XlsMaxTextLength ? text.left(XlsMaxTextLength) : text);
}

QString TWorksheet::Formula(int row, int col) const
{
    const TCellData *cell = CellAt(row, col);
    if (!cell)
        return {};
    switch (cell->kind) {
    case TCellKind::Empty:
        return {};
    case TCellKind::Number:
    case TCellKind::Date:
        return QString::number(cell->number, 'g', 15);
    case TCellKind::Text:
    case TCellKind::Formula:
        return m_book->Strings().At(cell->index).toString();
    case TCellKind::Boolean:
        return cell->index ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TCellKind::Error:
        return ErrorText(TXlsError(cell->index));
    }
    return {};
}

void TWorksheet::SetFormula(int row, int col, const QString &text)
{
    CheckCell(row, col, "SetFormula");
    TCellData &cell = CellFor(row, col);
    if (text.startsWith(u'=') || text.isEmpty()) {
        StoreText(cell, text);
        return;
    }
    const QString trimmed = text.trimmed();
    bool isNumber = false;
    const double number = QLocale::c().toDouble(trimmed, &isNumber);
    if (isNumber) {
        SetNumber(cell, number);
        return;
    }
    if (trimmed.compare(u"TRUE", Qt::CaseInsensitive) == 0 || trimmed.compare(u"FALSE", Qt::CaseInsensitive) == 0) {
        SetCellKind(cell, TCellKind::Boolean);
        cell.index = trimmed.size() == 4 ? 1 : 0;
        return;
    }
    TXlsError error;
    if (ErrorFromText(trimmed, &error)) {
        SetCellKind(cell, TCellKind::Error);
        cell.index = uint32_t(error);
        return;
    }
    StoreText(cell, text);
}

void TWorksheet::SetFormula(const QString &ranges, const QString &text)
{
    for (const TCellRange &range : ParseRangeList(ranges)) {
        const TCellRange area = Clip(range);
        for (int r = area.row1; r <= area.row2; ++r)
            for (int c = area.col1; c <= area.col2; ++c)
                SetFormula(r, c, text);
    }
}

// --- formats ---

int TWorksheet::StyleIndex(int row, int col) const
{
    if (const TCellData *cell = CellAt(row, col))
        return int(cell->style);
    return ColumnStyleIndex(col);
}

void TWorksheet::SetStyleIndex(int row, int col, int style)
{
    CheckCell(row, col, "SetStyleIndex");
    QEL_ASSERT(style >= 0 && style < m_book->Styles().Count(),
               QStringLiteral("TWorksheet.SetStyleIndex: style index %1 out of range").arg(style));
    CellFor(row, col).style = uint32_t(style);
}

void TWorksheet::SetStyleIndex(const TRangeList &ranges, int style)
{
    QEL_ASSERT(style >= 0 && style < m_book->Styles().Count(),
               QStringLiteral("TWorksheet.SetStyleIndex: style index %1 out of range").arg(style));
    ChangeStyle(ranges, [&](TCellStyle &s) { s = m_book->Styles().At(style); });
}

const TCellStyle &TWorksheet::Style(int row, int col) const
{
    return m_book->Styles().At(StyleIndex(row, col));
}

void TWorksheet::ChangeStyle(const TRangeList &ranges, const std::function<void(TCellStyle &)> &change)
{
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
        for (auto it = converted.rbegin(); it != converted.rend(); ++it)
            if (it->first == old)
                return it->second;
        TCellStyle style = m_book->Styles().At(int(old));
        change(style);
        const uint32_t index = uint32_t(m_book->Styles().Intern(style));
        converted.emplace_back(old, index);
        return index;
    };
    for (const TCellRange &range : ranges) {
        CheckCell(range.row1, range.col1, "ChangeStyle");
        CheckCell(range.row2, range.col2, "ChangeStyle");
        if (range.IsWholeColumns())
            for (int c = range.col1; c <= range.col2; ++c) {
                TColumnData &column = ColumnFor(c);
                column.style = convert(column.style);
            }
        const TCellRange area = Clip(range);
        for (int r = area.row1; r <= area.row2; ++r) {
            const int last = range.IsWholeRows() ? RowWidth(RowFor(r)) : area.col2;
            // A packed row wide enough keeps its values and takes new looks.
            if (r <= RowCount()) {
                TRowData &row = m_rows[size_t(r - 1)];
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
    return format.isEmpty() ? QStringLiteral("General") : format;
}

void TWorksheet::SetNumberFormat(const TRangeList &ranges, const QString &format)
{
    const QString code = format.compare(u"General", Qt::CaseInsensitive) == 0 ? QString() : format;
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
    if (index < 0)
        throw EWorkbookError(Where(this, "Borders") + QStringLiteral("unknown border edge %1").arg(edge));
    TRangeList edges;
    for (const TCellRange &range : ranges) {
        TCellRange side = range;
        switch (index) {
        case BorderLeft: side.col2 = range.col1; break;
        case BorderRight: side.col1 = range.col2; break;
        case BorderTop: side.row2 = range.row1; break;
        case BorderBottom: side.row1 = range.row2; break;
        default: break;
        }
        edges.push_back(side);
    }
    ChangeStyle(edges, [&](TCellStyle &style) { change(style.borders[index]); });
}

void TWorksheet::SetBorderLineStyle(const TRangeList &ranges, int edge, int lineStyle)
{
    SetBorderWith(ranges, edge, [&](TBorderLine &line) {
        const int weight = line.style == TBorderStyle::None ? xlThin : ToExcelBorder(line).weight;
        line.style = BorderFromExcel(lineStyle, weight);
    });
}

void TWorksheet::SetBorderWeight(const TRangeList &ranges, int edge, int weight)
{
    SetBorderWith(ranges, edge, [&](TBorderLine &line) {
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
    SetBorderWith(ranges, edge, [&](TBorderLine &line) { line.color = color; });
}

TExcelBorder TWorksheet::Border(int row, int col, int edge) const
{
    const int index = BorderEdgeIndex(edge);
    if (index < 0)
        throw EWorkbookError(Where(this, "Borders") + QStringLiteral("unknown border edge %1").arg(edge));
    return ToExcelBorder(Style(row, col).borders[index]);
}

// --- clearing ---

void TWorksheet::ClearContents(const TRangeList &ranges)
{
    for (const TCellRange &range : ranges) {
        const TCellRange area = Clip(range);
        ReshapeRows(area.row1, area.row2, area.col1, area.col2,
                    [](uint32_t &, TCellKind &kind) { kind = TCellKind::Empty; });
        for (int r = area.row1; r <= area.row2 && r <= RowCount(); ++r) {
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
        UnMerge(range);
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
    Clear({TCellRange(1, col, XlsMaxRows, col)});
}

// --- structure ---

void TWorksheet::StructureChanged(bool rows, int at, int count, int band1, int band2)
{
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

void TWorksheet::AdjustMerges(bool rows, int at, int count, int band1, int band2)
{
    if (m_merges.empty())
        return;
    std::vector<TCellRange> kept;
    kept.reserve(m_merges.size());
    for (TCellRange merge : m_merges) {
        if (band1 > 0) {
            const int o1 = rows ? merge.col1 : merge.row1;
            const int o2 = rows ? merge.col2 : merge.row2;
            if (o1 < band1 || o2 > band2) {
                kept.push_back(merge);
                continue;
            }
        }
        int &first = rows ? merge.row1 : merge.col1;
        int &last = rows ? merge.row2 : merge.col2;
        if (!AdjustRange(first, last, at, count))
            continue;
        const int limit = rows ? XlsMaxRows : XlsMaxColumns;
        if (last > limit)
            last = limit;
        if (first > last || (merge.row1 == merge.row2 && merge.col1 == merge.col2))
            continue;
        kept.push_back(merge);
    }
    m_merges.swap(kept);
    RebuildMergeCounts();
}

void TWorksheet::RebuildMergeCounts()
{
    int lastRow = 0;
    for (const TCellRange &merge : m_merges)
        lastRow = std::max(lastRow, merge.row2);
    if (lastRow > RowCount())
        RowFor(lastRow);
    m_mergeRows.clear();
    m_mergeColumns.clear();
    for (const TCellRange &merge : m_merges)
        CoverMerge(merge, 1);
    m_mergeIndex.Rebuild(m_merges);
}

namespace {

// Adds delta to the count of runs first..last: runs start at `first` and at
// `last + 1`, the runs between change, and neighbours left with equal counts
// become one.
void Cover(std::map<int, int> &runs, int first, int last, int delta)
{
    auto startRun = [&runs](int at) {
        const auto next = runs.upper_bound(at);
        const int count = next == runs.begin() ? 0 : std::prev(next)->second;
        return runs.emplace(at, count).first;
    };
    auto it = startRun(first);
    const auto end = startRun(last + 1);
    for (; it != end; ++it)
        it->second += delta;
    for (const int at : {first, last + 1}) {
        const auto run = runs.find(at);
        const int before = run == runs.begin() ? 0 : std::prev(run)->second;
        if (run->second == before)
            runs.erase(run);
    }
}

bool Covered(const std::map<int, int> &runs, int first, int last)
{
    auto it = runs.upper_bound(first);
    if (it != runs.begin())
        --it;
    for (; it != runs.end() && it->first <= last; ++it)
        if (it->second > 0)
            return true;
    return false;
}

} // namespace

void TWorksheet::CoverMerge(const TCellRange &range, int delta)
{
    Cover(m_mergeRows, range.row1, range.row2, delta);
    Cover(m_mergeColumns, range.col1, range.col2, delta);
}

std::vector<TCellRange> TWorksheet::MergesWithinRows(int first, int last) const
{
    std::vector<TCellRange> merges;
    if (!RowsHaveMerges(first, last))
        return merges;
    for (const uint32_t place : m_mergeIndex.Touching(m_merges, first, last)) {
        const TCellRange &merge = m_merges[place];
        if (merge.row1 >= first && merge.row2 <= last)
            merges.push_back(merge);
    }
    return merges;
}

bool TWorksheet::RowsHaveMerges(int first, int last) const
{
    return Covered(m_mergeRows, first, last);
}

bool TWorksheet::ColumnsHaveMerges(int first, int last) const
{
    return Covered(m_mergeColumns, first, last);
}

void TWorksheet::InsertColumns(int col, int count)
{
    CheckCell(1, col, "InsertColumns");
    if (count <= 0)
        return;
    // A packed row takes the same new cells in its shape; its values stay.
    const auto insertLooks = [col, count](std::vector<uint32_t> &looks, std::vector<uint32_t> &offsets) {
        if (col < 2 ? looks.empty() : int(looks.size()) < col - 1)
            return;
        const uint32_t blank = col > 1 ? looks[size_t(col - 2)] & 0xFFFFFFu : 0;
        if (int(looks.size()) < col && blank == 0)
            return;
        looks.insert(looks.begin() + (col - 1), size_t(count), blank);
        offsets.insert(offsets.begin() + (col - 1), size_t(count), 0);
        looks.resize(std::min(looks.size(), size_t(XlsMaxColumns)));
        offsets.resize(looks.size());
    };
    for (TRowData &row : m_rows) {
        if (row.shape && !EditShape(row, insertLooks))
            UnpackRow(row);
        std::vector<TCellData> *open = OpenCellsIf(row);
        if (!open || (col < 2 ? open->empty() : int(open->size()) < col - 1))
            continue;
        std::vector<TCellData> &cells = *open;
        TCellData blank;
        blank.style = col > 1 ? cells[size_t(col - 2)].style : 0;
        if (int(cells.size()) >= col)
            cells.insert(cells.begin() + (col - 1), size_t(count), blank);
        else if (blank.style != 0)
            cells.insert(cells.end(), size_t(count), blank);
        if (cells.size() > size_t(XlsMaxColumns)) {
            for (size_t c = XlsMaxColumns; c < cells.size(); ++c)
                SetCellKind(cells[c], TCellKind::Empty);
            cells.resize(XlsMaxColumns);
        }
    }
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

void TWorksheet::ClearColumns(const QString &range)
{
    const TCellRange area = ParseRange(range);
    Clear({TCellRange(1, area.col1, XlsMaxRows, area.col2)});
}

double TWorksheet::ColumnWidth(const QString &range) const
{
    return ColumnWidth(ParseRange(range).col1);
}

void TWorksheet::SetColumnWidth(const QString &range, double width)
{
    const TCellRange area = ParseRange(range);
    for (int c = area.col1; c <= area.col2; ++c)
        SetColumnWidth(c, width);
}

void TWorksheet::AutoFitRows(const QString &range)
{
    const TCellRange area = ParseRange(range);
    AutoFitRows(area.row1, area.row2);
}

void TWorksheet::AutoFitColumns(const QString &range)
{
    const TCellRange area = ParseRange(range);
    AutoFitColumns(area.col1, area.col2);
}

void TWorksheet::DeleteColumns(int col, int count)
{
    CheckCell(1, col, "DeleteColumns");
    if (count <= 0)
        return;
    // A packed row drops the cells from its shape; their words stay unused.
    const auto deleteLooks = [col, count](std::vector<uint32_t> &looks, std::vector<uint32_t> &offsets) {
        if (int(looks.size()) < col)
            return;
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
    if (int(m_columns.size()) >= col) {
        const int end = std::min(int(m_columns.size()), col - 1 + count);
        m_columns.erase(m_columns.begin() + (col - 1), m_columns.begin() + end);
    }
    StructureChanged(false, col, -count);
}

void TWorksheet::InsertRows(int row, int count)
{
    CheckCell(row, 1, "InsertRows");
    if (count <= 0)
        return;
    if (row - 1 <= RowCount() && RowCount() > 0) {
        TRowData blank;
        std::vector<TCellData> blankCells;
        if (row > 1) {
            const TRowData &aboveRow = m_rows[size_t(row - 2)];
            std::vector<TCellData> scratch;
            const std::vector<TCellData> &above = RowCells(aboveRow, scratch);
            blank.height = aboveRow.height;
            blankCells.resize(above.size());
            for (size_t c = 0; c < above.size(); ++c)
                blankCells[c].style = above[c].style;
        }
        m_rows.insert(m_rows.begin() + (row - 1), size_t(count), blank);
        if (!blankCells.empty())
            for (int r = row; r < row + count && r <= XlsMaxRows; ++r)
                OpenCells(m_rows[size_t(r - 1)]) = blankCells;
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
        copied.push_back({RowCells(from, scratch), from.height, from.hidden});
    }
    const std::vector<TCellRange> merges = MergesWithinRows(srcFirst, srcLast);
    InsertRows(dstRow, count);
    const int dRows = dstRow - srcFirst;
    for (int i = 0; i < count; ++i) {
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
        AddMerge(merge, false);
    }
}

void TWorksheet::DeleteRows(int row, int count)
{
    CheckCell(row, 1, "DeleteRows");
    if (count <= 0)
        return;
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
    for (int c = range.col1; c <= range.col2; ++c) {
        for (int r = range.row1; r <= range.row2 && r <= lastRow; ++r)
            if (TCellData *cell = const_cast<TCellData *>(CellAt(r, c)))
                SetCellKind(*cell, TCellKind::Empty);
        for (int r = range.row1; r <= lastRow; ++r) {
            const TCellData *below = CellAt(r + count, c);
            if (!below && !CellAt(r, c))
                continue;
            const TCellData moved = below ? *below : TCellData();
            CellFor(r, c) = moved;
        }
    }
    StructureChanged(true, range.row1, -count, range.col1, range.col2);
}

void TWorksheet::CopyCell(const TWorksheet &src, const TCellData &from, TCellData &to, int dRows, int dCols)
{
    const bool sameBook = src.m_book == m_book;
    SetCellKind(to, from.kind);
    to.style = sameBook ? from.style : uint32_t(m_book->Styles().Intern(src.m_book->Styles().At(int(from.style))));
    switch (from.kind) {
    case TCellKind::Text:
        to.index = sameBook ? from.index : m_book->Strings().Add(src.m_book->Strings().At(from.index));
        break;
    case TCellKind::Formula: {
        const QString formula = src.m_book->Strings().At(from.index).toString();
        const QString moved = ShiftFormula(formula, dRows, dCols);
        to.index = (sameBook && moved == formula) ? from.index : m_book->Strings().Add(moved);
        break;
    }
    default:
        to.number = from.number;
        break;
    }
}

void TWorksheet::CopyRowsFrom(const TWorksheet &src, int srcFirst, int srcLast, int dstRow)
{
    src.CheckCell(srcFirst, 1, "CopyRowsFrom");
    src.CheckCell(srcLast, 1, "CopyRowsFrom");
    CheckCell(dstRow + (srcLast - srcFirst), 1, "CopyRowsFrom");
    const int dRows = dstRow - srcFirst;
    std::vector<TCellData> scratch;
    for (int r = srcFirst; r <= srcLast; ++r) {
        const TRowData *from = r <= src.RowCount() ? &src.m_rows[size_t(r - 1)] : nullptr;
        // The source row is taken first: within one sheet the target may move it.
        const std::vector<TCellData> cells = from ? src.RowCells(*from, scratch) : std::vector<TCellData>();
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
        if (cells.empty())
            ReleaseCells(record);
    }
    if (!src.RowsHaveMerges(srcFirst, srcLast))
        return;
    for (const TCellRange &merge : src.MergesWithinRows(srcFirst, srcLast))
        AddMerge(TCellRange(merge.row1 + dRows, merge.col1, merge.row2 + dRows, merge.col2), false);
}

// --- columns and rows ---

double TWorksheet::ColumnWidth(int col) const
{
    if (col < 1 || col > int(m_columns.size()))
        return m_defaultColumnWidth;
    const TColumnData &column = m_columns[size_t(col - 1)];
    if (column.hidden)
        return 0;
    return column.width < 0 ? m_defaultColumnWidth : column.width;
}

void TWorksheet::SetColumnWidth(int col, double width)
{
    CheckCell(1, col, "SetColumnWidth");
    TColumnData &column = ColumnFor(col);
    if (width <= 0) {
        column.hidden = true;
        return;
    }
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
    return data.height < 0 ? m_defaultRowHeight : double(data.height);
}

void TWorksheet::SetRowHeight(int row, double height)
{
    CheckCell(row, 1, "SetRowHeight");
    TRowData &data = RowFor(row);
    if (height <= 0) {
        data.hidden = true;
        return;
    }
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

namespace {

QStringList DisplayLines(const QString &text)
{
    return text.split(u'\n');
}

// Longest line of a text, in characters.
qsizetype LongestLine(QStringView text)
{
    qsizetype longest = 0;
    for (qsizetype from = 0;;) {
        const qsizetype end = text.indexOf(u'\n', from);
        longest = std::max(longest, (end < 0 ? text.size() : end) - from);
        if (end < 0)
            return longest;
        from = end + 1;
    }
}

double FontScale(const TCellStyle &style)
{
    return style.fontSize / 11.0 * (style.bold ? 1.1 : 1.0);
}

// Beyond this magnitude numbers are measured one distinct value at a time.
constexpr double kMagnitudeLimit = 1e15;
// General shows a whole number below this magnitude with its digits alone
// (ten significant digits), so its text, too, follows the magnitude.
constexpr double kGeneralWholeLimit = 1e10;

// The cells of one look (style and kind) in one column, as a width estimate
// needs them: a text's width is its longest line times the font's scale, so
// only the longest line counts; a number under a code whose text follows the
// magnitude (and a whole General one) is widest at the smallest or largest
// magnitude of its sign; other values (General fractions, Booleans, errors)
// are measured once each.
struct TFitLook {
    uint32_t style = 0;
    TCellKind kind = TCellKind::Empty;
    bool byMagnitude = false;
    qsizetype longest = -1;
    double low[2] = {0, 0}, high[2] = {0, 0};   // magnitudes by sign (0 positive, 1 negative)
    bool seen[2] = {false, false};
    double measured = 0;
    std::unordered_set<uint64_t> values;
};

struct TFitColumn {
    std::vector<TFitLook> looks;
    size_t last = 0;   // the look of the last cell: a column's cells mostly share one
};

} // namespace

double TWorksheet::EstimateTextWidth(const TCellData &cell) const
{
    const TCellStyle &style = m_book->Styles().At(int(cell.style));
    QString text;
    switch (cell.kind) {
    case TCellKind::Text: return double(LongestLine(m_book->Strings().At(cell.index))) * FontScale(style);
    case TCellKind::Number:
    case TCellKind::Date: text = DisplayTextEstimate(cell.number, style.numberFormat); break;
    case TCellKind::Boolean: text = cell.index ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); break;
    case TCellKind::Error: text = ErrorText(TXlsError(cell.index)); break;
    default: return 0;
    }
    return double(LongestLine(text)) * FontScale(style);
}

int TWorksheet::EstimateLineCount(const TCellData &cell, int col) const
{
    if (cell.kind != TCellKind::Text)
        return 1;
    const TCellStyle &style = m_book->Styles().At(int(cell.style));
    const QStringList lines = DisplayLines(m_book->Strings().At(cell.index).toString());
    if (!style.wrap)
        return int(lines.size());
    const double perLine = std::max(1.0, ColumnWidth(col) * 11.0 / style.fontSize);
    int count = 0;
    for (const QString &line : lines)
        count += std::max(1, int(std::ceil(double(line.size()) / perLine)));
    return count;
}

void TWorksheet::AutoFitRows(int first, int last)
{
    CheckCell(first, 1, "AutoFitRows");
    std::unordered_set<uint64_t> merged;
    for (const TCellRange &merge : m_merges)
        if (merge.row2 >= first && merge.row1 <= last)
            for (int r = merge.row1; r <= merge.row2; ++r)
                for (int c = merge.col1; c <= merge.col2; ++c)
                    merged.insert(uint64_t(r) << 32 | uint32_t(c));
    std::vector<TCellData> scratch;
    for (int r = first; r <= last && r <= RowCount(); ++r) {
        TRowData &row = m_rows[size_t(r - 1)];
        double height = m_defaultRowHeight;
        const std::vector<TCellData> &cells = RowCells(row, scratch);
        for (size_t c = 0; c < cells.size(); ++c) {
            const TCellData &cell = cells[c];
            if (cell.kind == TCellKind::Empty || merged.count(uint64_t(r) << 32 | uint32_t(c + 1)))
                continue;
            const double lineHeight = m_book->Styles().At(int(cell.style)).fontSize * 1.3;
            height = std::max(height, lineHeight * EstimateLineCount(cell, int(c + 1)));
        }
        row.height = float(std::min(409.0, std::round(height / 0.75) * 0.75));
    }
}

// One pass over the rows gathers, per column and look, what can make the
// column widest; each distinct text is measured once for the whole sheet, and
// a long report's many amounts cost a comparison each instead of a text.
void TWorksheet::AutoFitColumns(int first, int last)
{
    CheckCell(1, first, "AutoFitColumns");
    CheckCell(1, last, "AutoFitColumns");
    std::unordered_set<uint64_t> merged;
    for (const TCellRange &merge : m_merges)
        if (merge.col2 >= first && merge.col1 <= last)
            for (int r = merge.row1; r <= merge.row2; ++r)
                for (int c = merge.col1; c <= merge.col2; ++c)
                    merged.insert(uint64_t(r) << 32 | uint32_t(c));
    std::vector<TFitColumn> columns(size_t(last - first + 1));
    std::vector<qsizetype> textLines(size_t(m_book->Strings().Count()), -1);
    const auto lookOf = [this](TFitColumn &column, const TCellData &cell) -> TFitLook & {
        TFitLook *look = column.looks.empty() ? nullptr : &column.looks[column.last];
        if (look && look->style == cell.style && look->kind == cell.kind)
            return *look;
        for (size_t i = 0; i < column.looks.size(); ++i) {
            if (column.looks[i].style == cell.style && column.looks[i].kind == cell.kind) {
                column.last = i;
                return column.looks[i];
            }
        }
        column.last = column.looks.size();
        TFitLook &added = column.looks.emplace_back();
        added.style = cell.style;
        added.kind = cell.kind;
        added.byMagnitude = (cell.kind == TCellKind::Number || cell.kind == TCellKind::Date)
                            && EstimateFollowsMagnitude(m_book->Styles().At(int(cell.style)).numberFormat);
        return added;
    };
    const auto take = [&](TFitColumn &column, const TCellData &cell) {
        TFitLook &look = lookOf(column, cell);
        if (cell.kind == TCellKind::Text) {
            qsizetype &lines = textLines[cell.index];
            if (lines < 0)
                lines = LongestLine(m_book->Strings().At(cell.index));
            look.longest = std::max(look.longest, lines);
            return;
        }
        const bool number = cell.kind == TCellKind::Number || cell.kind == TCellKind::Date;
        const bool byMagnitude = look.byMagnitude ? std::fabs(cell.number) < kMagnitudeLimit
                                                  : number && std::fabs(cell.number) < kGeneralWholeLimit
                                                        && cell.number == std::trunc(cell.number);
        if (byMagnitude) {
            const int sign = std::signbit(cell.number) ? 1 : 0;
            const double magnitude = std::fabs(cell.number);
            if (!look.seen[sign]) {
                look.seen[sign] = true;
                look.low[sign] = look.high[sign] = magnitude;
            }
            look.low[sign] = std::min(look.low[sign], magnitude);
            look.high[sign] = std::max(look.high[sign], magnitude);
            return;
        }
        uint64_t value = cell.index;
        if (number)
            std::memcpy(&value, &cell.number, sizeof value);
        if (look.values.insert(value).second)
            look.measured = std::max(look.measured, EstimateTextWidth(cell));
    };
    for (int r = 1; r <= RowCount(); ++r) {
        if ((r & 4095) == 0) LongWorkBeat(); // a long sheet is long work: the windows paint
        const TRowData &row = m_rows[size_t(r - 1)];
        const int width = std::min(last, RowWidth(row));
        const bool rowMerged = !merged.empty() && RowsHaveMerges(r, r);
        for (int c = first; c <= width; ++c) {
            const TCellData cell = row.shape ? PackedCell(row, c) : OpenCells(row)[size_t(c - 1)];
            if (cell.kind == TCellKind::Empty || cell.kind == TCellKind::Formula
                || (rowMerged && merged.count(uint64_t(r) << 32 | uint32_t(c))))
                continue;
            take(columns[size_t(c - first)], cell);
        }
    }
    for (int c = first; c <= last; ++c) {
        double width = 0;
        for (const TFitLook &look : columns[size_t(c - first)].looks) {
            width = std::max(width, look.measured);
            if (look.longest >= 0)
                width = std::max(width, double(look.longest) * FontScale(m_book->Styles().At(int(look.style))));
            TCellData cell;
            cell.style = look.style;
            cell.kind = look.kind;
            for (const int sign : {0, 1}) {
                for (const double magnitude : {look.low[sign], look.high[sign]}) {
                    if (!look.seen[sign])
                        continue;
                    cell.number = sign ? -magnitude : magnitude;
                    width = std::max(width, EstimateTextWidth(cell));
                }
            }
        }
        if (width > 0)
            SetColumnWidth(c, std::min(255.0, std::ceil((width + 1.0) * 100) / 100));
    }
}

// --- merged areas ---

void TWorksheet::Merge(const TCellRange &range)
{
    CheckCell(range.row1, range.col1, "Merge");
    CheckCell(range.row2, range.col2, "Merge");
    AddMerge(range, true);
}

void TWorksheet::AddMerge(const TCellRange &range, bool clearCovered)
{
    if (range.row1 == range.row2 && range.col1 == range.col2)
        return;
    UnMerge(range);
    if (clearCovered) {
        const TLookChange clear = [](uint32_t &, TCellKind &kind) { kind = TCellKind::Empty; };
        ReshapeRows(range.row1, range.row1, range.col1 + 1, range.col2, clear);
        ReshapeRows(range.row1 + 1, range.row2, range.col1, range.col2, clear);
    }
    for (int r = range.row1; clearCovered && r <= range.row2 && r <= RowCount(); ++r) {
        std::vector<TCellData> *cells = OpenCellsIf(m_rows[size_t(r - 1)]);
        for (int c = range.col1; cells && c <= range.col2 && c <= int(cells->size()); ++c)
            if (r != range.row1 || c != range.col1)
                SetCellKind((*cells)[size_t(c - 1)], TCellKind::Empty);
    }
    m_merges.push_back(range);
    m_mergeIndex.Add(m_merges, uint32_t(m_merges.size() - 1));
    RowFor(range.row2);
    CoverMerge(range, 1);
}

void TWorksheet::Merge(const QString &range)
{
    Merge(ParseRange(range));
}

void TWorksheet::UnMerge(const TCellRange &range)
{
    if (!RowsHaveMerges(range.row1, range.row2) || !ColumnsHaveMerges(range.col1, range.col2))
        return;
    std::vector<uint32_t> places = m_mergeIndex.Touching(m_merges, range.row1, range.row2);
    std::erase_if(places, [&](uint32_t place) { return !m_merges[place].Intersects(range); });
    if (places.empty())
        return;
    for (const uint32_t place : places)
        CoverMerge(m_merges[place], -1);
    // The areas left keep their order.
    size_t kept = places.front();
    for (size_t i = kept, next = 0; i < m_merges.size(); ++i) {
        if (next < places.size() && places[next] == i) {
            ++next;
            continue;
        }
        m_merges[kept++] = m_merges[i];
    }
    m_merges.resize(kept);
    m_mergeIndex.Remove(places);
}

void TWorksheet::UnMerge(const QString &range)
{
    UnMerge(ParseRange(range));
}

bool TWorksheet::MergeArea(int row, int col, TCellRange *area) const
{
    if (!RowsHaveMerges(row, row) || !ColumnsHaveMerges(col, col))
        return false;
    for (const uint32_t place : m_mergeIndex.Touching(m_merges, row, row))
        if (m_merges[place].Contains(row, col)) {
            if (area)
                *area = m_merges[place];
            return true;
        }
    return false;
}
