/*
 * Collects the cards of one report run into the window's objects table and, at the end, sends them
 * to the server as one array. TCardRunObjects takes the table's field names once and builds a
 * column plan per source, saying where each table column takes its value. For every card it fills
 * a reused row buffer, which goes either into a bulk append or straight to the table, and it keeps
 * the card number and group aside. Finish ends the table batch and sends the list; a run destroyed
 * before Finish still ends the batch in its destructor.
 */
#include "uCardRunObjects.h"

#include "uRunProgress.h"

#include "data/DataSet.h"
#include "data/Field.h"
#include "data/FieldText.h"
#include "ora/OraObject.h"
#include "ora/OraPackage.h"
#include "ora/OraSession.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/LongWork.h"

#include <memory>

// --- TCardObjectsTable ---------------------------------------------------------------------------

TCardObjectsTable::TCardObjectsTable(QObject *owner) : TReportLinesDataSet(owner) {}

void TCardObjectsTable::AppendValues(const std::vector<QVariant> &values)
{
    // m_row is sized to the field count in the constructor, so it gives one value per field in
    // field order.
    AppendRecordValues(values.data(), int(values.size()));
}

void TCardObjectsTable::Appended()
{
    // Makes the rows appended since the last batch visible, then moves to the last row; an empty
    // table is not moved.
    FetchedMore();
    if (!IsEmpty())
        Last();
}

// --- TCardRunObjects -----------------------------------------------------------------------------

TCardRunObjects::TCardRunObjects(TCardObjectsTable *table) : m_table(table)
{
    m_table->CheckBrowseMode();
    // The field names are read once here, and Plan and m_row index columns by this order, so the
    // table's fields must stay as they are for the whole run.
    for (const TField *field : table->Fields())
        m_names << field->FieldName();
    m_row.resize(std::size_t(m_names.size()));
}

TCardRunObjects::~TCardRunObjects()
{
    // After Finish the batch has already been ended, so it is not ended a second time.
    if (m_finished)
        return;
    try {
        // A run broken off while its cards were read: the table shows what it
        // took (a bulk append broken off takes none of its rows).
        m_table->Appended();
    } catch (...) {
        // The run is ending with its own error.
    }
}

std::vector<TCardRunObjects::TColumn> TCardRunObjects::Plan(const TDataSet *source) const
{
    std::vector<TColumn> plan;
    plan.reserve(std::size_t(m_names.size()));
    for (const QString &name : m_names) {
        // RCHECK gets a mark, and ID_GROUP and Group_Name get the sub-group. Other names read the
        // source field of the same name, with EXPIRY_DATE turned into text. A name the source
        // lacks gives an empty value.
        if (name == QLatin1String("RCHECK"))
            plan.push_back({TSource::Mark, nullptr});
        else if (name == QLatin1String("ID_GROUP"))
            plan.push_back({TSource::GroupId, nullptr});
        else if (name == QLatin1String("Group_Name"))
            plan.push_back({TSource::GroupName, nullptr});
        else if (TField *field = source->FindField(name))
            plan.push_back({name == QLatin1String("EXPIRY_DATE") ? TSource::Expiry : TSource::Field, field});
        else
            plan.push_back({TSource::None, nullptr});
    }
    return plan;
}

template <typename TRead>
void TCardRunObjects::Add(const std::vector<TColumn> &plan, TField *number, double groupId, const QString &groupName,
                          const TRead &value, TReportLinesDataSet::TAppend *rows)
{
    // The plan has one entry per table field, so index i writes the same column of m_row.
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const TColumn &column = plan[i];
        switch (column.Source) {
        case TSource::Mark: m_row[i] = QStringLiteral("+"); break;
        case TSource::GroupId: m_row[i] = groupId; break;
        case TSource::GroupName: m_row[i] = groupName; break;
        case TSource::Field: m_row[i] = value(column.Field); break;
        case TSource::Expiry: m_row[i] = ExpiryText(value(column.Field)); break;
        case TSource::None: m_row[i] = QVariant(); break;
        }
    }
    // In a bulk append each value is set on the pending row and Next moves on. Otherwise the row
    // is appended alone and shows only at the next Appended.
    if (rows) {
        for (std::size_t i = 0; i < m_row.size(); ++i)
            rows->Set(int(i), m_row[i]);
        rows->Next();
    } else {
        m_table->AppendValues(m_row);
    }
    // A card without a number is sent as 0, as the number field reads it.
    m_cards.push_back({value(number).toLongLong(), groupId, groupName});
}

void TCardRunObjects::AddCurrent(TDataSet *source, double groupId, const QString &groupName)
{
    // The plan is rebuilt on every call, and the lambda reads the current record's field values.
    Add(Plan(source), source->FieldByName(QStringLiteral("NAME")), groupId, groupName,
        [](const TField *field) { return field->AsVariant(); });
}

void TCardRunObjects::AddShown(TDataSet *source)
{
    const std::vector<TColumn> plan = Plan(source);
    TField *number = source->FieldByName(QStringLiteral("NAME"));
    // The plan and number field are taken first; afterwards rows are read at fixed record numbers,
    // without moving the data set.
    source->CheckBrowseMode();
    // RecordCount sizes both the card list and the bulk append up front.
    m_cards.reserve(m_cards.size() + std::size_t(source->RecordCount()));
    TReportLinesDataSet::TAppend rows(*m_table, source->RecordCount());
    ForEachShownObjectRow(source, [&](int recNo) {
        // Rows read here carry group id -1 and an empty group name, and each field is read at
        // recNo through FieldValueAt.
        Add(
            plan, number, -1, QString(),
            [source, recNo](const TField *field) { return source->FieldValueAt(recNo, field); }, &rows);
    });
}

QVariant TCardRunObjects::ExpiryText(const QVariant &value)
{
    // A null expiry stays null in the table.
    if (value.isNull())
        return value;
    if (value.typeId() == QMetaType::QString) {
        // Many cards share an expiry date: each text is read once.
        const QString text = value.toString();
        // Only text values are cached. For example, 500 cards with the same text are parsed once,
        // and the other 499 get the stored dd.MM.yyyy result.
        const auto known = m_expiryTexts.constFind(text);
        if (known != m_expiryTexts.constEnd())
            return *known;
        QDateTime when;
        // An unreadable text raises EConvertError naming the text, and that card is not added.
        if (!FieldText::TextToDateTime(text, when))
            throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
        return *m_expiryTexts.insert(text, when.toString(QStringLiteral("dd.MM.yyyy")));
    }
    QDateTime when;
    switch (value.typeId()) {
    // A bare date is taken at local midnight, and any other non-text type is read as a number.
    case QMetaType::QDate: when = LocalDateTime(value.toDate(), QTime(0, 0)); break;
    case QMetaType::QDateTime: when = value.toDateTime(); break;
    default: when = FieldText::DateTimeFromNumber(value.toDouble()); break;
    }
    return when.toString(QStringLiteral("dd.MM.yyyy"));
}

void TCardRunObjects::Finish(TOraPackage *package, const QString &schema, const QString &dataType)
{
    // This is set before the calls below, so the destructor does not end the batch again even if
    // sending fails.
    m_finished = true;
    m_table->Appended();
    SendList(package, schema, dataType);
}

void TCardRunObjects::SendList(TOraPackage *package, const QString &schema, const QString &dataType) const
{
    // With no cards there is no server call.
    if (m_cards.empty())
        return;
    TOraSession *session = package->Session();
    const auto typeName = [&schema](const char *name) {
        // With schema S the type becomes S.TARRAYOBJECT; with an empty schema the bare name is
        // used.
        return schema.isEmpty() ? QLatin1String(name) : schema + u'.' + QLatin1String(name);
    };
    auto list = std::make_shared<TOraObject>(TOraType(session, typeName("TARRAYOBJECT")));
    TOraArray &items = list->AttrAsArray(QStringLiteral("MYARRAY"));
    // The array holds one object per card, in the order the cards were added.
    items.SetSize(int(m_cards.size()));
    for (int i = 0; i < items.Size(); ++i) {
        const TCard &card = m_cards[std::size_t(i)];
        TOraObject &item = items.ItemAsObject(i);
        item.SetAttrValue(QStringLiteral("ID"), card.Number);
        item.SetAttrValue(QStringLiteral("SUB_ID"), card.GroupId);
        item.SetAttrValue(QStringLiteral("NAME"), card.GroupName);
        item.SetAttrValue(QStringLiteral("CAPTION"), QString());
        // A long list is long work: the windows go on painting meanwhile, and a cancel ends it.
        if ((i & 4095) == 4095)
            LongWorkCheckpoint();
    }
    package->CallProcedure(QStringLiteral("ins_x$array_list"),
                           {QVariant::fromValue(std::shared_ptr<TOraObject>(list)), dataType});
}
