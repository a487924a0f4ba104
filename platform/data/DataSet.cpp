#include "data/DataSet.h"

#include "data/DataSetPrivate.h"
#include "data/DataSource.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// TDataSet: opening and state

TDataSet::TDataSet(QObject *owner) : QObject(owner), d(std::make_unique<TDataSetPrivate>(this)) {}

TDataSet::~TDataSet()
{
    // Unlink data sources and detail links first: they hold pointers to us.
    QObject::disconnect(d->masterConnection);
    QObject::disconnect(d->masterReplacedConnection);
    if (d->masterSource)
        d->masterSource->m_details.removeAll(QPointer<TDataSet>(this));
    // Each source unlinks itself from the list: go over a copy of it, or the
    // source after each one unlinked would be skipped and never told.
    const QList<QPointer<TDataSource>> sources = d->dataSources;
    for (const QPointer<TDataSource> &source : sources) {
        if (source && source->DataSet() == this)
            source->SetDataSet(nullptr);
    }
    // Fields are child objects; drop them while the private part still exists.
    const QList<TField *> all = d->fields;
    const QList<TAggregateField *> aggs = d->aggFields;
    d->fields.clear();
    d->aggFields.clear();
    qDeleteAll(aggs);
    qDeleteAll(all);
    d->deleteSpareFields();
}

void TDataSet::DatabaseError(const char *method, const QString &text) const
{
    QString message = ErrorClassName() + QLatin1Char('.') + QLatin1String(method) + QStringLiteral(": ");
    if (!Name().isEmpty())
        message += Name() + QStringLiteral(": ");
    throw EDatabaseError(message + text);
}

bool TDataSet::Active() const
{
    return d->state != dsInactive;
}

void TDataSet::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

TDataSetState TDataSet::State() const
{
    return d->state;
}

bool TDataSet::Modified() const
{
    return d->modified;
}

void TDataSet::Open()
{
    if (Active())
        return;
    BeforeOpen(this);
    try {
        InternalInitFieldDefs();
        d->createFields();
        d->bindStore();
        d->state = dsBrowse;
        InternalOpen();
        if (d->filtered)
            d->resolveFilter("Open");
        d->applyIndex();
        d->updateViewActive();
        d->rangeOn = false;
        if (d->masterSource && d->masterSource->DataSet() && !d->masterFields.isEmpty())
            d->applyRange();
    } catch (...) {
        // As closing does: a query drops what it fetched, a client data set keeps its records.
        d->state = dsInactive;
        try {
            InternalClose();
        } catch (...) {
            ClearRecords();
        }
        d->order.clear();
        d->pending.clear();
        d->view.clear();
        d->destroyDefaultFields();
        throw;
    }
    ++d->version;
    d->resetCursor();
    DataEvent(deUpdateState);
    DataEvent(deLayoutChange);
    DataEvent(deDataSetChange);
    AfterOpen(this);
    if (!IsEmpty())
        AfterScroll(this);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    BeforeClose(this);
    if (d->isEditing())
        Cancel();
    InternalClose();
    d->state = dsInactive;
    d->order.clear();
    d->pending.clear();
    d->view.clear();
    d->natural.shrink_to_fit();
    d->curSlot = -1;
    d->curPos = -1;
    d->bof = d->eof = true;
    d->filterExpression.reset();
    d->keys.clear();
    d->orderDirty = true;
    ++d->version;
    d->destroyDefaultFields();
    DataEvent(deUpdateState);
    DataEvent(deLayoutChange);
    DataEvent(deDataSetChange);
    AfterClose(this);
}

void TDataSet::InternalClose()
{
    ClearRecords();
}

void TDataSet::Refresh()
{
    d->checkActive("Refresh");
    CheckBrowseMode();
    BeforeRefresh(this);
    d->shown();
    const std::uint32_t generation = d->store.Generation();
    std::int64_t slot = d->curSlot;
    const int pos = d->curPos;
    InternalRefresh();
    // Records fetched anew are other records: keep the position by number.
    if (d->store.Generation() != generation)
        slot = -1;
    RecordsRewritten(slot, pos);
    AfterRefresh(this);
}

void TDataSet::RewriteColumn(TField *field, const std::function<QVariant(const QVariant &)> &value)
{
    d->checkActive("RewriteColumn");
    if (!field || field->DataSet() != this || field->FieldKind() != fkData || field->m_column < 0)
        DatabaseError("RewriteColumn", QStringLiteral("'%1' is not a stored field of the set")
                                           .arg(field ? field->FieldName() : QStringLiteral("nil")));
    CheckBrowseMode();
    d->shown();
    const int column = field->m_column;
    for (const std::uint32_t slot : d->natural)
        d->store.Set(slot, column, field->ConvertValue(value(d->store.Get(slot, column))));
    RecordsRewritten(d->curSlot, d->curPos);
}

bool TDataSet::WriteCurrentValue(TField *field, const QVariant &value)
{
    if (d->state != dsBrowse || !field || field->DataSet() != this || IsEmpty())
        return false;
    Edit();
    try {
        field->SetAsVariant(value);
        Post();
    } catch (...) {
        Cancel();
        throw;
    }
    return true;
}

void TDataSet::RecordsRewritten(std::int64_t slot, int pos)
{
    if (d->hasCalcFields) {
        std::vector<QVariant> record;
        for (std::uint32_t s : d->natural) {
            d->loadRecord(s, record);
            d->calcRecord(record);
            d->writeRecord(s, record);
        }
    }
    d->invalidateOrder();
    ++d->version;
    const auto &rows = d->shown();
    const bool stillThere = slot >= 0 && !d->store.IsDeleted(std::uint32_t(slot)) && d->find(std::uint32_t(slot)) >= 0;
    if (stillThere) {
        d->curSlot = slot;
        d->curPos = d->find(std::uint32_t(slot));
    } else if (rows.empty()) {
        d->curSlot = -1;
        d->curPos = -1;
    } else {
        d->setPos(std::clamp(pos, 0, int(rows.size()) - 1));
    }
    d->bof = d->eof = rows.empty();
    DataEvent(deDataSetChange);
}

// ---------------------------------------------------------------------------
// navigation

void TDataSet::First()
{
    d->checkActive("First");
    CheckBrowseMode();
    BeforeScroll(this);
    // The ends are known before the move is told (a navigator reads them).
    d->bof = true;
    d->eof = d->shown().empty();
    d->scrollTo(0);
    AfterScroll(this);
}

void TDataSet::Last()
{
    d->checkActive("Last");
    CheckBrowseMode();
    BeforeScroll(this);
    d->eof = true;
    d->bof = d->shown().empty();
    d->scrollTo(int(d->shown().size()) - 1);
    AfterScroll(this);
}

void TDataSet::Next()
{
    MoveBy(1);
}

void TDataSet::Prior()
{
    MoveBy(-1);
}

int TDataSet::MoveBy(int distance)
{
    d->checkActive("MoveBy");
    CheckBrowseMode();
    BeforeScroll(this);
    const int count = int(d->shown().size());
    int moved = 0;
    if (count > 0 && distance != 0) {
        const int from = d->curPos;
        const int to = std::clamp(from + distance, 0, count - 1);
        moved = to - from;
        d->bof = distance < 0 && from + distance < 0;
        d->eof = distance > 0 && from + distance > count - 1;
        if (moved != 0)
            d->scrollTo(to);
    } else if (count == 0) {
        d->bof = d->eof = true;
    }
    AfterScroll(this);
    return moved;
}

bool TDataSet::Eof() const
{
    return d->state == dsInactive || d->eof || d->shown().empty();
}

bool TDataSet::Bof() const
{
    return d->state == dsInactive || d->bof || d->shown().empty();
}

bool TDataSet::IsEmpty() const
{
    return d->state == dsInactive || d->shown().empty();
}

int TDataSet::RecordCount() const
{
    if (d->state == dsInactive)
        return 0;
    return int(d->shown().size());
}

int TDataSet::RecNo() const
{
    if (d->state == dsInactive || d->state == dsInsert)
        return 0;
    d->shown();
    return d->curPos + 1;
}

void TDataSet::SetRecNo(int recNo)
{
    d->checkActive("SetRecNo");
    CheckBrowseMode();
    const int count = int(d->shown().size());
    if (count == 0 || recNo < 1 || recNo > count || recNo == d->curPos + 1)
        return;
    BeforeScroll(this);
    d->bof = d->eof = false;
    d->scrollTo(recNo - 1);
    AfterScroll(this);
}

// ---------------------------------------------------------------------------
// editing

void TDataSet::Edit()
{
    if (d->isEditing())
        return;
    d->checkActive("Edit");
    if (IsEmpty()) {
        Insert();
        return;
    }
    BeforeEdit(this);
    d->loadRecord(std::uint32_t(d->curSlot), d->buffer);
    d->oldBuffer = d->buffer;
    d->modified = false;
    d->state = dsEdit;
    DataEvent(deUpdateState);
    AfterEdit(this);
}

void TDataSet::Insert()
{
    d->checkActive("Insert");
    CheckBrowseMode();
    BeforeInsert(this);
    BeforeScroll(this);
    d->appending = false;
    d->insertBeforeSlot = d->curSlot;
    d->buffer.assign(std::size_t(d->store.ColumnCount()), QVariant());
    d->oldBuffer = d->buffer;
    d->state = dsInsert;
    d->modified = false;
    // A detail record starts with its master's key.
    if (d->rangeOn && !d->rangeEmpty) {
        for (std::size_t i = 0; i < d->rangeColumns.size(); ++i)
            d->buffer[std::size_t(d->rangeColumns[i])] = d->rangeValues[i];
    }
    try {
        OnNewRecord(this);
    } catch (...) {
        d->state = dsBrowse;
        d->buffer.clear();
        throw;
    }
    // Defaults given by OnNewRecord do not count as a change: a new record that
    // nobody touched is dropped by CheckBrowseMode, as in Delphi.
    d->modified = false;
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
    AfterInsert(this);
    AfterScroll(this);
}

void TDataSet::Append()
{
    Insert();
    d->appending = true;
    d->eof = true;
}

void TDataSet::Post()
{
    if (!d->isEditing())
        return;
    DataEvent(deUpdateRecord);
    BeforePost(this);
    for (TField *field : std::as_const(d->fields)) {
        if (field->FieldKind() != fkData || !field->Required() || field->m_column < 0)
            continue;
        if (d->buffer[std::size_t(field->m_column)].isNull())
            DatabaseError("Post", QStringLiteral("Field '%1' must have a value").arg(field->DisplayName()));
    }
    d->calcRecord(d->buffer);
    const bool inserting = d->state == dsInsert;

    // The record enters the store, unique keys are checked, then the subclass
    // is told; a refusal from either puts the store back as it was.
    std::uint32_t slot = 0;
    bool rowsChanged = inserting;
    if (inserting) {
        slot = d->store.AddSlot();
        d->beatEvery(slot);
        d->writeRecord(slot, d->buffer);
        try {
            d->checkUnique(slot);
            InternalPost(true);
        } catch (...) {
            d->store.MarkDeleted(slot);
            throw;
        }
        if (d->appending || d->insertBeforeSlot < 0) {
            d->natural.push_back(slot);
        } else {
            auto it = std::find(d->natural.begin(), d->natural.end(), std::uint32_t(d->insertBeforeSlot));
            d->natural.insert(it, slot);
        }
        if (!d->keys.empty()) {
            d->pending.push_back(slot);
        } else if (d->viewActive) {
            if (d->appending && !d->viewDirty) {
                if (d->passes(slot))
                    d->view.push_back(slot);
            } else {
                d->viewDirty = true;
            }
        }
    } else {
        slot = std::uint32_t(d->curSlot);
        d->writeRecord(slot, d->buffer);
        try {
            d->checkUnique(slot);
            InternalPost(false);
        } catch (...) {
            d->writeRecord(slot, d->oldBuffer);
            throw;
        }
        bool keyChanged = false;
        for (const auto &part : d->keys) {
            if (d->buffer[std::size_t(part.column)] != d->oldBuffer[std::size_t(part.column)])
                keyChanged = true;
        }
        rowsChanged = keyChanged;
        if (keyChanged) {
            d->removeSlot(d->order, slot);
            d->pending.push_back(slot);
            if (d->viewActive)
                d->viewDirty = true;
        } else if (d->viewActive && !d->passes(slot)) {
            d->viewDirty = true;
            rowsChanged = true;
        }
    }
    TField *const changed = inserting ? nullptr : d->soleChangedField();
    d->state = dsBrowse;
    d->buffer.clear();
    d->oldBuffer.clear();
    d->modified = false;
    // The position of the posted record is found when someone asks (appending
    // many records in a row stays linear).
    d->curSlot = slot;
    d->posStale = true;
    ++d->version;
    d->bof = d->eof = false;
    DataEvent(deUpdateState);
    // An edited record that keeps its place changes one row of the views; a new
    // record, or one that moved or left the filter, changes the rows shown.
    if (rowsChanged)
        DataEvent(deDataSetChange);
    else
        DataEvent(deRecordChange, changed);
    AfterPost(this);
}

void TDataSet::Cancel()
{
    if (!d->isEditing())
        return;
    BeforeCancel(this);
    const bool inserting = d->state == dsInsert;
    d->state = dsBrowse;
    d->buffer.clear();
    d->oldBuffer.clear();
    d->modified = false;
    if (inserting) {
        d->curSlot = d->insertBeforeSlot;
        d->posStale = true;
    }
    DataEvent(deUpdateState);
    DataEvent(inserting ? deDataSetChange : deRecordChange);
    AfterCancel(this);
    if (inserting)
        AfterScroll(this);
}

void TDataSet::Delete()
{
    d->checkActive("Delete");
    if (d->state == dsInsert) {
        Cancel();
        return;
    }
    if (IsEmpty())
        DatabaseError("Delete", QStringLiteral("Cannot perform this operation on an empty dataset"));
    BeforeDelete(this);
    BeforeScroll(this);
    InternalDelete();
    if (d->state == dsEdit) {
        d->state = dsBrowse;
        d->buffer.clear();
        d->oldBuffer.clear();
        d->modified = false;
    }
    const std::uint32_t slot = std::uint32_t(d->curSlot);
    const int pos = d->curPos;
    d->removeSlot(d->natural, slot);
    if (!d->keys.empty()) {
        d->removeSlot(d->order, slot);
        d->removeSlot(d->pending, slot);
    }
    if (d->viewActive && !d->viewDirty)
        d->removeSlot(d->view, slot);
    d->store.MarkDeleted(slot);
    ++d->version;
    const auto &rows = d->shown();
    if (rows.empty()) {
        d->curSlot = -1;
        d->curPos = -1;
        d->bof = d->eof = true;
    } else {
        d->setPos(std::min(pos, int(rows.size()) - 1));
        d->bof = false;
        d->eof = false;
    }
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
    AfterDelete(this);
    AfterScroll(this);
}

void TDataSet::CheckBrowseMode()
{
    d->checkActive("CheckBrowseMode");
    if (!d->isEditing())
        return;
    if (d->modified)
        Post();
    else
        Cancel();
}

void TDataSet::AppendRecord(const QVariantList &values)
{
    Append();
    try {
        for (int i = 0; i < values.size() && i < d->fields.size(); ++i) {
            TField *field = d->fields.at(i);
            if (field->FieldKind() == fkData)
                field->SetAsVariant(values.at(i));
        }
        Post();
    } catch (...) {
        Cancel();
        throw;
    }
}

// ---------------------------------------------------------------------------
// controls and notifications

void TDataSet::DisableControls()
{
    ++d->disableCount;
}

void TDataSet::EnableControls()
{
    if (d->disableCount == 0)
        return;
    if (--d->disableCount > 0 || !d->changedWhileDisabled)
        return;
    d->changedWhileDisabled = false;
    tellSources(deUpdateState, nullptr);
    tellSources(deDataSetChange, nullptr);
}

bool TDataSet::ControlsDisabled() const
{
    return d->disableCount > 0;
}

void TDataSet::DataEvent(TDataEvent event, TField *field)
{
    if (d->disableCount > 0) {
        d->changedWhileDisabled = true;
        return;
    }
    tellSources(event, field);
}

void TDataSet::tellSources(TDataEvent event, TField *field)
{
    // The data sources by a direct call (a signal's dispatch cost more than
    // most of them do), then the signal's receivers. A source unlinked while
    // the event goes round is not told.
    if (!d->dataSources.isEmpty()) {
        const QPointer<TDataSet> alive(this);
        const QList<QPointer<TDataSource>> sources = d->dataSources;
        for (const QPointer<TDataSource> &source : sources) {
            if (!alive)
                return;
            if (source && source->m_dataSet == this)
                source->OnDataSetEvent(event, field);
        }
        if (!alive)
            return;
    }
    emit dataEvent(event, field);
}

QList<TDataSource *> TDataSet::DataSources() const
{
    QList<TDataSource *> result;
    for (const QPointer<TDataSource> &source : std::as_const(d->dataSources)) {
        if (source)
            result.append(source);
    }
    return result;
}

QList<TDataSet *> TDataSet::DetailDataSets() const
{
    QList<TDataSet *> result;
    for (TDataSource *source : DataSources()) {
        for (const QPointer<TDataSet> &detail : std::as_const(source->m_details)) {
            if (detail && detail->MasterSource() == source && !result.contains(detail.data()))
                result.append(detail);
        }
    }
    return result;
}

// ---------------------------------------------------------------------------
// bookmarks

TBookmark TDataSet::GetBookmark() const
{
    if (d->state == dsInactive || d->state == dsInsert)
        return TBookmark();
    d->shown();
    if (d->curSlot < 0)
        return TBookmark();
    return TBookmark(std::uint32_t(d->curSlot), d->store.Generation());
}

bool TDataSet::BookmarkValid(const TBookmark &bookmark) const
{
    if (d->state == dsInactive || bookmark.IsNull() || bookmark.m_generation != d->store.Generation())
        return false;
    if (bookmark.m_slot >= d->store.SlotCount() || d->store.IsDeleted(bookmark.m_slot))
        return false;
    return d->find(bookmark.m_slot) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark &bookmark)
{
    d->checkActive("GotoBookmark");
    CheckBrowseMode();
    if (!BookmarkValid(bookmark))
        DatabaseError("GotoBookmark", QStringLiteral("Record not found"));
    BeforeScroll(this);
    d->bof = d->eof = false;
    d->scrollTo(d->find(bookmark.m_slot));
    AfterScroll(this);
}

// ---------------------------------------------------------------------------
// searching

bool TDataSet::Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    d->checkActive("Locate");
    CheckBrowseMode();
    const QList<TField *> fields = d->fieldList(keyFields, "Locate");
    QVariantList values;
    if (fields.size() == 1 && keyValues.typeId() != QMetaType::QVariantList)
        values.append(keyValues);
    else
        values = keyValues.toList();
    if (values.size() != fields.size())
        DatabaseError("Locate", QStringLiteral("%1 key values given for %2 fields").arg(values.size()).arg(fields.size()));
    const int pos = d->locate(fields, values, options);
    if (pos < 0)
        return false;
    BeforeScroll(this);
    d->bof = d->eof = false;
    d->scrollTo(pos);
    AfterScroll(this);
    return true;
}

QVariant TDataSet::Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    d->checkActive("Lookup");
    const QList<TField *> fields = d->fieldList(keyFields, "Lookup");
    const QList<TField *> results = d->fieldList(resultFields, "Lookup");
    QVariantList values;
    if (fields.size() == 1 && keyValues.typeId() != QMetaType::QVariantList)
        values.append(keyValues);
    else
        values = keyValues.toList();
    if (values.size() != fields.size())
        DatabaseError("Lookup", QStringLiteral("%1 key values given for %2 fields").arg(values.size()).arg(fields.size()));
    const int pos = d->locate(fields, values, {});
    if (pos < 0)
        return QVariant();
    if (results.size() == 1)
        return FieldValueAt(pos + 1, results.first());
    QVariantList list;
    for (TField *field : results)
        list.append(FieldValueAt(pos + 1, field));
    return list;
}

// ---------------------------------------------------------------------------
// fields

TFieldDefs &TDataSet::FieldDefs()
{
    return d->fieldDefs;
}

const TFieldDefs &TDataSet::FieldDefs() const
{
    return d->fieldDefs;
}

const QList<TField *> &TDataSet::Fields() const
{
    return d->fields;
}

int TDataSet::FieldCount() const
{
    return int(d->fields.size());
}

TField *TDataSet::FindField(const QString &name) const
{
    return d->findField(name);
}

TField *TDataSet::FieldByName(const QString &name) const
{
    TField *field = d->findField(name);
    if (!field)
        DatabaseError("FieldByName", QStringLiteral("Field '%1' not found").arg(name));
    return field;
}

QStringList TDataSet::FieldNames() const
{
    QStringList names;
    for (TField *field : std::as_const(d->fields))
        names.append(field->FieldName());
    return names;
}

QVariant TDataSet::FieldValues(const QString &names) const
{
    const QList<TField *> fields = d->fieldList(names, "FieldValues");
    if (fields.size() == 1)
        return fields.first()->AsVariant();
    QVariantList values;
    for (TField *field : fields)
        values.append(field->AsVariant());
    return values;
}

TField *TDataSet::AddField(const QString &name, TFieldType type, int size, TFieldKind kind)
{
    if (kind == fkAggregate)
        return AddAggregateField(name, QString());
    return new TField(this, name, type, size, kind);
}

TAggregateField *TDataSet::AddAggregateField(const QString &name, const QString &expression, int groupingLevel,
                                             const QString &indexName, bool active)
{
    auto *field = new TAggregateField(this, name, expression, groupingLevel, indexName);
    field->SetActive(active);
    return field;
}

void TDataSet::ClearFields()
{
    if (Active())
        DatabaseError("ClearFields", QStringLiteral("Cannot perform this operation on an open dataset"));
    const QList<TField *> all = d->fields;
    const QList<TAggregateField *> aggs = d->aggFields;
    d->fields.clear();
    d->aggFields.clear();
    qDeleteAll(aggs);
    qDeleteAll(all);
    d->deleteSpareFields();
}

QVariant TDataSet::FieldValueAt(int recNo, const TField *field) const
{
    if (!field || d->state == dsInactive)
        return QVariant();
    const auto &rows = d->shown();
    if (recNo < 1 || recNo > int(rows.size()))
        return QVariant();
    if (field->FieldKind() == fkAggregate) {
        const auto *agg = static_cast<const TAggregateField *>(field);
        return d->aggregateValue(agg->Aggregate(), recNo - 1);
    }
    if (field->m_column < 0)
        return QVariant();
    return d->store.Get(rows[std::size_t(recNo - 1)], field->m_column);
}

// ---------------------------------------------------------------------------
// filter

const QString &TDataSet::Filter() const
{
    return d->filterText;
}

void TDataSet::SetFilter(const QString &filter)
{
    if (filter == d->filterText)
        return;
    std::shared_ptr<TFilterExpression> expression;
    if (!filter.trimmed().isEmpty()) {
        try {
            expression = TFilterExpression::Parse(filter);
        } catch (const TFilterError &e) {
            DatabaseError("SetFilter", e.Message() + QStringLiteral(" in filter \"%1\"").arg(filter));
        }
    }
    if (Active())
        CheckBrowseMode();
    const QString previous = d->filterText;
    d->filterText = filter;
    d->filterExpression.reset();
    // Field names are checked once the filter applies.
    if (!Active() || !d->filtered)
        return;
    try {
        d->resolveFilter("SetFilter");
    } catch (...) {
        d->filterText = previous;
        d->resolveFilter("SetFilter");
        throw;
    }
    ViewChanged();
}

void TDataSet::ViewChanged(bool recheckActive)
{
    if (recheckActive)
        d->updateViewActive();
    d->invalidateView();
    d->resetCursor();
    DataEvent(deDataSetChange);
}

bool TDataSet::Filtered() const
{
    return d->filtered;
}

void TDataSet::SetFiltered(bool filtered)
{
    if (filtered == d->filtered)
        return;
    if (Active())
        CheckBrowseMode();
    d->filtered = filtered;
    if (!Active())
        return;
    if (filtered) {
        try {
            d->resolveFilter("SetFiltered");
        } catch (...) {
            d->filtered = false;
            throw;
        }
    }
    ViewChanged();
}

void TDataSet::SetFilterOptions(TFilterOptions options)
{
    if (options == d->filterOptions)
        return;
    d->filterOptions = options;
    if (!Active() || !d->filtered)
        return;
    ViewChanged(false);
}

// ---------------------------------------------------------------------------
// indexes

TIndexDefs &TDataSet::IndexDefs()
{
    return d->indexDefs;
}

const TIndexDefs &TDataSet::IndexDefs() const
{
    return d->indexDefs;
}

void TDataSet::AddIndex(const QString &name, const QString &fields, TIndexOptions options,
                        const QString &descFields, const QString &caseInsFields)
{
    TIndexDef &def = d->indexDefs.Add(name, fields, options);
    def.SetDescFields(descFields);
    def.SetCaseInsFields(caseInsFields);
}

void TDataSet::DeleteIndex(const QString &name)
{
    const int index = d->indexDefs.IndexOf(name);
    if (index < 0)
        DatabaseError("DeleteIndex", QStringLiteral("Index '%1' not found").arg(name));
    d->indexDefs.Delete(index);
}

const QString &TDataSet::IndexName() const
{
    return d->indexName;
}

void TDataSet::SetIndexName(const QString &name)
{
    if (Active() && !name.isEmpty() && d->indexDefs.IndexOf(name) < 0)
        DatabaseError("SetIndexName", QStringLiteral("Index '%1' not found").arg(name));
    ChooseIndex(name, QString());
}

const QString &TDataSet::IndexFieldNames() const
{
    return d->indexFieldNames;
}

void TDataSet::SetIndexFieldNames(const QString &fieldNames)
{
    ChooseIndex(QString(), fieldNames);
}

void TDataSet::ChooseIndex(const QString &name, const QString &fieldNames)
{
    if (Active())
        CheckBrowseMode();
    const QString previousName = d->indexName;
    const QString previousFields = d->indexFieldNames;
    d->indexName = name;
    d->indexFieldNames = fieldNames;
    if (!Active())
        return;
    try {
        d->applyIndex();
    } catch (...) {
        d->indexName = previousName;
        d->indexFieldNames = previousFields;
        d->applyIndex();
        throw;
    }
    DataEvent(deDataSetChange);
}

QString TDataSet::CurrentIndexFields() const
{
    if (!d->indexFieldNames.isEmpty())
        return d->indexFieldNames;
    if (const TIndexDef *def = d->indexDefs.Find(d->indexName))
        return def->Fields();
    return QString();
}

// ---------------------------------------------------------------------------
// aggregates

TAggregates &TDataSet::Aggregates()
{
    return d->aggregates;
}

bool TDataSet::AggregatesActive() const
{
    return d->aggregatesActive;
}

void TDataSet::SetAggregatesActive(bool active)
{
    if (active == d->aggregatesActive)
        return;
    d->aggregatesActive = active;
    ++d->version;
    if (Active())
        DataEvent(deDataSetChange);
}

// ---------------------------------------------------------------------------
// master-detail

TDataSource *TDataSet::MasterSource() const
{
    return d->masterSource;
}

void TDataSet::SetMasterSource(TDataSource *source)
{
    if (source == d->masterSource)
        return;
    if (source && source->DataSet() == this)
        DatabaseError("SetMasterSource", QStringLiteral("Circular datalinks are not allowed"));
    QObject::disconnect(d->masterConnection);
    QObject::disconnect(d->masterReplacedConnection);
    if (d->masterSource)
        d->masterSource->m_details.removeAll(QPointer<TDataSet>(this));
    d->masterSource = source;
    if (source) {
        source->m_details.append(QPointer<TDataSet>(this));
        d->masterConnection = connect(source, &TDataSource::dataEvent, this, [this](TDataEvent event, TField *) {
            if (!Active())
                return;
            if (event == deDataSetChange || event == deDataSetScroll || event == deRecordChange
                || event == deUpdateState)
                MasterChanged();
        });
        d->masterReplacedConnection = connect(source, &TDataSource::dataSetReplaced, this, [this](TDataSet *) {
            if (Active())
                MasterChanged();
        });
    }
    if (Active())
        MasterChanged();
}

const QString &TDataSet::MasterFields() const
{
    return d->masterFields;
}

void TDataSet::SetMasterFields(const QString &fields)
{
    if (fields == d->masterFields)
        return;
    d->masterFields = fields;
    if (Active())
        MasterChanged();
}

void TDataSet::MasterChanged()
{
    const bool wasOn = d->rangeOn;
    const bool wasEmpty = d->rangeEmpty;
    const std::vector<QVariant> previous = d->rangeValues;
    d->applyRange();
    if (wasOn == d->rangeOn && wasEmpty == d->rangeEmpty && previous == d->rangeValues)
        return;
    if (d->isEditing())
        Cancel();
    ViewChanged();
    if (!IsEmpty())
        AfterScroll(this);
}

// ---------------------------------------------------------------------------
// hooks for subclasses

void TDataSet::AppendRecordValues(const QVariantList &values)
{
    AppendRecordValues(values.constData(), int(values.size()));
}

void TDataSet::AppendRecordValues(const QVariant *values, int count)
{
    std::vector<QVariant> &record = d->scratch;
    record.assign(std::size_t(d->store.ColumnCount()), QVariant());
    const int defs = std::min(count, int(d->defColumns.size()));
    for (int i = 0; i < defs; ++i) {
        const int column = d->defColumns[std::size_t(i)];
        if (column >= 0)
            record[std::size_t(column)] = d->columnFields[std::size_t(column)]->ConvertValue(values[i]);
    }
    d->calcRecord(record);
    const std::uint32_t slot = d->appendStored(record);
    Q_UNUSED(slot);
}

void TDataSet::ReserveRecords(int count)
{
    if (count <= 0)
        return;
    d->store.Reserve(d->store.SlotCount() + std::uint32_t(count));
    d->natural.reserve(d->natural.size() + std::size_t(count));
}

void TDataSet::ClearRecords()
{
    d->store.Clear();
    d->natural.clear();
    d->order.clear();
    d->pending.clear();
    d->view.clear();
    d->viewDirty = true;
    d->curSlot = -1;
    d->curPos = -1;
    d->posStale = false;
    d->bof = d->eof = true;
    ++d->version;
}

void TDataSet::FetchedMore()
{
    ++d->version;
    const auto &rows = d->shown();
    if (d->curSlot < 0 && !rows.empty())
        d->setPos(0);
    d->eof = d->eof && d->curPos >= int(rows.size()) - 1;
    DataEvent(deDataSetChange);
    AfterFetch(this);
}
