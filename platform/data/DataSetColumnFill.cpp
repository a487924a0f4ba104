// Bulk loading of a data set column by column: a result fetched in columns
// goes into the store's columns without a QVariant a value. Each typed fill
// stores what TField::ConvertValue and TRecordStore::Set make of the same
// value; any other case takes that very path.

#include "data/DataSet.h"

#include "data/DataSetPrivate.h"

#include <cmath>
#include <cstdint>

namespace {

// The store column of field definition `def` whose field keeps values in
// `kind`; -1 when the definition has no field or its field keeps another kind.
int ColumnOfKind(const TDataSetPrivate &d, int def, TRecordStore::Kind kind)
{
    if (def < 0 || std::size_t(def) >= d.defColumns.size())
        return -1;
    const int column = d.defColumns[std::size_t(def)];
    if (column < 0 || d.store.ColumnKind(column) != kind
        || TRecordStore::KindOf(d.columnFields[std::size_t(column)]->DataType()) != kind)
        return -1;
    return column;
}

bool FitsInt32(qint64 value)
{
    return value >= INT32_MIN && value <= INT32_MAX;
}

} // namespace

bool TDataSet::BeginColumnFill(int count)
{
    if (d->hasCalcFields)
        return false;
    ReserveRecords(count);
    d->fillFirst = d->store.SlotCount();
    d->fillCount = std::uint32_t(std::max(count, 0));
    for (std::uint32_t i = 0; i < d->fillCount; ++i)
        TDataSetPrivate::beatEvery(d->store.AddSlot());
    return true;
}

void TDataSet::FillValue(int def, int row, const QVariant &value)
{
    if (def < 0 || std::size_t(def) >= d->defColumns.size())
        return;
    const int column = d->defColumns[std::size_t(def)];
    if (column < 0)
        return;
    d->store.Set(d->fillFirst + std::uint32_t(row), column,
                 d->columnFields[std::size_t(column)]->ConvertValue(value));
}

void TDataSet::FillInteger(int def, int row, qint64 value)
{
    const std::uint32_t slot = d->fillFirst + std::uint32_t(row);
    if (const int column = ColumnOfKind(*d, def, TRecordStore::Kind::Int64); column >= 0)
        return d->store.SetInt(slot, column, value);
    if (const int column = ColumnOfKind(*d, def, TRecordStore::Kind::Int32); column >= 0 && FitsInt32(value))
        return d->store.SetInt(slot, column, value);
    if (const int column = ColumnOfKind(*d, def, TRecordStore::Kind::Double); column >= 0)
        return d->store.SetDouble(slot, column, double(value));
    FillValue(def, row, QVariant(qlonglong(value)));
}

void TDataSet::FillFloat(int def, int row, double value)
{
    const std::uint32_t slot = d->fillFirst + std::uint32_t(row);
    if (const int column = ColumnOfKind(*d, def, TRecordStore::Kind::Double); column >= 0)
        return d->store.SetDouble(slot, column, value);
    if (std::isfinite(value) && std::fabs(value) < 9.2e18) {
        // Rounded half to even, as the field rounds a float it is given.
        const qint64 number = qint64(std::nearbyint(value));
        if (const int column = ColumnOfKind(*d, def, TRecordStore::Kind::Int64); column >= 0)
            return d->store.SetInt(slot, column, number);
        if (const int column = ColumnOfKind(*d, def, TRecordStore::Kind::Int32); column >= 0 && FitsInt32(number))
            return d->store.SetInt(slot, column, number);
    }
    FillValue(def, row, QVariant(value));
}

void TDataSet::FillText(int def, int row, QStringView text)
{
    const int column = ColumnOfKind(*d, def, TRecordStore::Kind::Text);
    if (column < 0)
        return FillValue(def, row, QVariant(text.toString()));
    const TField *field = d->columnFields[std::size_t(column)];
    const TFieldType type = field->DataType();
    const bool sized = type == ftString || type == ftFixedChar || type == ftWideString;
    if (sized && field->Size() > 0 && text.size() > field->Size())
        text = text.left(field->Size());
    d->store.SetText(d->fillFirst + std::uint32_t(row), column, text);
}

void TDataSet::FillDateTime(int def, int row, const QDateTime &value)
{
    const int column = ColumnOfKind(*d, def, TRecordStore::Kind::DateTime);
    if (column < 0)
        return FillValue(def, row, QVariant(value));
    if (value.isNull())
        return;
    d->store.SetDateTime(d->fillFirst + std::uint32_t(row), column, value);
}

void TDataSet::EndColumnFill()
{
    for (std::uint32_t i = 0; i < d->fillCount; ++i)
        d->noteAppended(d->fillFirst + i);
    d->fillCount = 0;
}
