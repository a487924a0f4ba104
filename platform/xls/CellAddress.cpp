#include "xls/CellAddress.h"

#include "xls/XlsTypes.h"

#include <QStringList>

#include <algorithm>

TCellRange::TCellRange(int r1, int c1, int r2, int c2)
    : row1(std::min(r1, r2)), col1(std::min(c1, c2)), row2(std::max(r1, r2)), col2(std::max(c1, c2))
{
}

bool TCellRange::Intersects(const TCellRange &other) const
{
    return row1 <= other.row2 && other.row1 <= row2 && col1 <= other.col2 && other.col1 <= col2;
}

bool TCellRange::ContainsRange(const TCellRange &other) const
{
    return other.row1 >= row1 && other.row2 <= row2 && other.col1 >= col1 && other.col2 <= col2;
}

bool TCellRange::IsWholeColumns() const
{
    return row1 == 1 && row2 == XlsMaxRows;
}

bool TCellRange::IsWholeRows() const
{
    return col1 == 1 && col2 == XlsMaxColumns;
}

QString ColumnLetters(int col)
{
    if (col < 1 || col > XlsMaxColumns)
        return {};
    QString letters;
    while (col > 0) {
        const int rest = (col - 1) % 26;
        letters.prepend(QChar(u'A' + rest));
        col = (col - 1) / 26;
    }
    return letters;
}

int ColumnNumber(const QString &text)
{
    QStringView letters(text);
    if (letters.startsWith(u'$'))
        letters = letters.mid(1);
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int col = 0;
    for (QChar ch : letters) {
        const char16_t c = QChar::toUpper(ch.unicode());
        if (c < u'A' || c > u'Z')
            return 0;
        col = col * 26 + (c - u'A' + 1);
    }
    return col <= XlsMaxColumns ? col : 0;
}

QString CellName(int row, int col, bool absCol, bool absRow)
{
    QString name;
    if (absCol)
        name += u'$';
    name += ColumnLetters(col);
    if (absRow)
        name += u'$';
    name += QString::number(row);
    return name;
}

QString RangeName(const TCellRange &range)
{
    if (range.IsWholeColumns() && !range.IsWholeRows())
        return ColumnLetters(range.col1) + u':' + ColumnLetters(range.col2);
    if (range.IsWholeRows() && !range.IsWholeColumns())
        return QString::number(range.row1) + u':' + QString::number(range.row2);
    if (range.row1 == range.row2 && range.col1 == range.col2)
        return CellName(range.row1, range.col1);
    return CellName(range.row1, range.col1) + u':' + CellName(range.row2, range.col2);
}

namespace {

// One side of a range text: a cell ("$B$7"), a column ("B") or a row ("7").
struct TAddressPart {
    int row = 0;
    int col = 0;
};

bool ParsePart(QStringView text, TAddressPart *part)
{
    int i = 0;
    const int n = int(text.size());
    if (i < n && text[i] == u'$')
        ++i;
    const int lettersStart = i;
    while (i < n && text[i].isLetter() && text[i].unicode() < 128)
        ++i;
    const QStringView letters = text.mid(lettersStart, i - lettersStart);
    if (i < n && text[i] == u'$') {
        if (letters.isEmpty() && lettersStart != 0)
            return false;
        ++i;
    }
    const QStringView digits = text.mid(i);
    if (letters.isEmpty() && digits.isEmpty())
        return false;
    if (!letters.isEmpty()) {
        part->col = ColumnNumber(letters.toString());
        if (part->col == 0)
            return false;
    }
    if (!digits.isEmpty()) {
        for (QChar ch : digits)
            if (!ch.isDigit() || ch.unicode() >= 128)
                return false;
        bool ok = false;
        part->row = digits.toInt(&ok);
        if (!ok || part->row < 1 || part->row > XlsMaxRows)
            return false;
    }
    return true;
}

} // namespace

bool TryParseRange(const QString &text, TCellRange *range)
{
    const QString trimmed = text.trimmed();
    const qsizetype colon = trimmed.indexOf(u':');
    TAddressPart first;
    TAddressPart last;
    if (colon < 0) {
        if (!ParsePart(trimmed, &first) || first.row == 0 || first.col == 0)
            return false;
        *range = TCellRange::Cell(first.row, first.col);
        return true;
    }
    if (!ParsePart(QStringView(trimmed).left(colon), &first)
        || !ParsePart(QStringView(trimmed).mid(colon + 1), &last))
        return false;
    const bool firstCell = first.row && first.col;
    const bool lastCell = last.row && last.col;
    if (firstCell && lastCell) {
        *range = TCellRange(first.row, first.col, last.row, last.col);
        return true;
    }
    if (!first.row && !last.row && first.col && last.col) {
        *range = TCellRange(1, first.col, XlsMaxRows, last.col);
        return true;
    }
    if (!first.col && !last.col && first.row && last.row) {
        *range = TCellRange(first.row, 1, last.row, XlsMaxColumns);
        return true;
    }
    return false;
}

TCellRange ParseRange(const QString &text)
{
    TCellRange range;
    if (!TryParseRange(text, &range))
        throw EWorkbookError(QStringLiteral("ParseRange: \"%1\" is not a cell or range address").arg(text));
    return range;
}

TCellRef ParseCell(const QString &text)
{
    TCellRange range;
    if (!TryParseRange(text, &range) || range.row1 != range.row2 || range.col1 != range.col2
        || text.contains(u':'))
        throw EWorkbookError(QStringLiteral("ParseCell: \"%1\" is not a cell address").arg(text));
    return {range.row1, range.col1};
}

TRangeList ParseRangeList(const QString &text)
{
    TRangeList ranges;
    if (!text.isEmpty() && !text.contains(u',') && !text.contains(u';')) {
        ranges.push_back(ParseRange(text));   // one range, the common case
        return ranges;
    }
    const QStringList parts = QString(text).replace(u',', u';').split(u';', Qt::SkipEmptyParts);
    for (const QString &part : parts)
        ranges.push_back(ParseRange(part));
    if (ranges.empty())
        throw EWorkbookError(QStringLiteral("ParseRangeList: \"%1\" names no range").arg(text));
    return ranges;
}
