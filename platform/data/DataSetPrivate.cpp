/*
 * Holds the working state behind a data set. Record values live in a store addressed by slot.
 * natural keeps slots in append order, order keeps them sorted by the current index keys with new
 * slots queued in pending, and view keeps the slots that pass the range and filter. Most changes
 * only set dirty flags and bump version, and bringUpToDate later re-sorts or merges, rebuilds the
 * view and reconciles the cursor. Fields get store columns from bindStore, are found by name
 * through layered caches, and are read or written according to the data set state.
 */
#include "data/DataSetPrivate.h"

#include "data/DataSource.h"
#include "rtl/LongWork.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Runs the stored callable when the object leaves scope, including during exception unwinding.
// Copying is deleted, so the callable runs exactly once.
template <typename F>
class TFinally {
public:
    explicit TFinally(F f) : m_f(std::move(f)) {}
    ~TFinally() { m_f(); }
    TFinally(const TFinally &) = delete;
    TFinally &operator=(const TFinally &) = delete;

private:
    F m_f;
};

// Splits a ';' list, trims each part and drops empty ones, so " A; ;b " gives A and b.
QStringList splitNames(const QString &names)
{
    QStringList result;
    for (const QString &part : names.split(QLatin1Char(';'))) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            result.append(name);
    }
    return result;
}

// Case-insensitive membership test over such a list, used for the per-field descending and
// case-insensitive index options.
bool containsName(const QString &names, const QString &name)
{
    const QStringList list = splitNames(names);
    return std::any_of(list.begin(), list.end(),
                       [&](const QString &n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
}

} // namespace

TDataSetPrivate::TDataSetPrivate(TDataSet *owner) : q(owner), aggregates(owner)
{
    // Reapplies the index when its definitions change, but only while open and while indexName
    // still names a definition. If that definition was removed, the current keys are left as they
    // are.
    indexDefs.SetOnChange([this] {
        if (state == dsInactive || indexName.isEmpty())
            return;
        if (indexDefs.IndexOf(indexName) < 0)
            return;
        applyIndex();
        q->DataEvent(deDataSetChange);
    });
}

void TDataSetPrivate::checkActive(const char *method) const
{
    if (state == dsInactive)
        error(method, QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// ---------------------------------------------------------------------------
// order and view

void TDataSetPrivate::bringUpToDate()
{
    // The flag is cleared by the guard even if a key comparison or a filter handler throws.
    ensuring = true;
    TFinally done([this] { ensuring = false; });
    if (!keys.empty()) {
        // A dirty order is rebuilt from natural with a stable sort, so records with equal keys
        // stay in append order. Pending slots are already in natural, so their queue is dropped.
        if (orderDirty) {
            order = natural;
            std::stable_sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) { return keyLess(a, b); });
            pending.clear();
            orderDirty = false;
            viewDirty = true;
            posStale = true;
        } else if (!pending.empty()) {
            mergePending();
        }
    }
    if (viewActive && viewDirty)
        rebuildView();
    if (!posStale)
        return;
    posStale = false;
    const std::vector<std::uint32_t> &rows = viewActive ? view : base();
    if (rows.empty()) {
        curSlot = -1;
        curPos = -1;
        return;
    }
    // A cursor slot that is still present keeps its record, and only its position is updated.
    if (curSlot >= 0) {
        // Quick answers for the usual cases: same place, or the last record.
        if (curPos >= 0 && curPos < int(rows.size()) && rows[std::size_t(curPos)] == std::uint32_t(curSlot))
            return;
        if (rows.back() == std::uint32_t(curSlot)) {
            curPos = int(rows.size()) - 1;
            return;
        }
        auto it = std::find(rows.begin(), rows.end(), std::uint32_t(curSlot));
        if (it != rows.end()) {
            curPos = int(it - rows.begin());
            return;
        }
    }
    // Otherwise the old position is clamped. Rows 5, 2, 9 with curPos 4 give curPos 2 and slot 9.
    // After resetCursor (slot -1, position 0) this selects the first row.
    curPos = std::clamp(curPos, 0, int(rows.size()) - 1);
    curSlot = rows[std::size_t(curPos)];
}

void TDataSetPrivate::mergePending()
{
    auto less = [this](std::uint32_t a, std::uint32_t b) { return keyLess(a, b); };
    // Pending slots are sorted, then merged behind the existing entries. inplace_merge is stable,
    // so among equal keys the later appended slots come last, the same result as a full stable
    // sort of natural.
    std::stable_sort(pending.begin(), pending.end(), less);
    // A dirty view is rebuilt later anyway, so new slots are merged into it only while it is
    // valid.
    if (viewActive && !viewDirty) {
        const std::size_t middle = view.size();
        for (std::uint32_t slot : pending) {
            if (passes(slot))
                view.push_back(slot);
        }
        std::inplace_merge(view.begin(), view.begin() + std::ptrdiff_t(middle), view.end(), less);
    }
    const std::size_t middle = order.size();
    order.insert(order.end(), pending.begin(), pending.end());
    std::inplace_merge(order.begin(), order.begin() + std::ptrdiff_t(middle), order.end(), less);
    pending.clear();
    posStale = true;
}

void TDataSetPrivate::rebuildView()
{
    view.clear();
    for (std::uint32_t slot : base()) {
        if (passes(slot))
            view.push_back(slot);
    }
    viewDirty = false;
    posStale = true;
}

void TDataSetPrivate::invalidateView()
{
    viewDirty = true;
    posStale = true;
    // version counts changes that can alter the shown rows, and aggregate caches compare against
    // it.
    ++version;
}

void TDataSetPrivate::invalidateOrder()
{
    orderDirty = true;
    // The view is built from the order, so reordering dirties the view too.
    viewDirty = true;
    posStale = true;
    ++version;
}

bool TDataSetPrivate::keyLess(std::uint32_t a, std::uint32_t b) const
{
    return keyCompare(a, b, keys, int(keys.size())) < 0;
}

// Compares only the first count key parts, so grouping can use a prefix of the index. A descending
// part negates its result, and the first nonzero part decides. With parts Region then Amount
// descending, equal regions and amounts 10 and 20 give a positive result, which puts 20 first.
int TDataSetPrivate::keyCompare(std::uint32_t a, std::uint32_t b, const std::vector<KeyPart> &parts, int count) const
{
    for (int i = 0; i < count; ++i) {
        const KeyPart &part = parts[std::size_t(i)];
        int c = store.Compare(a, b, part.column, part.caseInsensitive);
        if (part.descending)
            c = -c;
        if (c != 0)
            return c;
    }
    return 0;
}

bool TDataSetPrivate::inRange(std::uint32_t slot) const
{
    // An empty range rejects every record. Otherwise each range column must equal its master value
    // by QVariant equality.
    if (rangeEmpty)
        return false;
    for (std::size_t i = 0; i < rangeColumns.size(); ++i) {
        if (store.Get(slot, rangeColumns[i]) != rangeValues[i])
            return false;
    }
    return true;
}

// Checks run in this order: range, filter switch, parsed expression, then OnFilterRecord. A record
// passes when no check rejects it.
bool TDataSetPrivate::passes(std::uint32_t slot)
{
    if (rangeOn && !inRange(slot))
        return false;
    if (!filtered)
        return true;
    if (filterExpression && !filterExpression->Evaluate(store, slot, filterOptions))
        return false;
    if (!q->OnFilterRecord)
        return true;
    bool accept = true;
    const TDataSetState saved = state;
    const std::uint32_t savedSlot = workSlot;
    // During the handler the state is dsFilter and workSlot names the candidate, so field reads go
    // to that slot. The guard puts both back even if the handler throws.
    state = dsFilter;
    workSlot = slot;
    TFinally restore([&] {
        state = saved;
        workSlot = savedSlot;
    });
    q->OnFilterRecord(q, accept);
    return accept;
}

void TDataSetPrivate::updateViewActive()
{
    // The view is used whenever a range or a filter is on. Switching it off releases the view's
    // slots.
    const bool on = rangeOn || filtered;
    if (on == viewActive)
        return;
    viewActive = on;
    viewDirty = true;
    posStale = true;
    if (!on)
        view.clear();
}

void TDataSetPrivate::removeSlot(std::vector<std::uint32_t> &list, std::uint32_t slot)
{
    // Removes the first occurrence only; an absent slot leaves the list unchanged.
    auto it = std::find(list.begin(), list.end(), slot);
    if (it != list.end())
        list.erase(it);
}

void TDataSetPrivate::resetCursor()
{
    // Slot -1 with position 0 and posStale makes the next reconcile land on the first row.
    curSlot = -1;
    curPos = 0;
    posStale = true;
    const auto &rows = shown();
    bof = true;
    eof = rows.empty();
}

void TDataSetPrivate::setPos(int pos)
{
    // Expects pos to be an index into the current rows; scrollTo clamps before calling it.
    const std::vector<std::uint32_t> &rows = viewActive ? view : base();
    curPos = pos;
    curSlot = rows[std::size_t(pos)];
    posStale = false;
}

int TDataSetPrivate::find(std::uint32_t slot)
{
    const auto &rows = shown();
    auto it = std::find(rows.begin(), rows.end(), slot);
    return it == rows.end() ? -1 : int(it - rows.begin());
}

void TDataSetPrivate::scrollTo(int pos)
{
    // An empty list leaves no current record (-1, -1), and the scroll event is sent either way.
    const auto &rows = shown();
    if (rows.empty()) {
        curSlot = -1;
        curPos = -1;
    } else {
        setPos(std::clamp(pos, 0, int(rows.size()) - 1));
    }
    q->DataEvent(deDataSetScroll);
}

// ---------------------------------------------------------------------------
// fields and store

void TDataSetPrivate::createFields()
{
    creatingFields = true;
    TFinally done([this] { creatingFields = false; });
    // If the list already holds any data field, those fields are bound to the definitions by name
    // instead of new default fields being created.
    const bool persistentData = std::any_of(fields.begin(), fields.end(),
                                            [](TField *f) { return f->FieldKind() == fkData; });
    if (!persistentData) {
        if (takeSpareFields())
            return;
        deleteSpareFields();
        // Default fields get fieldNo i + 1 and are placed at the front in definition order.
        // Definitions A and B with a persistent calculated field C give A, B, C.
        int position = 0;
        for (int i = 0; i < fieldDefs.Count(); ++i) {
            const TFieldDef &def = fieldDefs[i];
            auto *field = new TField(q, def.Name(), def.DataType(), def.Size(), fkData);
            field->m_persistent = false;
            field->m_required = def.Required();
            field->m_fieldNo = i + 1;
            // Default fields come before persistent calculated ones, in definition order.
            fields.removeOne(field);
            fields.insert(position++, field);
        }
        return;
    }
    // Each data field takes the 1-based number of the definition with its name. A name missing
    // from the definitions is reported as an error.
    for (TField *field : std::as_const(fields)) {
        if (field->FieldKind() != fkData)
            continue;
        const int index = fieldDefs.IndexOf(field->FieldName());
        if (index < 0)
            error("Open", QStringLiteral("Field '%1' not found").arg(field->FieldName()));
        field->m_fieldNo = index + 1;
    }
}

// Every field loses its column. Non-persistent fields are taken out of the list. If all of them
// report AsMade, they are kept with the name maps as spares for the next open; otherwise they are
// deleted.
void TDataSetPrivate::destroyDefaultFields()
{
    QList<TField *> defaults;
    defaults.reserve(fields.size());
    bool asMade = true;
    for (TField *field : std::as_const(fields)) {
        field->m_column = -1;
        if (field->m_persistent)
            continue;
        defaults.append(field);
        asMade = asMade && field->AsMade();
    }
    // Out of the list first: each field then finds itself gone from it at once.
    fields.removeIf([](const TField *field) { return !field->m_persistent; });
    // The maps are taken before fieldNamesChanged runs and are tagged with the generation current
    // after it. takeSpareFields therefore restores them only if no name change happened in
    // between.
    TSpareNames names{std::exchange(fieldsByName, {}), std::exchange(fieldsBySpelling, {}), 0};
    fieldNamesChanged();
    deleteSpareFields();
    if (asMade) {
        spareFields = std::move(defaults);
        names.generation = spellingGeneration;
        spareNames = std::move(names);
    } else {
        qDeleteAll(defaults);
    }
    columnFields.clear();
    defColumns.clear();
}

bool TDataSetPrivate::takeSpareFields()
{
    // Spares are reused only when their count, and each name, type and size in order, match the
    // definitions. Otherwise the caller deletes them and builds new fields.
    if (spareFields.isEmpty() || spareFields.size() != fieldDefs.Count())
        return false;
    for (int i = 0; i < fieldDefs.Count(); ++i) {
        const TFieldDef &def = fieldDefs[i];
        const TField *field = spareFields.at(i);
        if (field->m_fieldName != def.Name() || field->m_dataType != def.DataType() || field->m_size != def.Size())
            return false;
    }
    // Default fields come before persistent calculated ones, in definition order.
    for (int i = 0; i < fieldDefs.Count(); ++i) {
        TField *field = spareFields.at(i);
        field->m_required = fieldDefs[i].Required();
        field->m_fieldNo = i + 1;
        fields.insert(i, field);
    }
    spareFields.clear();
    // Whether the kept maps still hold is decided before fieldNamesChanged runs, and the maps are
    // put back after it.
    const bool namesHold = spareNames.generation == spellingGeneration;
    fieldNamesChanged();
    if (namesHold) {
        fieldsByName = std::exchange(spareNames.byName, {});
        fieldsBySpelling = std::exchange(spareNames.bySpelling, {});
    }
    spareNames = {};
    return true;
}

void TDataSetPrivate::deleteSpareFields()
{
    spareNames = {};
    // The list is emptied before the deletes, so spareFields never holds a deleted field.
    const QList<TField *> spare = std::exchange(spareFields, {});
    qDeleteAll(spare);
}

void TDataSetPrivate::bindStore()
{
    columnFields.clear();
    // Compared by parts, not as texts: a query reopened for each of many
    // objects binds its fields again every time.
    std::vector<TStoreColumn> signature;
    signature.reserve(std::size_t(fields.size()));
    std::vector<TRecordStore::Kind> kinds;
    kinds.reserve(std::size_t(fields.size()));
    hasCalcFields = false;
    // Columns follow list order, so the list's field i becomes column i. The signature records
    // each field's upper-cased name, type and kind.
    for (TField *field : std::as_const(fields)) {
        field->m_column = int(columnFields.size());
        columnFields.push_back(field);
        kinds.push_back(TRecordStore::KindOf(field->DataType()));
        signature.push_back({field->FieldName().toUpper(), field->DataType(), field->FieldKind()});
        if (field->FieldKind() != fkData)
            hasCalcFields = true;
    }
    for (TAggregateField *field : std::as_const(aggFields))
        field->m_column = -1;
    // defColumns maps a definition index (fieldNo - 1) to its column. Definitions without a bound
    // data field stay -1.
    defColumns.assign(std::size_t(fieldDefs.Count()), -1);
    for (TField *field : std::as_const(fields)) {
        if (field->FieldKind() == fkData && field->m_fieldNo > 0)
            defColumns[std::size_t(field->m_fieldNo - 1)] = field->m_column;
    }
    // The store keeps its rows when the signature and column count match the last ones, so
    // reopening with the same fields needs no reset. A reset also empties natural.
    if (signature != storeSignature || store.ColumnCount() != int(kinds.size())) {
        store.Reset(kinds);
        natural.clear();
        storeSignature = std::move(signature);
    }
    // Order, pending slots and view are always dropped and marked dirty, and the cursor is
    // cleared.
    order.clear();
    pending.clear();
    view.clear();
    orderDirty = true;
    viewDirty = true;
    curSlot = -1;
    curPos = -1;
}

// ASCII names are lowercased in place, so 'CustNo' gives 'custno'. The first character at or above
// 0x80 switches to full case folding of the whole name.
QString TDataSetPrivate::foldedName(const QString &name)
{
    QString folded(name.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(folded.data());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return name.toCaseFolded();
        *out++ = u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u;
    }
    return folded;
}

TField *TDataSetPrivate::findFolded(const QString &folded) const
{
    // The folded map is built lazily when empty. Aggregate fields are inserted last, so one
    // sharing a name with another field replaces it.
    if (fieldsByName.isEmpty()) {
        for (TField *field : fields)
            fieldsByName.insert(foldedName(field->FieldName()), field);
        for (TAggregateField *field : aggFields)
            fieldsByName.insert(foldedName(field->FieldName()), field);
    }
    return fieldsByName.value(folded, nullptr);
}

// Buckets a spelling by its length, first character and last character. For 'ID' the value is 2*7
// + 'I' + 'D'*3, taken modulo kRecentSpellings. The empty name uses bucket 0.
std::size_t TDataSetPrivate::recentPlace(const QString &name)
{
    const qsizetype size = name.size();
    if (size == 0)
        return 0;
    const QChar *chars = name.constData();
    return (std::size_t(size) * 7 + chars[0].unicode() + std::size_t(chars[size - 1].unicode()) * 3) % kRecentSpellings;
}

TField *TDataSetPrivate::findRecentSpelling(const QString &name, bool &found) const
{
    const TRecentSpelling &recent = recentSpellings[recentPlace(name)];
    const qsizetype size = name.size();
    // A hit needs the same generation and an exact UTF-16 match. found can be true with a null
    // field, which caches a failed lookup.
    found = recent.generation == spellingGeneration && recent.name.size() == size
            && (size == 0 || std::memcmp(recent.name.constData(), name.constData(), std::size_t(size) * sizeof(QChar)) == 0);
    return found ? recent.field : nullptr;
}

// Looks through three layers: the one-entry-per-bucket recent cache, the exact-spelling map, then
// the folded-name map after trimming. The result, even a miss, goes into the recent cache, and a
// new spelling goes into the spelling map while that map is below 1024 entries.
TField *TDataSetPrivate::findField(const QString &name) const
{
    bool found = false;
    if (TField *field = findRecentSpelling(name, found); found)
        return field;
    TField *field = nullptr;
    if (const auto known = fieldsBySpelling.constFind(name); known != fieldsBySpelling.constEnd()) {
        field = *known;
    } else {
        field = findFolded(foldedName(name.trimmed()));
        // Spellings come from program text: a bound keeps a caller that builds
        // names at run time from growing the map without end.
        if (fieldsBySpelling.size() < 1024)
            fieldsBySpelling.insert(name, field);
    }
    recentSpellings[recentPlace(name)] = {name, field, spellingGeneration};
    return field;
}

void TDataSetPrivate::fieldAdded(TField *field, const QString &folded)
{
    // Bumping the generation voids every recent-spelling entry and the spares' maps. The spelling
    // map is cleared because a new field can change what a spelling resolves to.
    fieldsBySpelling.clear();
    ++spellingGeneration;
    if (fieldsByName.isEmpty())
        return;
    // Aggregate fields are mapped after the others and win a shared name:
    // a name already mapped has the map built again.
    if (fieldsByName.contains(folded))
        fieldsByName.clear();
    else
        fieldsByName.insert(folded, field);
}

QList<TField *> TDataSetPrivate::fieldList(const QString &names, const char *method) const
{
    QList<TField *> result;
    // Every name must resolve, and an empty list is itself an error. The result lists the fields
    // in the given order.
    for (const QString &name : splitNames(names)) {
        TField *field = findField(name);
        if (!field)
            error(method, QStringLiteral("Field '%1' not found").arg(name));
        result.append(field);
    }
    if (result.isEmpty())
        error(method, QStringLiteral("No field names given"));
    return result;
}

QVariant TDataSetPrivate::readValue(const TField *field)
{
    // Aggregates have no column. They read null while closed, filtering or calculating, and are
    // otherwise evaluated at the current position.
    if (field->FieldKind() == fkAggregate) {
        if (state == dsInactive || state == dsFilter || state == dsCalcFields)
            return QVariant();
        ensure();
        return aggregateValue(static_cast<const TAggregateField *>(field)->Aggregate(), curPos);
    }
    const int column = field->m_column;
    if (column < 0 || state == dsInactive)
        return QVariant();
    // The state picks the source: the calculation buffer, the record being filtered, the edit
    // buffer, or the stored current record after ensure().
    switch (state) {
    case dsCalcFields:
        return (*workBuffer)[std::size_t(column)];
    case dsFilter:
        return store.Get(workSlot, column);
    case dsEdit:
    case dsInsert:
        return buffer[std::size_t(column)];
    default:
        ensure();
        return curSlot < 0 ? QVariant() : store.Get(std::uint32_t(curSlot), column);
    }
}

bool TDataSetPrivate::isNullValue(const TField *field)
{
    const int column = field->m_column;
    // Only the browsing case asks the store directly; every other case goes through readValue.
    if (field->FieldKind() == fkAggregate || column < 0)
        return readValue(field).isNull();
    switch (state) {
    case dsInactive:
        return true;
    case dsCalcFields:
    case dsFilter:
    case dsEdit:
    case dsInsert:
        return readValue(field).isNull();
    default:
        ensure();
        return curSlot < 0 || store.IsNull(std::uint32_t(curSlot), column);
    }
}

void TDataSetPrivate::writeValue(TField *field, const QVariant &value)
{
    const QString name = field->FieldName();
    if (field->FieldKind() == fkAggregate || field->m_column < 0)
        error("SetFieldValue", QStringLiteral("Field '%1' cannot be modified").arg(name));
    const std::size_t column = std::size_t(field->m_column);
    // While calculating, only non-data fields can be set, and their values go into the record
    // being calculated.
    if (state == dsCalcFields) {
        if (field->FieldKind() == fkData)
            error("SetFieldValue", QStringLiteral("Field '%1' cannot be modified").arg(name));
        (*workBuffer)[column] = field->ConvertValue(value);
        return;
    }
    if (!isEditing())
        error("SetFieldValue", QStringLiteral("Dataset not in edit or insert mode"));
    if (field->ReadOnly())
        error("SetFieldValue", QStringLiteral("Field '%1' cannot be modified").arg(name));
    // The converted value is placed before OnValidate so the handler can read it. If the handler
    // throws, the previous value is put back and the exception passes on, with modified and the
    // change events left untouched.
    const QVariant converted = field->ConvertValue(value);
    const QVariant previous = buffer[column];
    buffer[column] = converted;
    if (field->OnValidate) {
        try {
            field->OnValidate(field);
        } catch (...) {
            buffer[column] = previous;
            throw;
        }
    }
    modified = true;
    field->OnChange(field);
    q->DataEvent(deFieldChange, field);
}

void TDataSetPrivate::calcRecord(std::vector<QVariant> &record)
{
    if (!hasCalcFields)
        return;
    for (TField *field : std::as_const(fields)) {
        if (field->FieldKind() == fkData)
            continue;
        // Each non-data field starts null. A lookup field is filled only when its lookup data set
        // is active.
        record[std::size_t(field->m_column)] = QVariant();
        if (field->FieldKind() != fkLookup || !field->LookupDataSet() || !field->LookupDataSet()->Active())
            continue;
        // Key values come from the record itself. One key is passed as a plain value, several as a
        // list.
        QVariantList keysOfRecord;
        for (TField *key : fieldList(field->KeyFields(), "CalcFields"))
            keysOfRecord.append(key->m_column >= 0 ? record[std::size_t(key->m_column)] : QVariant());
        const QVariant key = keysOfRecord.size() == 1 ? keysOfRecord.first() : QVariant(keysOfRecord);
        const QVariant found = field->LookupDataSet()->Lookup(field->LookupKeyFields(), key, field->LookupResultField());
        record[std::size_t(field->m_column)] = field->ConvertValue(found);
    }
    if (!q->OnCalcFields)
        return;
    // Lookups are filled before OnCalcFields runs. The handler runs in state dsCalcFields with
    // workBuffer pointing at this record, so field reads and writes go to it. The guard restores
    // both afterward, even on a throw.
    const TDataSetState saved = state;
    std::vector<QVariant> *savedBuffer = workBuffer;
    state = dsCalcFields;
    workBuffer = &record;
    TFinally restore([&] {
        state = saved;
        workBuffer = savedBuffer;
    });
    q->OnCalcFields(q);
}

TField *TDataSetPrivate::soleChangedField() const
{
    // Returns a field only when exactly one column differs from oldBuffer. A change at column 2
    // alone gives that column's field; changes at 2 and 4, or none, give null. Any aggregate
    // field, or buffers of different sizes, also give null.
    if (!aggFields.isEmpty() || buffer.size() != oldBuffer.size())
        return nullptr;
    int changed = -1;
    for (std::size_t column = 0; column < buffer.size(); ++column) {
        if (buffer[column] == oldBuffer[column])
            continue;
        if (changed >= 0)
            return nullptr;
        changed = int(column);
    }
    return changed >= 0 && std::size_t(changed) < columnFields.size() ? columnFields[std::size_t(changed)] : nullptr;
}

void TDataSetPrivate::writeRecord(std::uint32_t slot, const std::vector<QVariant> &record)
{
    for (int column = 0; column < int(record.size()); ++column)
        store.Set(slot, column, record[std::size_t(column)]);
}

void TDataSetPrivate::loadRecord(std::uint32_t slot, std::vector<QVariant> &record) const
{
    record.resize(std::size_t(store.ColumnCount()));
    for (int column = 0; column < store.ColumnCount(); ++column)
        record[std::size_t(column)] = store.Get(slot, column);
}

void TDataSetPrivate::beatEvery(std::uint32_t slot)
{
    // Filling a large data set is long work: a beat every thousand records, so
    // that a fill of records posted one by one, with their fields and events,
    // still lets the windows answer and a cancel reach the work.
    if ((slot & 1023) == 1023)
        LongWorkBeat();
}

std::uint32_t TDataSetPrivate::appendStored(const std::vector<QVariant> &record)
{
    const std::uint32_t slot = store.AddSlot();
    beatEvery(slot);
    writeRecord(slot, record);
    noteAppended(slot);
    return slot;
}

void TDataSetPrivate::noteAppended(std::uint32_t slot)
{
    // natural receives every slot. With keys and a valid order, the slot waits in pending for a
    // merge, and a dirty order will include it when it is re-sorted from natural. Without keys, a
    // valid view is extended directly.
    natural.push_back(slot);
    if (!keys.empty()) {
        if (!orderDirty)
            pending.push_back(slot);
    } else if (viewActive && !viewDirty) {
        if (passes(slot))
            view.push_back(slot);
    }
    ++version;
}

// ---------------------------------------------------------------------------
// indexes, filter, range

std::vector<TDataSetPrivate::KeyPart> TDataSetPrivate::keyParts(const QString &fieldNames, TIndexOptions options,
                                                                const QString &descFields,
                                                                const QString &caseInsFields,
                                                                const char *method) const
{
    // Index-wide flags apply to every part, while descFields and caseInsFields pick single fields.
    // 'Name;Date' with descFields 'date' sorts Date descending.
    std::vector<KeyPart> parts;
    for (const QString &name : splitNames(fieldNames)) {
        TField *field = findField(name);
        if (!field || field->m_column < 0)
            error(method, QStringLiteral("Field '%1' not found").arg(name));
        KeyPart part;
        part.column = field->m_column;
        part.descending = options.testFlag(ixDescending) || containsName(descFields, name);
        part.caseInsensitive = options.testFlag(ixCaseInsensitive) || containsName(caseInsFields, name);
        parts.push_back(part);
    }
    return parts;
}

void TDataSetPrivate::applyIndex()
{
    const TIndexDef *def = nullptr;
    // Field names take precedence over a named index. With neither, the order has no keys.
    if (!indexFieldNames.isEmpty()) {
        keys = keyParts(indexFieldNames, {}, QString(), QString(), "SetIndexFieldNames");
    } else if (!indexName.isEmpty()) {
        def = indexDefs.Find(indexName);
        if (!def)
            error("SetIndexName", QStringLiteral("Index '%1' not found").arg(indexName));
        keys = keyParts(def->Fields(), def->Options(), def->DescFields(), def->CaseInsFields(), "SetIndexName");
    } else {
        keys.clear();
    }
    invalidateOrder();
    ensure();
    // Only unique or primary named indexes are checked. After sorting, equal keys sit next to each
    // other, so comparing neighbours finds any duplicate; keys 1, 2, 2, 3 fail when the two 2s are
    // compared.
    if (!def || !(def->Options() & (ixUnique | ixPrimary)))
        return;
    for (std::size_t i = 1; i < order.size(); ++i) {
        if (keyCompare(order[i - 1], order[i], keys, int(keys.size())) == 0)
            error("SetIndexName", QStringLiteral("Key violation: index '%1' has duplicate keys").arg(def->Name()));
    }
}

void TDataSetPrivate::resolveFilter(const char *method)
{
    // The old expression is dropped first, and the new one is installed only after parsing and
    // resolving succeed. A blank filter leaves none.
    filterExpression.reset();
    if (filterText.trimmed().isEmpty())
        return;
    try {
        auto expression = TFilterExpression::Parse(filterText);
        // Unknown or unbound names resolve to column -1, and known ones report their type.
        expression->Resolve([this](const QString &name, TFieldType &type) {
            TField *field = findField(name);
            if (!field || field->m_column < 0)
                return -1;
            type = field->DataType();
            return field->m_column;
        });
        filterExpression = expression;
    } catch (const TFilterError &e) {
        error(method, e.Message() + QStringLiteral(" in filter \"%1\"").arg(filterText));
    }
}

void TDataSetPrivate::checkUnique(std::uint32_t slot)
{
    for (int i = 0; i < indexDefs.Count(); ++i) {
        const TIndexDef &def = indexDefs[i];
        if (!(def.Options() & (ixUnique | ixPrimary)))
            continue;
        const std::vector<KeyPart> parts = keyParts(def.Fields(), def.Options(), def.DescFields(),
                                                    def.CaseInsFields(), "Post");
        const int count = int(parts.size());
        bool duplicate = false;
        // For the current index while inserting, a binary search in the sorted order finds the
        // first key not below the new record. Other cases scan every stored slot except this one.
        const bool current = indexFieldNames.isEmpty() && def.Name().compare(indexName, Qt::CaseInsensitive) == 0;
        if (current && state == dsInsert) {
            ensure();
            auto it = std::lower_bound(order.begin(), order.end(), slot,
                                       [this](std::uint32_t a, std::uint32_t b) { return keyLess(a, b); });
            duplicate = it != order.end() && keyCompare(*it, slot, parts, count) == 0;
        } else {
            for (std::uint32_t other : natural) {
                if (other != slot && keyCompare(other, slot, parts, count) == 0) {
                    duplicate = true;
                    break;
                }
            }
        }
        if (duplicate)
            error("Post", QStringLiteral("Key violation: index '%1' already holds this key").arg(def.Name()));
    }
}

void TDataSetPrivate::applyRange()
{
    // The range starts cleared and is switched on only when a master data set and master field
    // names are both present.
    rangeOn = false;
    rangeEmpty = false;
    rangeColumns.clear();
    rangeValues.clear();
    TDataSet *master = masterSource ? masterSource->DataSet() : nullptr;
    const QStringList masterNames = splitNames(masterFields);
    if (!master || masterNames.isEmpty())
        return;
    rangeOn = true;
    // Detail fields are the current index fields, or the master names themselves when the index
    // has fewer fields. Master 'CustNo' with index 'CustNo;OrderDate' compares CustNo.
    QStringList detailNames = splitNames(q->CurrentIndexFields());
    if (detailNames.size() < masterNames.size())
        detailNames = masterNames;
    QList<TField *> detailFields;
    for (int i = 0; i < masterNames.size(); ++i) {
        TField *field = findField(detailNames[i]);
        if (!field || field->m_column < 0)
            error("SetMasterFields", QStringLiteral("Field '%1' not found").arg(detailNames[i]));
        detailFields.append(field);
        rangeColumns.push_back(field->m_column);
    }
    // Columns are resolved first, so a wrong field name is reported even while the master is
    // closed. A closed or empty master gives an empty range, which hides every record.
    if (!master->Active() || master->IsEmpty()) {
        rangeEmpty = true;
        return;
    }
    // A master value that cannot be converted to the detail field's type also gives an empty range
    // rather than an error.
    try {
        for (int i = 0; i < masterNames.size(); ++i)
            rangeValues.push_back(detailFields[i]->ConvertValue(master->FieldByName(masterNames[i])->AsVariant()));
    } catch (const Exception &) {
        rangeEmpty = true;
        rangeValues.clear();
    }
}

// ---------------------------------------------------------------------------
// searching

int TDataSetPrivate::locate(const QList<TField *> &keyFields, const QVariantList &values, TLocateOptions options)
{
    // Text columns keep the search text as a string so the case and partial options can apply.
    // Other columns compare converted values by equality.
    struct Key {
        int column;
        bool text;
        QVariant value;
        QString textValue;
    };
    std::vector<Key> search;
    for (int i = 0; i < keyFields.size(); ++i) {
        TField *field = keyFields[i];
        if (field->m_column < 0)
            error("Locate", QStringLiteral("Field '%1' cannot be searched").arg(field->FieldName()));
        Key key;
        key.column = field->m_column;
        const TRecordStore::Kind kind = store.ColumnKind(key.column);
        key.text = kind == TRecordStore::Kind::Text;
        if (values[i].isNull()) {
            key.value = QVariant();
        } else if (key.text) {
            key.textValue = values[i].toString();
            key.value = key.textValue;
        } else {
            // A value that does not convert to the field's type cannot match any record, so the
            // search reports -1 instead of an error.
            try {
                key.value = field->ConvertValue(values[i]);
            } catch (const Exception &) {
                return -1;
            }
        }
        search.push_back(key);
    }
    const Qt::CaseSensitivity cs = options.testFlag(loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool partial = options.testFlag(loPartialKey);
    const auto &rows = shown();
    for (std::size_t pos = 0; pos < rows.size(); ++pos) {
        const std::uint32_t slot = rows[pos];
        bool match = true;
        for (const Key &key : search) {
            // A null search value matches only null, and a non-null one never matches null.
            // loPartialKey only affects text columns, where it becomes a prefix test.
            if (key.value.isNull()) {
                match = store.IsNull(slot, key.column);
            } else if (store.IsNull(slot, key.column)) {
                match = false;
            } else if (key.text) {
                const QStringView text = store.GetText(slot, key.column);
                match = partial ? text.startsWith(key.textValue, cs) : text.compare(key.textValue, cs) == 0;
            } else {
                match = store.Get(slot, key.column) == key.value;
            }
            if (!match)
                break;
        }
        if (match)
            return int(pos);
    }
    return -1;
}

// ---------------------------------------------------------------------------
// aggregates

bool TDataSetPrivate::aggregateInUse(const TAggregate *aggregate) const
{
    // An aggregate must be active and have an expression, aggregates must be switched on, and the
    // data set must be open.
    if (!aggregate || !aggregate->m_active || aggregate->m_expression.isEmpty() || !aggregatesActive
        || state == dsInactive)
        return false;
    // A named index counts only when it is the current one by name and no field-name index
    // overrides it. Level 0 covers all shown rows, and a grouped aggregate also needs its level
    // within the key count.
    const bool sameIndex = indexFieldNames.isEmpty() && !indexName.isEmpty()
                           && aggregate->m_indexName.compare(indexName, Qt::CaseInsensitive) == 0;
    if (aggregate->m_groupingLevel == 0)
        return aggregate->m_indexName.isEmpty() || sameIndex;
    return sameIndex && aggregate->m_groupingLevel <= int(keys.size());
}

QVariant TDataSetPrivate::aggregateValue(const TAggregate *aggregate, int pos)
{
    if (!aggregateInUse(aggregate))
        return QVariant();
    const auto &rows = shown();
    const bool isCount = aggregate->m_kind == TAggregate::Kind::Count;
    // With no current record, Count gives 0 and the other kinds give null.
    if (rows.empty() || pos < 0 || pos >= int(rows.size()))
        return isCount ? QVariant(0) : QVariant();
    // A cached value holds for any position inside the group it was computed for, as long as
    // version is unchanged.
    if (aggregate->m_cacheVersion == version && aggregate->m_cacheFirst <= pos && pos <= aggregate->m_cacheLast)
        return aggregate->m_cacheValue;

    int first = 0;
    int last = int(rows.size()) - 1;
    const int level = aggregate->m_groupingLevel;
    // A group is widened both ways while the first level key parts equal those of the current
    // record. With keys Region;City, level 1, regions A, A, B, B, B and pos 3, the group is first
    // 2 and last 4.
    if (level > 0) {
        const std::uint32_t slot = rows[std::size_t(pos)];
        first = pos;
        while (first > 0 && keyCompare(rows[std::size_t(first - 1)], slot, keys, level) == 0)
            --first;
        last = pos;
        while (last + 1 < int(rows.size()) && keyCompare(rows[std::size_t(last + 1)], slot, keys, level) == 0)
            ++last;
    }

    int column = -1;
    // An argument that does not resolve to a bound field gives null.
    if (!aggregate->m_argument.isEmpty()) {
        const TField *field = findField(aggregate->m_argument);
        if (!field || field->m_column < 0)
            return QVariant();
        column = field->m_column;
    }

    QVariant result;
    qint64 count = 0;
    double sum = 0;
    std::int64_t best = -1;
    for (int i = first; i <= last; ++i) {
        const std::uint32_t slot = rows[std::size_t(i)];
        // Without an argument Count counts rows. With one, only non-null values are counted and
        // used, and Sum and Avg give null when there are none.
        if (column < 0) {
            ++count;
            continue;
        }
        if (store.IsNull(slot, column))
            continue;
        ++count;
        switch (aggregate->m_kind) {
        case TAggregate::Kind::Sum:
        case TAggregate::Kind::Avg:
            sum += store.GetDouble(slot, column);
            break;
        case TAggregate::Kind::Min:
            // Min and Max keep the slot of the best value and read its value once at the end.
            if (best < 0 || store.Compare(slot, std::uint32_t(best), column, false) < 0)
                best = slot;
            break;
        case TAggregate::Kind::Max:
            if (best < 0 || store.Compare(slot, std::uint32_t(best), column, false) > 0)
                best = slot;
            break;
        case TAggregate::Kind::Count:
            break;
        }
    }
    switch (aggregate->m_kind) {
    case TAggregate::Kind::Count:
        result = QVariant(count);
        break;
    case TAggregate::Kind::Sum:
        result = count > 0 ? QVariant(sum) : QVariant();
        break;
    case TAggregate::Kind::Avg:
        result = count > 0 ? QVariant(sum / double(count)) : QVariant();
        break;
    case TAggregate::Kind::Min:
    case TAggregate::Kind::Max:
        result = best >= 0 ? store.Get(std::uint32_t(best), column) : QVariant();
        break;
    }
    // The value is stored with its group span so that later positions in the same group reuse it.
    aggregate->m_cacheVersion = version;
    aggregate->m_cacheFirst = first;
    aggregate->m_cacheLast = last;
    aggregate->m_cacheValue = result;
    return result;
}
