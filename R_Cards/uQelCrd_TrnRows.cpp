/*
 * Builds the data-set rows that the card transaction reports share. AddFieldDefs declares the
 * columns. TLineRows looks up a cursor's fields once in its constructor, and Values emits each
 * line's values in that column order: into one row for Append, or cell by cell into a bulk loader
 * for AppendAll. AppendWriteOff fills the same layout from a write-off and leaves the nine columns
 * from ID_SERVICE to TYPE_DISCOUNT empty.
 */
#include "uQelCrd_TrnRows.h"

#include "uReportLinesDataSet.h"
#include "uEXLBaseQelRepCardsOthers.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/LongWork.h"
#include "xls/Worksheet.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace QelCardsTrn {

// Declares nineteen columns, or twenty-one with the holder; the value producers below depend on
// this exact order.
void AddFieldDefs(TClientDataSet *ds, int serviceSize, bool withHolder)
{
    TFieldDefs &defs = ds->FieldDefs();
    defs.Add(QStringLiteral("CLIENT_ID"), ftFloat, 0, true);
    defs.Add(QStringLiteral("WHO"), ftInteger);
    defs.Add(QStringLiteral("CLNT_FIELD_FOR_FIND"), ftString, 4000);
    defs.Add(QStringLiteral("CLIENT_NAME"), ftString, 122);
    defs.Add(QStringLiteral("GRAPH_NUM"), ftLargeint);
    defs.Add(QStringLiteral("DATEOF"), ftDateTime, 0, true);
    defs.Add(QStringLiteral("POS_FULLNAME"), ftString, 100);
    defs.Add(QStringLiteral("ID_SERVICE"), ftString, 100);
    defs.Add(QStringLiteral("SERVICE"), ftString, serviceSize);
    for (const char *name : {"AMOUNT", "BASE_PRICE", "BEFORE_SUMPRICE", "AFTER_PRICE", "AFTER_SUMPRICE", "DISCOUNT"})
        defs.Add(QLatin1String(name), ftFloat);
    defs.Add(QStringLiteral("TYPE_DISCOUNT"), ftString, 30);
    for (const char *name : {"TERMINAL", "bonus", "Current_Bonus"})
        defs.Add(QLatin1String(name), ftFloat);
    if (!withHolder)
        return;
    defs.Add(QStringLiteral("card_holder"), ftString, 40);
    defs.Add(QStringLiteral("POS_ADDRESS"), ftString, 255);
}

namespace {

// Gives the four client columns. Without clients they are 0, 0 and two empty strings, and an empty
// name is replaced only when substituteName is set.
QVariantList ClientValues(TDataSet *c, bool clients, const char *findField, bool substituteName, const QString &where)
{
    if (!clients)
        return {0.0, 0, QString(), QString()};
    QString name = c->FieldByName(QStringLiteral("CLIENT_NAME"))->AsString();
    if (name.isEmpty() && substituteName)
        name = ResStr(rstr_ClientNameNotExists);
    return {QelCards::Required(c, QStringLiteral("CLIENT_ID"), where), c->FieldByName(QStringLiteral("WHO"))->Value(),
            c->FieldByName(QLatin1String(findField))->AsString(), name};
}

} // namespace

void AppendLine(TClientDataSet *ds, TDataSet *c, bool clients, bool withHolder, const QString &where)
{
    TLineRows(c, clients, withHolder, where).Append(ds);
}

TLineRows::TLineRows(TDataSet *cursor, bool clients, bool withHolder, const QString &where)
    : m_cursor(cursor), m_clients(clients), m_withHolder(withHolder), m_where(where)
{
    // The client fields are looked up only for a client report; otherwise they stay null, and
    // Values writes fixed placeholders instead.
    if (clients) {
        m_clientId = Field("CLIENT_ID");
        m_who = Field("WHO");
        m_find = Field("CLNT_FIELD_FOR_FIND");
        m_clientName = Field("CLIENT_NAME");
    }
    m_graphNum = Field("GRAPH_NUM");
    m_dateOf = Field("DATEOF");
    m_posName = Field("POS_FULLNAME");
    m_idService = Field("ID_SERVICE");
    for (const char *name : {"SERVICE", "AMOUNT", "BASE_PRICE", "BEFORE_SUMPRICE", "AFTER_PRICE", "AFTER_SUMPRICE", "DISCOUNT"})
        m_sums << Field(name);
    // DISCOUNT_PERCENT is not a column itself: together with TYPE_DISCOUNT it makes the discount
    // text.
    m_percent = Field("DISCOUNT_PERCENT");
    m_typeDiscount = Field("TYPE_DISCOUNT");
    for (const char *name : {"TERMINAL", "bonus", "CURRENT_BONUS"})
        m_tail << Field(name);
    if (withHolder)
        for (const char *name : {"owner", "POS_ADDRESS"})
            m_holder << Field(name);
}

TField *TLineRows::Field(const char *name) const
{
    return m_cursor->FieldByName(QLatin1String(name));
}

// Formats the percent to two decimals followed by the type text; for example, 12.5 with type X
// gives 12.50X. The text is cached by bit pattern and type, so a repeated pair is formatted once.
QString TLineRows::DiscountText() const
{
    // By the percent's bits: -0 shows its sign.
    const double percent = m_percent->AsFloat();
    const std::pair<uint64_t, QString> key(std::bit_cast<uint64_t>(percent), m_typeDiscount->AsString());
    auto known = m_discountTexts.find(key);
    if (known == m_discountTexts.end())
        known = m_discountTexts.emplace(key, Format(QStringLiteral("%.2f"), {percent}) + key.second).first;
    return known->second;
}

template <class TPut>
void TLineRows::Values(TPut &&put) const
{
    // A null value in a required field throws with m_where naming the report, so the append stops
    // instead of writing an incomplete row.
    const auto required = [this](TField *field) {
        QVariant value = field->Value();
        if (value.isNull())
            throw Exception(m_where + QStringLiteral(": the server gave no value for the required field ") + field->FieldName());
        return value;
    };
    if (m_clients) {
        QString name = m_clientName->AsString();
        if (name.isEmpty())
            name = ResStr(rstr_ClientNameNotExists);
        put(required(m_clientId));
        put(m_who->Value());
        put(m_find->AsString());
        put(name);
    } else {
        put(0.0);
        put(0);
        put(QString());
        put(QString());
    }
    put(m_graphNum->Value());
    put(required(m_dateOf));
    put(m_posName->Value());
    put(m_idService->AsString());
    for (TField *field : m_sums)
        put(field->Value());
    put(DiscountText());
    for (TField *field : m_tail)
        put(field->Value());
    for (TField *field : m_holder)
        put(field->Value());
}

void TLineRows::Append(TClientDataSet *ds) const
{
    QVariantList row;
    // Leaves room for the largest row, which has twenty-one values.
    row.reserve(24);
    Values([&row](QVariant value) { row << std::move(value); });
    ds->AppendRecord(row);
}

void TLineRows::AppendAll(TReportLinesDataSet *ds) const
{
    // Sizes the load for the lines from the current one to the end. For example, 100 lines at
    // RecNo 40 give 61; a RecNo below 1 counts as 1, which gives the full count.
    TReportLinesDataSet::TAppend lines(*ds, m_cursor->RecordCount() - std::max(m_cursor->RecNo(), 1) + 1);
    for (; !m_cursor->Eof(); m_cursor->Next()) {
        // The column index restarts at zero for each line, because Values emits the columns in
        // order.
        int def = 0;
        Values([&lines, &def](const QVariant &value) { lines.Set(def++, value); });
        lines.Next();
    }
}

void FormatQuantity(TWorksheet &sheet, int reportRow, const QVariant &marker, const QString &cost, const QString &amount)
{
    // Column K's number is worked out once, on first use.
    static const int quantity = ColumnNumber(QStringLiteral("K"));
    const bool costDigits = marker.toString() == QLatin1String("1");
    sheet.SetNumberFormat(TRangeList{TCellRange::Cell(reportRow, quantity)}, costDigits ? cost : amount);
}

void AppendWriteOff(TClientDataSet *ds, TDataSet *c, bool clients, bool withHolder, const QString &where)
{
    const auto f = [c](const char *name) { return c->FieldByName(QLatin1String(name))->Value(); };
    QVariantList row = ClientValues(c, clients, "FIELD_FOR_FIND", false, where);
    row << f("GRAPH_NUM") << QelCards::Required(c, QStringLiteral("date_of"), where) << f("pos_fullname");
    // Nine empty values cover ID_SERVICE through TYPE_DISCOUNT, which a write-off does not have.
    for (int i = 0; i < 9; ++i)
        row << QVariant();
    row << f("terminal") << f("bonus") << f("CURRENT_BONUS");
    if (withHolder)
        row << f("owner") << f("POS_ADDRESS");
    ds->AppendRecord(row);
    // The write-offs of a long period are long work: a cancel ends it here.
    if ((c->RecNo() & 1023) == 0) LongWorkCheckpoint();
}

} // namespace QelCardsTrn
