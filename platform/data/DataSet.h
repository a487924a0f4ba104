#pragma once
// The data set: the one interface that every data set of the system offers
// (in-memory client data sets, Oracle queries and stored procedures).
//
// TDataSet keeps the records itself in a compact column store, so every
// subclass shares navigation, editing, local filters, indexes, locate,
// bookmarks, grouped aggregates and master-detail ranges. A subclass supplies
// rows through the protected hooks:
//   InternalInitFieldDefs()  fill FieldDefs() (Open calls it first; fields are
//                            then made from the definitions, or persistent
//                            fields are bound to them by name)
//   InternalOpen()           append the rows with AppendRecordValues (values
//                            in FieldDefs() order; no events)
//   InternalClose()          default: ClearRecords(); also called when
//                            opening failed
//   InternalPost(inserting)  a record is being posted: the fields read the new
//                            values, OldValue() the old ones; raising refuses
//                            the post, the store keeps its old values and the
//                            set stays in edit or insert state
//   InternalDelete()         the current record is being deleted (fields read
//                            it); raising refuses the delete
//   InternalRefresh()        fetch the rows again (ClearRecords + append); the
//                            position is kept by record number
//   MasterChanged()          the master record moved; default: local range
// and calls FetchedMore() when it appended rows after opening (AfterFetch).

#include "data/Aggregates.h"
#include "data/DB.h"
#include "data/Field.h"
#include "data/IndexDefs.h"
#include "rtl/Event.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>

class TDataSource;
class TDataSetPrivate;

class TDataSet : public QObject {
    Q_OBJECT
public:
    explicit TDataSet(QObject *owner = nullptr);
    ~TDataSet() override;

    // The component name (objectName).
    QString Name() const { return objectName(); }
    void SetName(const QString &name) { setObjectName(name); }

    // --- opening and state ---
    void Open();
    // Cancels a pending edit, then closes; fields made from definitions go away.
    void Close();
    bool Active() const;
    void SetActive(bool active);
    TDataSetState State() const;
    // True in edit or insert state after a field was written.
    bool Modified() const;
    // Fetches the rows again when the subclass can; keeps the current record when it still exists.
    void Refresh();
    // Rewrites the stored value of data field `field` in every record, the ones
    // the filter or range hides included, to what `value` makes of it: no edit,
    // post or field events, the current record kept; the data sources hear one
    // change of the whole set. For a column that a server statement rewrote in
    // every row the set holds, instead of fetching the rows again.
    void RewriteColumn(TField *field, const std::function<QVariant(const QVariant &)> &value);
    // Writes `value` into field `field` of the current record as an edit, the
    // field's write and a post: every event of those fires, whichever
    // handlers the set has. A failure (a refused value or post) cancels the
    // edit and is raised; the set is browsing again either way. False,
    // writing nothing, when the set is not browsing or has no current record.
    bool WriteCurrentValue(TField *field, const QVariant &value);

    // --- navigation over the rows the data set shows (index order, filter, range) ---
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance); // the distance actually moved
    bool Eof() const;
    bool Bof() const;
    bool IsEmpty() const;
    int RecordCount() const;  // rows shown (after filter and range)
    int RecNo() const;        // 1-based; 0 when empty or inserting a new record
    void SetRecNo(int recNo);

    // --- editing ---
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    // Ends a pending edit or insert before scrolling, searching or sorting:
    // posts it when a field was written, cancels it otherwise.
    void CheckBrowseMode();
    // Append + the values in Fields() order (null for missing ones) + Post.
    void AppendRecord(const QVariantList &values);

    // --- controls ---
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const;

    // --- bookmarks ---
    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark &bookmark); // EDatabaseError when not valid
    bool BookmarkValid(const TBookmark &bookmark) const;
    void FreeBookmark(TBookmark &bookmark) { bookmark = TBookmark(); }

    // --- searching ---
    // keyFields "A;B"; keyValues one value or a QVariantList with one value per field.
    bool Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options = {});
    // The result field(s) of the first matching row (a QVariantList for "X;Y"),
    // null when none matches. The current record does not move.
    QVariant Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields);

    // --- fields ---
    TFieldDefs &FieldDefs();
    const TFieldDefs &FieldDefs() const;
    const QList<TField *> &Fields() const;
    int FieldCount() const;
    // Without case; raises EDatabaseError "<Name>: Field 'X' not found".
    TField *FieldByName(const QString &name) const;
    TField *FindField(const QString &name) const; // nullptr when absent
    QStringList FieldNames() const;
    QVariant FieldValues(const QString &names) const; // one value, or a list for "A;B"
    // Persistent fields (the set must be closed); the set owns them.
    TField *AddField(const QString &name, TFieldType type, int size = 0, TFieldKind kind = fkData);
    TAggregateField *AddAggregateField(const QString &name, const QString &expression, int groupingLevel = 0,
                                       const QString &indexName = QString(), bool active = true);
    // Removes every persistent field (the set must be closed).
    void ClearFields();
    // The value of a field in the shown row recNo (1-based) without moving there.
    QVariant FieldValueAt(int recNo, const TField *field) const;

    // --- local filter ---
    const QString &Filter() const;
    // EDatabaseError "<Class>.SetFilter: <Name>: ..." for text that does not
    // parse; unknown field names are refused once the filter applies (open and
    // filtered), by SetFilter, SetFiltered or Open.
    void SetFilter(const QString &filter);
    bool Filtered() const;
    void SetFiltered(bool filtered);
    void SetFilterOptions(TFilterOptions options);

    // --- indexes ---
    TIndexDefs &IndexDefs();
    const TIndexDefs &IndexDefs() const;
    void AddIndex(const QString &name, const QString &fields, TIndexOptions options = {},
                  const QString &descFields = QString(), const QString &caseInsFields = QString());
    void DeleteIndex(const QString &name);
    // Selecting one clears the other; empty: the order the records were added in.
    const QString &IndexName() const;
    void SetIndexName(const QString &name);
    const QString &IndexFieldNames() const;
    void SetIndexFieldNames(const QString &fieldNames);
    // The key fields of the current index ("" when none).
    QString CurrentIndexFields() const;

    // --- grouped aggregates ---
    TAggregates &Aggregates();
    bool AggregatesActive() const;
    void SetAggregatesActive(bool active);

    // --- master-detail: the rows whose detail fields (IndexFieldNames, or the
    //     current index's fields) equal the master record's MasterFields ---
    TDataSource *MasterSource() const;
    void SetMasterSource(TDataSource *source);
    const QString &MasterFields() const;
    void SetMasterFields(const QString &fields);

    // --- a walk that reads many values (an export): the current record's
    //     stored value of a field as the store keeps it, without a QVariant.
    //     Other: the field answers only through its own reads (an aggregate,
    //     an edit or insert, a kind kept otherwise).
    struct TStoredValue {
        enum class TKind { Null, Integer, Float, Text, JulianDay, Other };
        TKind Kind = TKind::Null;
        qint64 Integer = 0; // Integer; JulianDay: the day
        double Float = 0;
        QString Text;
    };
    TStoredValue StoredValue(const TField *field);

    // Data sources that show this set (maintained by TDataSource).
    QList<TDataSource *> DataSources() const;
    // Data sets whose MasterSource shows this set.
    QList<TDataSet *> DetailDataSets() const;

    // --- events ---
    TEvent<TDataSet *> BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TEvent<TDataSet *> BeforeScroll, AfterScroll;
    TEvent<TDataSet *> BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TEvent<TDataSet *> BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TEvent<TDataSet *> BeforeDelete, AfterDelete;
    TEvent<TDataSet *> BeforeRefresh, AfterRefresh;
    TEvent<TDataSet *> OnCalcFields, OnNewRecord;
    TEvent<TDataSet *, bool &> OnFilterRecord;
    // More rows arrived after opening (subclasses that fetch on demand).
    TEvent<TDataSet *> AfterFetch;

signals:
    // Emitted after the data sources are told (they are called directly);
    // not while controls are disabled (one dataSetChanged follows
    // EnableControls then).
    void dataEvent(TDataEvent event, TField *field);

protected:
    virtual void InternalInitFieldDefs() {}
    virtual void InternalOpen() {}
    virtual void InternalClose();
    virtual void InternalPost(bool inserting) { Q_UNUSED(inserting); }
    virtual void InternalDelete() {}
    virtual void InternalRefresh() {}
    // The master record moved: default applies the local range and goes to the first row.
    virtual void MasterChanged();

    // Appends one record to the store, values in FieldDefs() order (missing
    // trailing values are null). No events, no key checks: bulk loading.
    void AppendRecordValues(const QVariantList &values);
    void AppendRecordValues(const QVariant *values, int count);
    // Room for `count` more records, so that a bulk load of a known number of
    // rows grows the store once instead of copying it as it doubles.
    void ReserveRecords(int count);
    // Bulk loading column by column (a result fetched in columns).
    // BeginColumnFill adds `count` records, every value null. When the set
    // computes fields of its records (calculated or lookup fields), it is
    // false (nothing added: append record by record) unless `calc` is
    // AfterFill: then EndColumnFill computes them record by record from the
    // stored values, as AppendRecordValues does (OnCalcFields once a record,
    // no other event). A Fill call gives the value of field definition `def`
    // of record `row` of the fill, stored exactly as AppendRecordValues stores
    // that value; a null value needs no call. EndColumnFill makes the records
    // part of the set.
    enum class TColumnFillCalc { Refuse, AfterFill };
    bool BeginColumnFill(int count, TColumnFillCalc calc = TColumnFillCalc::Refuse);
    void FillInteger(int def, int row, qint64 value);
    void FillFloat(int def, int row, double value);
    void FillText(int def, int row, QStringView text);
    void FillDateTime(int def, int row, const QDateTime &value);
    void FillValue(int def, int row, const QVariant &value);
    void EndColumnFill();
    // Drops every record (state stays as it is).
    void ClearRecords();
    // Rows were appended after opening: re-sorts, re-filters, tells AfterFetch.
    void FetchedMore();
    // The class name used in error texts ("TDataSet", "TClientDataSet", ...).
    virtual QString ErrorClassName() const { return QStringLiteral("TDataSet"); }
    // Raises EDatabaseError "<class>.<method>: <text>".
    [[noreturn]] void DatabaseError(const char *method, const QString &text) const;
    // Sends an event to data sources and models (respects DisableControls).
    void DataEvent(TDataEvent event, TField *field = nullptr);

private:
    // Stored values changed under the records (a refresh, a rewritten column):
    // computes the calculated fields again, re-sorts and re-filters, keeps record
    // `slot` current when it is still shown (else the row at `pos`) and tells the
    // data sources.
    void RecordsRewritten(std::int64_t slot, int pos);
    // The visible rows changed (filter, range, options): rebuild the view from
    // the first row and tell the data sources.
    void ViewChanged(bool recheckActive = true);
    // Makes the named index or the field list (one of them empty) the current
    // order; puts the previous one back when the new one cannot be applied.
    void ChooseIndex(const QString &name, const QString &fieldNames);
    // Tells the data sources, then the dataEvent signal's receivers.
    void tellSources(TDataEvent event, TField *field);

    friend class TField;
    friend class TAggregate;
    friend class TAggregateField;
    friend class TDataSource;
    friend class TClientDataSet;
    friend class TDataSetPrivate;
    std::unique_ptr<TDataSetPrivate> d;
};
