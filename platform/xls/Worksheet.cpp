// A sheet's cells and their values.

#include "xls/Worksheet.h"

#include "xls/Workbook.h"
#include "xls/WorksheetWhere.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>

using WorksheetErrors::Where;

namespace {

const QString DateFormat = QStringLiteral("dd.mm.yyyy");
const QString DateTimeFormat = QStringLiteral("dd.mm.yyyy h:mm");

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
    SetCellKind(cell, TCellKind::Text);
    cell.index = m_book->Strings().Add(text.size() > XlsMaxTextLength ? text.left(XlsMaxTextLength) : text);
}

void TWorksheet::StoreFormulaOrText(TCellData &cell, const QString &text)
{
    if (text.startsWith(u'=') && text.size() > 1) {
        SetCellKind(cell, TCellKind::Formula);
        cell.index = m_book->Strings().Add(text.left(XlsMaxTextLength));
        return;
    }
    StoreText(cell, text);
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

namespace {

// Whether a 64-bit integer keeps every digit as a spreadsheet number.
bool FitsSpreadsheetNumber(const QVariant &whole)
{
    constexpr quint64 kLargestWhole = 999999999999999ULL; // 15 digits
    if (whole.typeId() == QMetaType::ULongLong)
        return whole.toULongLong() <= kLargestWhole;
    const qint64 v = whole.toLongLong();
    return v >= -qint64(kLargestWhole) && v <= qint64(kLargestWhole);
}

} // namespace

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
    case QMetaType::LongLong: case QMetaType::ULongLong:
        // A spreadsheet keeps 15 significant digits: a whole number of more
        // (a card number of 16 to 19 digits) is kept whole as a text.
        if (!FitsSpreadsheetNumber(value)) {
            StoreText(cell, value.toString());
            return;
        }
        SetNumber(cell, value.toDouble());
        return;
    case QMetaType::Int: case QMetaType::UInt:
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
    StoreText(CellFor(row, col), text);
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
        StoreFormulaOrText(cell, text);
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
    StoreFormulaOrText(cell, text);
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
