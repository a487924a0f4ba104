// Fitting row heights and column widths to a sheet's contents.

#include "xls/Worksheet.h"

#include "rtl/LongWork.h"
#include "xls/NumberFormat.h"
#include "xls/Workbook.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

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
