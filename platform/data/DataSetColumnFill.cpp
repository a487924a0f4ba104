// Bulk loading of a data set column by column: a result fetched in columns
// goes into the store's columns without a QVariant a value. Each typed fill
// stores what TField::ConvertValue and TRecordStore::Set make of the same
// value; any other case takes that very path. Calculated and lookup fields,
// when the caller lets the fill take them, are computed record by record once
// the columns are filled, as AppendRecordValues computes them. The other way,
// a walk over many records reads the stored values as the store keeps them.

#include "data/DataSet.h"

#include "data/DataSetPrivate.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The store column of field definition `def` whose field keeps values in
// `kind`; -1 when the definition has no field or its field keeps another kind.
int ColumnOfKind(const TDataSetPrivate &d, int def, TRecordStore::Kind kind)
{
    if (def < 0 || std::size_t(def) >= d.fillTargets.size())
        return -1;
    const TDataSetPrivate::TFillTarget &target = d.fillTargets[std::size_t(def)];
    return target.typed && target.kind == kind ? target.column : -1;
}

// Where each field definition's values go, worked out once for the fill.
void FindFillTargets(TDataSetPrivate &d)
{
    d.fillTargets.assign(d.defColumns.size(), {});
    for (std::size_t def = 0; def < d.defColumns.size(); ++def) {
        TDataSetPrivate::TFillTarget &target = d.fillTargets[def];
        target.column = d.defColumns[def];
        if (target.column < 0)
            continue;
        const TField *field = d.columnFields[std::size_t(target.column)];
        target.kind = d.store.ColumnKind(target.column);
        target.typed = TRecordStore::KindOf(field->DataType()) == target.kind;
        const TFieldType type = field->DataType();
        const bool sized = type == ftString || type == ftFixedChar || type == ftWideString;
        target.longest = sized && field->Size() > 0 ? field->Size() : std::numeric_limits<qsizetype>::max();
    }
}

bool FitsInt32(qint64 value)
{
    return value >= INT32_MIN && value <= INT32_MAX;
}

// Computes the calculated and lookup fields of a filled record from its stored
// values and stores them; the data fields stay as filled (a calculation
// cannot change them).
void CalculateStored(TDataSetPrivate &d, std::uint32_t slot, std::vector<QVariant> &record)
{
    d.loadRecord(slot, record);
    for (auto it = d.fillMoments.lower_bound({slot, 0}); it != d.fillMoments.end() && it->first.first == slot; ++it)
        record[std::size_t(it->first.second)] = it->second;
    d.calcRecord(record);
    for (std::size_t column = 0; column < d.columnFields.size(); ++column) {
        if (d.columnFields[column]->FieldKind() != fkData)
            d.store.Set(slot, int(column), record[column]);
    }
}

} // namespace

bool TDataSet::BeginColumnFill(int count, TColumnFillCalc calc)
{
    if (d->hasCalcFields && calc == TColumnFillCalc::Refuse)
        return false;
    ReserveRecords(count);
    d->fillMoments.clear();
    d->fillMoment = {};
    FindFillTargets(*d);
    d->fillCount = std::uint32_t(std::max(count, 0));
    d->fillFirst = d->store.AddSlots(d->fillCount);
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
    const qsizetype longest = d->fillTargets[std::size_t(def)].longest;
    if (text.size() > longest)
        text = text.left(longest);
    d->store.SetText(d->fillFirst + std::uint32_t(row), column, text);
}

void TDataSet::FillDateTime(int def, int row, const QDateTime &value)
{
    const std::uint32_t slot = d->fillFirst + std::uint32_t(row);
    const int column = ColumnOfKind(*d, def, TRecordStore::Kind::DateTime);
    if (column < 0) {
        const int other = def >= 0 && std::size_t(def) < d->defColumns.size() ? d->defColumns[std::size_t(def)] : -1;
        if (other < 0)
            return;
        // Converted as FillValue converts it, once for a run of the same local moment.
        TDataSetPrivate::TFillMoment &last = d->fillMoment;
        const bool local = value.timeSpec() == Qt::LocalTime;
        if (last.column != other || !local || last.moment.timeSpec() != Qt::LocalTime || last.moment != value) {
            last.column = other;
            last.moment = value;
            last.converted = d->columnFields[std::size_t(other)]->ConvertValue(QVariant(value));
        }
        d->store.Set(slot, other, last.converted);
        return;
    }
    if (value.isNull())
        return;
    d->store.SetDateTime(slot, column, value);
    if (d->hasCalcFields && value.timeSpec() != Qt::LocalTime)
        d->fillMoments[{slot, column}] = d->columnFields[std::size_t(column)]->ConvertValue(QVariant(value));
}

void TDataSet::EndColumnFill()
{
    // Each record is computed before it joins the set, after the ones before
    // it, as a record appended alone is.
    std::vector<QVariant> record;
    for (std::uint32_t i = 0; i < d->fillCount; ++i) {
        const std::uint32_t slot = d->fillFirst + i;
        if (d->hasCalcFields) {
            CalculateStored(*d, slot, record);
            TDataSetPrivate::beatEvery(slot);
        }
        d->noteAppended(slot);
    }
    d->fillCount = 0;
    d->fillMoments.clear();
}

TDataSet::TStoredValue TDataSet::StoredValue(const TField *field)
{
    using TKind = TStoredValue::TKind;
    TStoredValue value;
    value.Kind = TKind::Other;
    const int column = field->m_column;
    if (d->state != dsBrowse || column < 0 || field->FieldKind() == fkAggregate)
        return value;
    d->ensure();
    if (d->curSlot < 0 || d->store.IsNull(std::uint32_t(d->curSlot), column)) {
        value.Kind = TKind::Null;
        return value;
    }
    constexpr std::int64_t kMsPerDay = 86400000;
    const std::uint32_t slot = std::uint32_t(d->curSlot);
    switch (d->store.ColumnKind(column)) {
    case TRecordStore::Kind::Int32:
    case TRecordStore::Kind::Int64:
        value.Kind = TKind::Integer;
        value.Integer = d->store.GetInt(slot, column);
        break;
    case TRecordStore::Kind::Double:
        value.Kind = TKind::Float;
        value.Float = d->store.GetDouble(slot, column);
        break;
    case TRecordStore::Kind::Text:
        value.Kind = TKind::Text;
        value.Text = d->store.GetString(slot, column);
        break;
    case TRecordStore::Kind::Date:
        value.Kind = TKind::JulianDay;
        value.Integer = d->store.GetInt(slot, column);
        break;
    case TRecordStore::Kind::DateTime: {
        // Milliseconds from the start of Julian day 0, of the moment's own day and time.
        const std::int64_t ms = d->store.GetInt(slot, column);
        value.Kind = TKind::JulianDay;
        value.Integer = ms / kMsPerDay - (ms % kMsPerDay < 0 ? 1 : 0);
        break;
    }
    default:
        break;
    }
    return value;
}
