/*
 * Field type tests, field definition lookup, value access and conversion for fields, and aggregate
 * fields. A field's value lives in the data set's private state: AsVariant and SetAsVariant go
 * through readValue and writeValue. The typed getters convert the QVariant with FieldText helpers
 * and throw EConvertError on text they cannot parse. ConvertValue maps an incoming value to the
 * form of the field's store kind. Creating or freeing a field keeps the data set's field lists and
 * name maps in step: a data, calculated or lookup field registers under its folded name, and other
 * changes call fieldNamesChanged.
 */
#include "data/Field.h"

#include "data/DataSet.h"
#include "data/DataSetPrivate.h"
#include "data/FieldText.h"
#include "rtl/DateTime.h"

#include <cmath>
#include <memory>

// ---------------------------------------------------------------------------
// field types

bool IsStringFieldType(TFieldType type)
{
    // Memo types count as strings here, though ConvertValue truncates only ftString, ftFixedChar
    // and ftWideString.
    return type == ftString || type == ftFixedChar || type == ftWideString || type == ftMemo || type == ftWideMemo;
}

bool IsIntegerFieldType(TFieldType type)
{
    // ftAutoInc counts as an integer, so grids right-align it like the other integer types.
    return type == ftSmallint || type == ftInteger || type == ftLargeint || type == ftWord || type == ftAutoInc;
}

bool IsFloatFieldType(TFieldType type)
{
    return type == ftFloat || type == ftCurrency || type == ftBCD || type == ftFMTBcd;
}

// ---------------------------------------------------------------------------
// TFieldDefs

TFieldDef &TFieldDefs::Add(const QString &name, TFieldType type, int size, bool required)
{
    // IndexOf trims the new name and compares it case-insensitively, so "Name" after " NAME "
    // throws.
    if (IndexOf(name) >= 0)
        throw EDatabaseError(QStringLiteral("TFieldDefs.Add: Duplicate name '%1'").arg(name));
    m_items.append(TFieldDef(name, type, size, required));
    return m_items.last();
}

int TFieldDefs::IndexOf(const QString &name) const
{
    // Only the name asked for is trimmed; stored names are compared as they are, in a linear scan.
    const QString trimmed = name.trimmed();
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].Name().compare(trimmed, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const TFieldDef *TFieldDefs::Find(const QString &name) const
{
    const int index = IndexOf(name);
    // The pointer points into the list; null when no definition matches.
    return index < 0 ? nullptr : &m_items[index];
}

// ---------------------------------------------------------------------------
// TField

TField::TField(TDataSet *dataSet, const QString &fieldName, TFieldType type, int size, TFieldKind kind)
    : QObject(dataSet), m_dataSet(dataSet), m_fieldName(fieldName), m_dataType(type), m_size(size), m_kind(kind)
{
    QEL_ASSERT(dataSet, QStringLiteral("TField.Create: DataSet = nil"));
    setObjectName(fieldName);
    TDataSetPrivate *d = dataSet->d.get();
    // An open data set takes new fields only while creatingFields is set; any other construction
    // raises through DatabaseError.
    if (dataSet->Active() && !d->creatingFields)
        dataSet->DatabaseError("AddField", QStringLiteral("Cannot add field '%1' to an open dataset").arg(fieldName));
    // The name is folded once: a query opened once per object of a report makes
    // its fields again every time.
    const QString trimmed = fieldName.trimmed();
    const QString folded = TDataSetPrivate::foldedName(trimmed);
    // The duplicate test uses the trimmed, folded name, so " id" clashes with an existing "ID".
    if (d->findFolded(folded))
        dataSet->DatabaseError("AddField", QStringLiteral("Duplicate field name '%1'").arg(fieldName));
    // An aggregate field registers itself once it is one (TAggregateField).
    if (kind != fkAggregate) {
        d->fields.append(this);
        // "Id" has the same length trimmed, so the folded text is reused. " Id " is folded again
        // untrimmed, and the map keys it with its spaces.
        d->fieldAdded(this, trimmed.size() == fieldName.size() ? folded : TDataSetPrivate::foldedName(fieldName));
    } else {
        // An aggregate field stays out of fields; TAggregateField's constructor adds it to
        // aggFields, so only the name maps are dropped here.
        d->fieldNamesChanged();
    }
}

TField::~TField()
{
    if (!m_dataSet)
        return;
    TDataSetPrivate *d = m_dataSet->d.get();
    if (!d)
        return;
    // A closed data set may hold the field among its spare fields, so it leaves both lists. The
    // name maps are cleared and the generation raised, so cached spellings stop resolving to it.
    d->fields.removeOne(this);
    d->spareFields.removeOne(this);
    d->fieldNamesChanged();
}

bool TField::AsMade() const
{
    // True only while the field still has every default: kind fkData, not persistent, no label,
    // width, format, tag, lookup or key settings, visible, writable, no handlers, object name
    // equal to the field name, and no dynamic properties.
    return !m_persistent && m_kind == fkData && m_displayLabel.isEmpty() && m_displayWidth == -1
           && m_displayFormat.isEmpty() && m_visible && !m_readOnly && m_tag == 0 && m_lookupDataSet.isNull()
           && m_lookupKeyFields.isEmpty() && m_lookupResultField.isEmpty() && m_keyFields.isEmpty()
           && !OnChange.Assigned() && !OnValidate.Assigned() && objectName() == m_fieldName
           && dynamicPropertyNames().isEmpty();
}

int TField::Index() const
{
    // An aggregate field is not in fields, so it gets -1.
    return int(m_dataSet->d->fields.indexOf(const_cast<TField *>(this)));
}

void TField::SetIndex(int index)
{
    QList<TField *> &fields = m_dataSet->d->fields;
    const qsizetype from = fields.indexOf(this);
    if (from < 0)
        return;
    // Out-of-range targets are clamped: 9 with five fields becomes 4, and -3 becomes 0. An empty
    // list cannot reach here, since from would be -1.
    index = std::clamp(index, 0, int(fields.size()) - 1);
    if (from == index)
        return;
    fields.move(from, index);
    // Unlike the other setters, this notifies even while the data set is closed.
    m_dataSet->DataEvent(deLayoutChange);
}

void TField::SetDisplayLabel(const QString &label)
{
    m_displayLabel = label;
    if (m_dataSet->Active())
        m_dataSet->DataEvent(deLayoutChange);
}

int TField::DisplayWidth() const
{
    // An explicit width wins. Otherwise the type decides: an ftString of size 40 gives 40, and one
    // of size 0 gives 20.
    if (m_displayWidth >= 0)
        return m_displayWidth;
    switch (m_dataType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
        return m_size > 0 ? m_size : 20;
    case ftSmallint:
        return 6;
    case ftInteger:
    case ftAutoInc:
        return 11;
    case ftWord:
        return 5;
    case ftLargeint:
        return 15;
    case ftBoolean:
        return 5;
    case ftDate:
    case ftTime:
        return 10;
    case ftDateTime:
    case ftTimeStamp:
        return 18;
    default:
        return 10;
    }
}

void TField::SetDisplayWidth(int width)
{
    m_displayWidth = width;
    if (m_dataSet->Active())
        m_dataSet->DataEvent(deLayoutChange);
}

void TField::SetDisplayFormat(const QString &format)
{
    m_displayFormat = format;
    if (m_dataSet->Active())
        m_dataSet->DataEvent(deLayoutChange);
}

void TField::SetVisible(bool visible)
{
    // An unchanged value sends no layout change, so grids do not rebuild.
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (m_dataSet->Active())
        m_dataSet->DataEvent(deLayoutChange);
}

QVariant TField::AsVariant() const
{
    return m_dataSet->d->readValue(this);
}

void TField::SetAsVariant(const QVariant &value)
{
    m_dataSet->d->writeValue(this, value);
}

QString TField::AsString() const
{
    // Null gives an empty string. Doubles, dates and times go through FieldText, and booleans
    // become "True" or "False".
    const QVariant value = AsVariant();
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Double:
        return FieldText::FloatToText(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return FieldText::DateToText(value.toDate());
    case QMetaType::QTime:
        return FieldText::TimeToText(value.toTime());
    case QMetaType::QDateTime:
        // An ftDate field holding a QDateTime shows only its date.
        if (m_dataType == ftDate)
            return FieldText::DateToText(value.toDate());
        return FieldText::DateTimeToText(value.toDateTime());
    default:
        return value.toString();
    }
}

void TField::SetAsString(const QString &value)
{
    SetAsVariant(value);
}

int TField::AsInteger() const
{
    // Text and doubles are parsed and rounded the same way as in AsLargeInt before narrowing to
    // int.
    return int(AsLargeInt());
}

void TField::SetAsInteger(int value)
{
    SetAsVariant(value);
}

qint64 TField::AsLargeInt() const
{
    const QVariant value = AsVariant();
    if (value.isNull())
        return 0;
    if (value.typeId() == QMetaType::QString) {
        qint64 number = 0;
        if (!FieldText::TextToInt64(value.toString(), number))
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value.toString()));
        return number;
    }
    if (value.typeId() == QMetaType::Double) {
        const double number = value.toDouble();
        // Infinities, NaN and magnitudes from 9.2e18 up throw, keeping the conversion inside
        // qint64. nearbyint in the default mode rounds half to even: 2.5 gives 2, 3.5 gives 4.
        if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
            throw EConvertError(QStringLiteral("Field '%1': value %2 is out of range").arg(m_fieldName).arg(number));
        return qint64(std::nearbyint(number));
    }
    return value.toLongLong();
}

double TField::AsFloat() const
{
    const QVariant value = AsVariant();
    if (value.isNull())
        return 0.0;
    switch (value.typeId()) {
    case QMetaType::QString: {
        double number = 0;
        if (!FieldText::TextToFloat(value.toString(), number))
            throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(value.toString()));
        return number;
    }
    // Dates become day numbers through FieldText. A time becomes a fraction of a day: 06:00 is
    // 21600000 / 86400000 = 0.25.
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return FieldText::DateTimeToNumber(value.toDateTime());
    case QMetaType::QTime:
        return value.toTime().msecsSinceStartOfDay() / 86400000.0;
    default:
        return value.toDouble();
    }
}

void TField::SetAsFloat(double value)
{
    SetAsVariant(value);
}

QDateTime TField::AsDateTime() const
{
    const QVariant value = AsVariant();
    if (value.isNull())
        return QDateTime();
    switch (value.typeId()) {
    case QMetaType::QDate:
        // A date becomes local midnight. A time alone goes on 1899-12-30, the same date
        // ConvertValue and FormatDisplayText use for times.
        return LocalDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return LocalDateTime(QDate(1899, 12, 30), value.toTime());
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QString: {
        QDateTime result;
        if (!FieldText::TextToDateTime(value.toString(), result))
            throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(value.toString()));
        return result;
    }
    default:
        // Numbers and other types are read as day numbers through DateTimeFromNumber.
        return FieldText::DateTimeFromNumber(value.toDouble());
    }
}

void TField::SetAsDateTime(const QDateTime &value)
{
    // An invalid QDateTime is stored as null.
    SetAsVariant(value.isValid() ? QVariant(value) : QVariant());
}

bool TField::AsBoolean() const
{
    const QVariant value = AsVariant();
    if (value.isNull())
        return false;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        // "true" in any case or "1" is true; "false", "0" or blank is false; any other text, such
        // as "yes", throws.
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
            return true;
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0")
            || text.isEmpty())
            return false;
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
    }
    return value.toBool();
}

void TField::SetAsBoolean(bool value)
{
    SetAsVariant(value);
}

bool TField::IsNull() const
{
    // A field that computes its own value answers through it.
    if (m_kind == fkAggregate)
        return AsVariant().isNull();
    return m_dataSet->d->isNullValue(this);
}

QVariant TField::OldValue() const
{
    TDataSetPrivate *d = m_dataSet->d.get();
    // In dsEdit, a field with a store column answers from oldBuffer, indexed by that column. An
    // inserted record has no old value, so it gives null. Other states, or a field without a
    // column, give the current value.
    if (d->state == dsEdit && m_column >= 0 && std::size_t(m_column) < d->oldBuffer.size())
        return d->oldBuffer[std::size_t(m_column)];
    if (d->state == dsInsert)
        return QVariant();
    return AsVariant();
}

bool TField::CanModify() const
{
    // Only data fields of an open data set are writable; calculated, lookup and aggregate fields
    // never are.
    return !m_readOnly && m_kind == fkData && m_dataSet->Active();
}

QString TField::FormatDisplayText(const QVariant &value) const
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        // A display format turns every number, integers included, into a double for FormatFloat.
        // Without one, currency fields get the currency text, and integers use plain toString.
        if (!m_displayFormat.isEmpty())
            return FieldText::FormatFloat(m_displayFormat, value.toDouble());
        if (m_dataType == ftCurrency)
            return FieldText::CurrencyToText(value.toDouble());
        if (value.typeId() == QMetaType::Double)
            return FieldText::FloatToText(value.toDouble());
        return value.toString();
    case QMetaType::Bool:
        if (!m_displayFormat.isEmpty()) {
            // The format "Yes;No" shows "Yes" for true (section 0) and "No" for false (section 1).
            // A format with no ';' gives an empty text for false.
            const QString part = m_displayFormat.section(QLatin1Char(';'), value.toBool() ? 0 : 1, value.toBool() ? 0 : 1);
            return part;
        }
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        if (!m_displayFormat.isEmpty())
            return FieldText::FormatDateTime(m_displayFormat, QDateTime(value.toDate(), QTime(0, 0)));
        return FieldText::DateToText(value.toDate());
    case QMetaType::QTime:
        if (!m_displayFormat.isEmpty())
            return FieldText::FormatDateTime(m_displayFormat, QDateTime(QDate(1899, 12, 30), value.toTime()));
        return FieldText::TimeToText(value.toTime());
    case QMetaType::QDateTime:
        if (!m_displayFormat.isEmpty())
            return FieldText::FormatDateTime(m_displayFormat, value.toDateTime());
        return FieldText::DateTimeToText(value.toDateTime());
    default:
        return value.toString();
    }
}

QVariant TField::ConvertValue(const QVariant &value) const
{
    // Null and invalid values both become a null QVariant, with no conversion.
    if (value.isNull() || !value.isValid())
        return QVariant();
    const int typeId = value.typeId();
    const bool isText = typeId == QMetaType::QString;
    // The field's store kind decides the target form, whatever type the value arrives as.
    const TRecordStore::Kind kind = TRecordStore::KindOf(m_dataType);
    // Values already in the field's own form pass as they are (bulk loading).
    switch (kind) {
    case TRecordStore::Kind::Int32:
        if (typeId == QMetaType::Int)
            return value;
        if (typeId == QMetaType::LongLong) {
            const qlonglong number = value.toLongLong();
            if (number >= INT32_MIN && number <= INT32_MAX)
                return QVariant(int(number));
        }
        break;
    case TRecordStore::Kind::Int64:
        if (typeId == QMetaType::LongLong)
            return value;
        break;
    case TRecordStore::Kind::Bool:
        if (typeId == QMetaType::Bool)
            return value;
        break;
    case TRecordStore::Kind::Date:
        if (typeId == QMetaType::QDate)
            return value.toDate().isValid() ? value : QVariant();
        break;
    case TRecordStore::Kind::Time:
        if (typeId == QMetaType::QTime)
            return value.toTime().isValid() ? value : QVariant();
        break;
    case TRecordStore::Kind::DateTime:
        if (typeId == QMetaType::QDateTime)
            return value.toDateTime().isNull() ? QVariant() : value;
        break;
    default:
        break;
    }
    switch (kind) {
    case TRecordStore::Kind::Text: {
        QString text;
        if (isText) {
            text = value.toString();
        } else if (typeId == QMetaType::Double) {
            text = FieldText::FloatToText(value.toDouble());
        } else if (typeId == QMetaType::QDate) {
            text = FieldText::DateToText(value.toDate());
        } else if (typeId == QMetaType::QDateTime) {
            text = FieldText::DateTimeToText(value.toDateTime());
        } else if (typeId == QMetaType::Bool) {
            text = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        } else {
            text = value.toString();
        }
        // Only sized string types are cut: size 5 turns "abcdefg" into "abcde". A size of 0 sets
        // no limit, and memos are never cut.
        const bool sized = m_dataType == ftString || m_dataType == ftFixedChar || m_dataType == ftWideString;
        if (sized && m_size > 0 && text.size() > m_size)
            text.truncate(m_size);
        return text;
    }
    case TRecordStore::Kind::Int32:
    case TRecordStore::Kind::Int64: {
        const bool wide = TRecordStore::KindOf(m_dataType) == TRecordStore::Kind::Int64;
        qint64 number = 0;
        if (isText) {
            const QString text = value.toString();
            // Blank text becomes null, not zero.
            if (text.trimmed().isEmpty())
                return QVariant();
            if (!FieldText::TextToInt64(text, number))
                throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
        } else if (typeId == QMetaType::Double || typeId == QMetaType::Float) {
            const double d = value.toDouble();
            if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
                throw EConvertError(QStringLiteral("Field '%1': value %2 is out of range").arg(m_fieldName).arg(d));
            number = qint64(std::nearbyint(d)); // half to even, as Delphi rounds
        } else {
            bool ok = false;
            number = value.toLongLong(&ok);
            // A value with no integer form (toLongLong fails) throws instead of storing 0.
            if (!ok)
                throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value.toString()));
        }
        // The Int32 range is checked after parsing: "3000000000" into an Int32 field throws.
        if (!wide && (number < INT32_MIN || number > INT32_MAX))
            throw EConvertError(QStringLiteral("Field '%1': value %2 is out of range").arg(m_fieldName).arg(number));
        return wide ? QVariant(qlonglong(number)) : QVariant(int(number));
    }
    case TRecordStore::Kind::Double: {
        if (typeId == QMetaType::Double)
            return value;
        if (isText) {
            const QString text = value.toString();
            if (text.trimmed().isEmpty())
                return QVariant();
            double number = 0;
            if (!FieldText::TextToFloat(text, number))
                throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
            return number;
        }
        // Dates stored in a Double field become day numbers through FieldText.
        if (typeId == QMetaType::QDate || typeId == QMetaType::QDateTime)
            return FieldText::DateTimeToNumber(value.toDateTime());
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(value.toString()));
        return number;
    }
    case TRecordStore::Kind::Bool: {
        // Text parses as in AsBoolean, except that blank text gives null here rather than false.
        if (isText) {
            const QString text = value.toString().trimmed();
            if (text.isEmpty())
                return QVariant();
            if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
                return true;
            if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
                return false;
            throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
        }
        // Non-text values, numbers for instance, go through QVariant's toBool.
        return value.toBool();
    }
    case TRecordStore::Kind::Date:
    case TRecordStore::Kind::Time:
    case TRecordStore::Kind::DateTime: {
        QDateTime dateTime;
        if (typeId == QMetaType::QDateTime) {
            dateTime = value.toDateTime();
        } else if (typeId == QMetaType::QDate) {
            dateTime = QDateTime(value.toDate(), QTime(0, 0));
        } else if (typeId == QMetaType::QTime) {
            dateTime = QDateTime(QDate(1899, 12, 30), value.toTime());
        } else if (isText) {
            const QString text = value.toString();
            if (text.trimmed().isEmpty())
                return QVariant();
            QTime time;
            // A time field first tries a time-only parse, so "12:30" works. Other text, or text
            // that parse rejects, must be a full date or date-time.
            if (m_dataType == ftTime && FieldText::TextToTime(text, time))
                dateTime = QDateTime(QDate(1899, 12, 30), time);
            else if (!FieldText::TextToDateTime(text, dateTime))
                throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
        } else {
            bool ok = false;
            const double days = value.toDouble(&ok);
            if (!ok)
                throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(value.toString()));
            // Numbers are read as day counts.
            dateTime = FieldText::DateTimeFromNumber(days);
        }
        if (!dateTime.isValid())
            return QVariant();
        // The result is cut to the field type: a date for ftDate, a time for ftTime, and the whole
        // QDateTime otherwise.
        if (m_dataType == ftDate)
            return dateTime.date();
        if (m_dataType == ftTime)
            return dateTime.time();
        return dateTime;
    }
    case TRecordStore::Kind::Bytes:
        // Text is stored as its UTF-8 bytes; other values through toByteArray.
        return isText ? QVariant(value.toString().toUtf8()) : QVariant(value.toByteArray());
    case TRecordStore::Kind::Variant:
        // Variant-kind fields keep any value unconverted.
        return value;
    }
    return value;
}

// ---------------------------------------------------------------------------
// TAggregateField

TAggregateField::TAggregateField(TDataSet *dataSet, const QString &fieldName, const QString &expression,
                                 int groupingLevel, const QString &indexName)
    : TField(dataSet, fieldName, ftFloat, 0, fkAggregate)
{
    // The field owns m_aggregate and frees it in its destructor.
    auto aggregate = std::make_unique<TAggregate>(dataSet, fieldName, expression, groupingLevel, indexName);
    m_aggregate = aggregate.release();
    // The base constructor left the field out of fields, so it registers in aggFields here and
    // drops the name maps again.
    dataSet->d->aggFields.append(this);
    dataSet->d->fieldNamesChanged();
}

TAggregateField::~TAggregateField()
{
    // Without a data set or its private state, there is nothing to unregister from; the aggregate
    // is freed either way.
    if (TDataSet *dataSet = DataSet(); dataSet && dataSet->d) {
        dataSet->d->aggFields.removeOne(this);
        dataSet->d->fieldNamesChanged();
    }
    delete m_aggregate;
}

QString TAggregateField::Expression() const
{
    // The expression, grouping level, index name and active flag live in the TAggregate; the field
    // only forwards them.
    return m_aggregate->Expression();
}

void TAggregateField::SetExpression(const QString &expression)
{
    m_aggregate->SetExpression(expression);
}

int TAggregateField::GroupingLevel() const
{
    return m_aggregate->GroupingLevel();
}

void TAggregateField::SetGroupingLevel(int level)
{
    m_aggregate->SetGroupingLevel(level);
}

QString TAggregateField::IndexName() const
{
    return m_aggregate->IndexName();
}

void TAggregateField::SetIndexName(const QString &name)
{
    m_aggregate->SetIndexName(name);
}

bool TAggregateField::Active() const
{
    return m_aggregate->Active();
}

void TAggregateField::SetActive(bool active)
{
    m_aggregate->SetActive(active);
}

QVariant TAggregateField::AsVariant() const
{
    // Like TField::AsVariant, this reads through readValue; TField::IsNull relies on this read for
    // aggregates.
    return DataSet()->d->readValue(this);
}
