/*
 * Turns template cell texts into value recipes. The parser makes one item per cell of a range.
 * Each item splits its text into literal work text with a '~' placeholder per reference, plus the
 * resolved fields and the placeholders' positions. SetText resolves every data set and field
 * against the owner once, so GetValue only reads the current field values and joins them with the
 * literal pieces. An item's separator and owner must be set before its text, and AddItem sets them
 * in that order; items belong to the parser until its Clear.
 */
#include "uEXLMyCellsParser.h"

#include "data/DataSet.h"
#include "data/Field.h"
#include "rtl/Exception.h"
#include "vcl/Component.h"
#include "xls/CellAddress.h"
#include "xls/Worksheet.h"

namespace {

bool IsFieldChar(QChar c, QChar separator)
{
    // The separator is tested first, so it ends a field name even when it is a letter, digit or
    // underscore.
    if (c == separator)
        return false;
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool IsNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString ValueText(const QVariant &value)
{
    // Doubles are written with 15 significant digits, so 0.1+0.2 becomes 0.3 instead of its full
    // binary expansion.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

QString CellText(const TWorksheet &sheet, int row, int col)
{
    const QVariant value = sheet.Value(row, col);
    if (!value.isValid() || value.isNull())
        return sheet.Formula(row, col);
    return ValueText(value);
}

} // namespace

// --- TMyCellsParserItem ---

void TMyCellsParserItem::SetText(const QString &text)
{
    // Parsing clears the item, source text included, so the source is stored only after parsing.
    PrepareWorkText(text);
    m_sourceText = text;
}

void TMyCellsParserItem::Clear()
{
    m_workText.clear();
    m_sourceText.clear();
    m_trailingSpaces = 0;
    m_leadingSpaces = 0;
    m_fields.clear();
    m_positions.clear();
}

TField *TMyCellsParserItem::ResolveField(const QString &dataSetName, const QString &fieldName) const
{
    QEL_ASSERT(m_owner, QStringLiteral("TMyCellsParserItem.PrepareWorkText: ") + dataSetName + QStringLiteral(".Owner = nil"));
    QObject *component = FindComponentIn(m_owner, dataSetName);
    QEL_ASSERT(component, QStringLiteral("TMyCellsParserItem.PrepareWorkText: \"") + m_owner->objectName() + u'.'
                              + dataSetName + QStringLiteral("\" component is not found"));
    if (!InheritsFromClassName(component, QStringLiteral("TDataSet")))
        throw Exception(QStringLiteral("Invalid class typecast: ") + dataSetName + QStringLiteral(" is no data set"));
    auto *dataSet = static_cast<TDataSet *>(component);
    TField *field = dataSet->FindField(fieldName);
    QEL_ASSERT(field, u'"' + dataSet->Name() + u'.' + fieldName + QStringLiteral("\" field is not found"));
    return field;
}

void TMyCellsParserItem::PrepareWorkText(const QString &text)
{
    Clear();
    // The appended space ends a reference that closes the text; it is chopped off again below.
    const QString data = text + u' ';
    bool leading = true;
    bool inDataSet = false;
    bool inField = false;
    bool noReference = true;
    QString dataSetName;
    QString fieldName;
    QString work;
    for (const QChar c : data) {
        if (leading) {
            leading = c == u' ';
            if (leading) {
                ++m_leadingSpaces;
                continue;
            }
        }
        // Every character up to the dot, whatever it is, belongs to the data set name.
        if (inDataSet) {
            noReference = false;
            if (c == u'.') {
                inDataSet = false;
                inField = true;
                fieldName.clear();
            } else {
                dataSetName += c;
            }
            continue;
        }
        if (inField) {
            if (IsFieldChar(c, m_separator)) {
                fieldName += c;
                continue;
            }
            // A field ends at the first character it cannot hold: it is resolved now, a '~' takes
            // its place, and the recorded position is that of the '~', counted from 1.
            m_fields.append(ResolveField(dataSetName, fieldName));
            work += u'~';
            m_positions.append(int(work.size()));
            inField = false;
            if (c == m_separator) {
                inDataSet = true;
                dataSetName.clear();
            } else {
                work += c;
            }
            continue;
        }
        if (c == m_separator) {
            inDataSet = true;
            dataSetName.clear();
        } else {
            work += c;
        }
    }
    // Text without any reference keeps an empty work text, so GetValue answers the empty value for
    // it.
    if (noReference)
        return;
    // Trace for '  Total: #Q.SUM ': two leading spaces, work 'Total: ~  ' loses the sentinel, one
    // trailing space is counted, work text 'Total: ~', position 8.
    work.chop(1);
    qsizetype end = work.size();
    while (end > 0 && work.at(end - 1) <= u' ')
        --end;
    m_trailingSpaces = int(work.size() - end);
    m_workText = work.left(end);
}

QVariant TMyCellsParserItem::GetValue() const
{
    if (m_workText.trimmed().isEmpty())
        return QVariant();
    QVariant value;
    int prev = 0;
    for (int k = 0; k < m_fields.size(); ++k) {
        const QString piece = m_workText.mid(prev, m_positions.at(k) - 1 - prev);
        const QVariant fieldValue = m_fields.at(k)->AsVariant();
        // A field's value passes through untouched only when the result so far and the literal
        // piece are both empty, which is how a lone reference keeps its type; otherwise texts are
        // joined, so '#A.X#A.Y' gives X's text and then Y's when X is not empty.
        const bool valueEmpty = !value.isValid() || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
        if (!valueEmpty || !piece.isEmpty())
            value = ValueText(value) + piece + ValueText(fieldValue);
        else
            value = fieldValue;
        prev = m_positions.at(k);
    }
    const QString rest = m_workText.mid(prev);
    if (!rest.isEmpty())
        value = ValueText(value) + rest;
    // Text results get the counted leading and trailing spaces back: with SUM = 12.5 the trace
    // above gives '  Total: 12.5 '.
    if (value.isNull() || !IsNumber(value))
        value = QString(m_leadingSpaces, u' ') + ValueText(value) + QString(m_trailingSpaces, u' ');
    return value;
}

// --- TMyCellsParser ---

TMyCellsParserItem *TMyCellsParser::AddItem(QObject *owner, const QString &text)
{
    auto item = std::make_unique<TMyCellsParserItem>();
    item->SetSeparator(m_separator);
    item->SetOwner(owner);
    item->SetText(text);
    m_items.push_back(std::move(item));
    return m_items.back().get();
}

void TMyCellsParser::ReadRange(QObject *owner, const TWorksheet &sheet, const TCellRange &range)
{
    int colA = -1;
    // -1 never equals the 0 that starts a search, so neither column is looked for.
    int colB = -1;
    ReadRangeFindColumns(owner, sheet, range, colA, colB, QString(), QString());
}

void TMyCellsParser::ReadRangeFindColumns(QObject *owner, const TWorksheet &sheet, const TCellRange &range, int &colA,
                                          int &colB, const QString &textA, const QString &textB)
{
    for (int r = range.row1; r <= range.row2; ++r) {
        for (int c = range.col1; c <= range.col2; ++c) {
            TMyCellsParserItem *item = AddItem(owner, CellText(sheet, r, c));
            item->Row = r;
            item->Column = c;
            // Once set, a column is no longer 0, so the first match in row-major order stands.
            if (colB == 0 && item->SourceText().compare(textB, Qt::CaseInsensitive) == 0)
                colB = c;
            if (colA == 0 && item->SourceText().compare(textA, Qt::CaseInsensitive) == 0)
                colA = c;
        }
    }
}
