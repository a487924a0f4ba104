/*
 * Holds one parameter's typed value, and a list of parameters found by name. Each setter sets the
 * data type only while it is still Unknown (TakeType), so a declared type is never overwritten.
 * Getters convert the stored QVariant when read, using the C locale for text numbers. TOraParams
 * searches names without case and raises EDatabaseError with the owner's name when one is absent.
 */
#include "ora/OraParam.h"

#include "data/DB.h"
#include "ora/OraValues.h"

#include <QLocale>

TOraParam::TOraParam(QString name, TOraDataType type, TParamDirection direction)
    : m_name(std::move(name)), m_dataType(type), m_direction(direction)
{
}

bool TOraParam::IsNull() const
{
    // Object and cursor parameters are null by their pointer, whatever m_value holds.
    if (m_dataType == TOraDataType::Object) return !m_object;
    if (m_dataType == TOraDataType::Cursor) return !m_cursor;
    return m_value.isNull();
}

void TOraParam::Clear()
{
    // All three holders are cleared; the type, direction and object type name stay.
    m_value = QVariant();
    m_object.reset();
    m_cursor.reset();
}

void TOraParam::TakeType(TOraDataType type)
{
    if (m_dataType == TOraDataType::Unknown) m_dataType = type;
}

void TOraParam::SetValue(const QVariant &value)
{
    // A null value leaves an Unknown type unknown.
    if (value.isNull()) {
        m_value = QVariant();
        return;
    }
    // Example: an Unknown parameter given 5 becomes Integer, and given "x" or any unlisted type
    // becomes String.
    switch (value.typeId()) {
    case QMetaType::Bool: TakeType(TOraDataType::Boolean); break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: TakeType(TOraDataType::Integer); break;
    case QMetaType::Double:
    case QMetaType::Float: TakeType(TOraDataType::Float); break;
    case QMetaType::QDate: TakeType(TOraDataType::Date); break;
    case QMetaType::QDateTime: TakeType(TOraDataType::DateTime); break;
    default: TakeType(TOraDataType::String); break;
    }
    m_value = value;
}

QString TOraParam::AsString() const
{
    if (m_value.isNull()) return QString();
    switch (m_value.typeId()) {
    case QMetaType::Double: return QLocale::c().toString(m_value.toDouble(), 'g', 15);
    case QMetaType::QDateTime: return OraDateTimeToText(m_value.toDateTime());
    default: return m_value.toString();
    }
}

void TOraParam::SetAsString(const QString &value)
{
    TakeType(TOraDataType::String);
    m_value = value;
}

qlonglong TOraParam::AsInteger() const
{
    // A double is rounded; anything else goes through toLongLong, so text "12" gives 12 and
    // non-numeric text gives 0 without error.
    if (m_value.typeId() == QMetaType::Double) return qRound64(m_value.toDouble());
    return m_value.toLongLong();
}

void TOraParam::SetAsInteger(qlonglong value)
{
    TakeType(TOraDataType::Integer);
    m_value = value;
}

double TOraParam::AsFloat() const
{
    // Trimmed text parsed in C locale; text that does not parse gives 0.
    if (m_value.typeId() == QMetaType::QString) return QLocale::c().toDouble(m_value.toString().trimmed());
    return m_value.toDouble();
}

void TOraParam::SetAsFloat(double value)
{
    TakeType(TOraDataType::Float);
    m_value = value;
}

QDateTime TOraParam::AsDateTime() const
{
    // Text that does not parse gives an invalid QDateTime.
    if (m_value.typeId() == QMetaType::QString) return OraTextToDateTime(m_value.toString()).toDateTime();
    if (m_value.typeId() == QMetaType::QDate) return QDateTime(m_value.toDate(), QTime(0, 0));
    return m_value.toDateTime();
}

void TOraParam::SetAsDateTime(const QDateTime &value)
{
    TakeType(TOraDataType::DateTime);
    // An invalid date-time is stored as null.
    m_value = value.isValid() ? QVariant(value) : QVariant();
}

void TOraParam::SetAsDate(const QDate &value)
{
    TakeType(TOraDataType::Date);
    // Stored as a QDateTime at midnight, so Value gives a QDateTime and AsDate reads the day back.
    m_value = value.isValid() ? QVariant(QDateTime(value, QTime(0, 0))) : QVariant();
}

bool TOraParam::AsBoolean() const
{
    // Text is true only when it is exactly "1" after trimming, so "true" is false.
    if (m_value.typeId() == QMetaType::QString) return m_value.toString().trimmed() == u"1";
    return m_value.toDouble() != 0;
}

void TOraParam::SetAsBoolean(bool value)
{
    TakeType(TOraDataType::Boolean);
    m_value = value;
}

void TOraParam::SetAsObject(std::shared_ptr<TOraObject> value)
{
    TakeType(TOraDataType::Object);
    // The type name comes from the first non-null object only; later objects of another type keep
    // that name.
    if (value && m_objectTypeName.isEmpty()) m_objectTypeName = value->ObjectType().Name();
    m_object = std::move(value);
}

void TOraParam::SetAsCursor(TOraRowSetPtr rows)
{
    TakeType(TOraDataType::Cursor);
    m_cursor = std::move(rows);
}

// --- TOraParams ---

TOraParam *TOraParams::FindParam(const QString &name)
{
    // Names equal without case are as long as each other (case folds one
    // code unit to one): the length sorts most names out at once.
    for (TOraParam &p : m_items)
        if (p.Name().size() == name.size() && p.Name().compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

const TOraParam *TOraParams::FindParam(const QString &name) const
{
    return const_cast<TOraParams *>(this)->FindParam(name);
}

TOraParam &TOraParams::ParamByName(const QString &name)
{
    if (TOraParam *p = FindParam(name)) return *p;
    // Example: with owner Q1, the message is "Q1: Parameter 'X' not found".
    const QString who = m_owner.isEmpty() ? QString() : m_owner + QStringLiteral(": ");
    throw EDatabaseError(QStringLiteral("%1Parameter '%2' not found").arg(who, name));
}

const TOraParam &TOraParams::ParamByName(const QString &name) const
{
    return const_cast<TOraParams *>(this)->ParamByName(name);
}

TOraParam &TOraParams::Add(const QString &name, TOraDataType type, TParamDirection direction)
{
    // Duplicate names are allowed; FindParam returns the first. A later Add may invalidate the
    // returned reference.
    m_items.append(TOraParam(name, type, direction));
    return m_items.last();
}

void TOraParams::Remove(const QString &name)
{
    // Drops every parameter with that name, without case.
    m_items.removeIf([&](const TOraParam &p) { return p.Name().compare(name, Qt::CaseInsensitive) == 0; });
}
