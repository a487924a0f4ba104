/*
 * Builds the TARRAYOBJECT parameter. Prepare resolves the three type names under the schema and
 * creates the array, its wrapping object and one reusable TDBITEM work object. Each constructor
 * fills the work object once per item or query row, and Store puts it into the array and into the
 * wrapper's MYARRAY at the same index. The list constructor takes its values from the items; the
 * query constructor takes them from named fields and moves the query on to Eof.
 */
#include "uOracleBaseTypes.h"

#include "uItemID.h"

#include "data/DataSet.h"
#include "data/Field.h"
#include "ora/OraSession.h"
#include "rtl/Exception.h"
#include "rtl/Variant.h"

namespace {

// Qualifies a type with the schema: schema "ABC" and "TDBITEM" give "ABC.TDBITEM".
QString TypeName(const QString &schema, const char *name)
{
    return schema + u'.' + QLatin1String(name);
}

// A field's value as the list sends it: integers (card numbers of 19 digits)
// whole, other numbers as doubles.
QVariant FieldNumber(const TField *field)
{
    if (field->IsNull())
        return QVariant();
    // When KeyNumber reports no whole number, the value goes out as the field's double.
    bool ok = false;
    const QVariant number = KeyNumber(field->AsVariant(), &ok);
    return ok ? number : QVariant(field->AsFloat());
}

} // namespace

std::unique_ptr<TOraObject> TOracleDBItem::Prepare(const QString &schema)
{
    const TOraType itemType(m_session.data(), TypeName(schema, "TDBITEM"));
    const TOraType arrayType(m_session.data(), TypeName(schema, "TARRAY"));
    const TOraType objectType(m_session.data(), TypeName(schema, "TARRAYOBJECT"));
    m_array = std::make_shared<TOraArray>(arrayType);
    m_arrayObject = std::make_shared<TOraObject>(objectType);
    m_arrayObject->AttrAsArray(QStringLiteral("MYARRAY"));
    return std::make_unique<TOraObject>(itemType);
}

void TOracleDBItem::Store(int index, const TOraObject &work)
{
    // Both collections get the item at the same index, so Array() and the MYARRAY of ArrayObject()
    // keep the same order.
    m_array->SetItemAsObject(index, work);
    m_arrayObject->AttrAsArray(QStringLiteral("MYARRAY")).SetItemAsObject(index, work);
}

QVariant TOracleDBItem::SubIdOf(const TDBItem &item, int pos)
{
    // A negative pos or a scalar ID gives NULL. For example, ID [10, 20] with pos 1 gives 20 if
    // KeyNumber accepts it, while pos 2 is past the end and gives NULL.
    if (pos < 0 || !VarIsArray(item.ID()))
        return QVariant();
    const QVariantList ids = item.ID().toList();
    if (pos >= ids.size())
        return QVariant();
    bool ok = false;
    const QVariant number = KeyNumber(ids.at(pos), &ok);
    return ok ? number : QVariant();
}

TOracleDBItem::TOracleDBItem(TOraSession *session, int subParamPos, const TDBItemList *list, const QString &schema)
    : m_subParamPos(subParamPos), m_session(session)
{
    const std::unique_ptr<TOraObject> work = Prepare(schema);
    // A null list sends an empty array.
    const int count = list ? list->Count() : 0;
    for (int i = 0; i < count; ++i) {
        const TDBItem &item = *list->GetItem(i);
        const QVariant id = item.GetIDValue();
        work->SetAttrValue(QStringLiteral("ID"), id);
        work->SetAttrValue(QStringLiteral("NAME"), item.Name());
        work->SetAttrValue(QStringLiteral("CAPTION"), item.GetCaption());
        work->SetAttrValue(QStringLiteral("FIELD_FOR_FIND"),
                           item.FieldForFind().isEmpty() ? KeyNumberText(id) : item.FieldForFind());
        // Written for every item: an item without a usable sub-ID sends NULL,
        // never the value of the item before it.
        work->SetAttrValue(QStringLiteral("SUB_ID"), SubIdOf(item, subParamPos));
        Store(i, *work);
    }
}

TOracleDBItem::TOracleDBItem(TOraSession *session, const QString &rCheckField, const QString &captionField,
                             const QString &nameField, const QString &idField, const QString &findField,
                             const QString &subIdField, TDataSet *query, const QString &schema)
    : m_session(session)
{
    QEL_ASSERT(query, QStringLiteral("uOracleBaseTypes.TOracleDBItem.Create: pMainDataSet=nil!!!"));
    // The ID, name, caption and check fields must exist; the check field is only checked and never
    // sent.
    const auto required = [query](const QString &name) {
        TField *field = query->FindField(name);
        QEL_ASSERT(field, QStringLiteral("uOracleBaseTypes.TOracleDBItem.Create: поле ") + query->Name() + u'.' + name
                              + QStringLiteral(" =nil!!!"));
        return field;
    };
    TField *id = required(idField);
    TField *name = required(nameField);
    TField *caption = required(captionField);
    required(rCheckField);
    TField *find = query->FindField(findField);
    if (!find)
        find = id;
    TField *subId = query->FindField(subIdField);
    if (!subId)
        subId = id;
    const std::unique_ptr<TOraObject> work = Prepare(schema);
    // Reading starts at the query's current row and leaves the query at Eof; i numbers the slots
    // from 0 whatever the starting row.
    for (int i = 0; !query->Eof(); ++i) {
        work->SetAttrValue(QStringLiteral("ID"), FieldNumber(id));
        work->SetAttrValue(QStringLiteral("NAME"), name->AsString());
        work->SetAttrValue(QStringLiteral("CAPTION"), caption->AsString());
        work->SetAttrValue(QStringLiteral("FIELD_FOR_FIND"), find->AsString());
        work->SetAttrValue(QStringLiteral("SUB_ID"), FieldNumber(subId));
        Store(i, *work);
        query->Next();
    }
}

TOracleDBItem::~TOracleDBItem() = default;
