#pragma once
// The inner state of a data set (not part of the public interface).

#include "data/DataSet.h"
#include "data/FilterExpression.h"
#include "data/RecordStore.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <array>
#include <map>
#include <utility>
#include <vector>

class TDataSetPrivate {
public:
    explicit TDataSetPrivate(TDataSet *owner);

    struct KeyPart {
        int column = -1;
        bool descending = false;
        bool caseInsensitive = false;
    };

    TDataSet *q;

    // fields
    TFieldDefs fieldDefs;
    QList<TField *> fields;               // Fields(): data, calculated and lookup fields
    QList<TField *> spareFields;          // default fields of the last open, kept aside while closed
    QList<TAggregateField *> aggFields;
    std::vector<TField *> columnFields;   // store column -> field
    std::vector<int> defColumns;          // field definition -> store column (-1: no field)
    // A column of the layout the stored records were made for.
    struct TStoreColumn {
        QString name;                     // upper case
        TFieldType type;
        TFieldKind kind;
        bool operator==(const TStoreColumn &) const = default;
    };
    std::vector<TStoreColumn> storeSignature; // the layout the stored records were made for
    bool creatingFields = false;
    mutable QHash<QString, TField *> fieldsByName; // case-folded name -> field; empty: to be built
    // Names as callers spell them -> the field found for them (null: none).
    // Code that reads a field by name per record asks with the same few
    // texts; these skip trimming and case folding.
    mutable QHash<QString, TField *> fieldsBySpelling;
    // Spellings found before, asked before the map, each in the place its
    // length and end letters give: a window's code asks for the same names at
    // every move and click, and comparing a name with the one in its place
    // costs less than hashing it. An entry counts while its generation is the
    // current one: a change of the fields passes them all by at once.
    struct TRecentSpelling {
        QString name;
        TField *field = nullptr;
        std::uint64_t generation = 0;
    };
    static constexpr std::size_t kRecentSpellings = 32;
    mutable std::array<TRecentSpelling, kRecentSpellings> recentSpellings;
    std::uint64_t spellingGeneration = 1;
    // The name maps of the fields as they were at close, kept with the spare
    // fields: an open that takes those fields back, with no field come, gone
    // or renamed since (the generation they were put aside at), finds them by
    // the same names, and a query reopened once per object of a report does
    // not fold and map its names again every time.
    struct TSpareNames {
        QHash<QString, TField *> byName;
        QHash<QString, TField *> bySpelling;
        std::uint64_t generation = 0;
    };
    TSpareNames spareNames;
    static std::size_t recentPlace(const QString &name);
    TField *findRecentSpelling(const QString &name, bool &found) const;
    bool hasCalcFields = false;

    // records and their order
    TRecordStore store;
    std::vector<std::uint32_t> natural;   // live slots in the order they were added
    std::vector<std::uint32_t> order;     // live slots in index order (when an index is set)
    std::vector<std::uint32_t> pending;   // posted slots not yet merged into `order`
    std::vector<std::uint32_t> view;      // shown slots while a filter or range is on
    bool orderDirty = true;
    bool viewActive = false;
    bool viewDirty = true;
    quint64 version = 1;                  // grows with every change of rows, order or filter

    // cursor
    TDataSetState state = dsInactive;
    std::int64_t curSlot = -1;
    int curPos = -1;
    bool posStale = false;
    bool ensuring = false;                // ensure() is running (filter handlers must not re-enter it)
    bool bof = true;
    bool eof = true;

    // the edited record
    std::vector<QVariant> buffer;
    std::vector<QVariant> oldBuffer;
    bool modified = false;
    bool appending = false;
    std::int64_t insertBeforeSlot = -1;
    std::vector<QVariant> scratch;
    // A fill column by column: its first slot and number of slots.
    std::uint32_t fillFirst = 0;
    std::uint32_t fillCount = 0;
    // Where the fill puts the values of each field definition: the store
    // column and the kind both it and its field keep (typed false: the field
    // keeps another kind, or there is no field), and the longest text kept.
    struct TFillTarget {
        int column = -1;
        TRecordStore::Kind kind = TRecordStore::Kind::Variant;
        bool typed = false;
        qsizetype longest = 0;
    };
    std::vector<TFillTarget> fillTargets;
    // Moments of the fill that the store keeps as local time only (slot,
    // column): the fields are computed from them as they were given.
    std::map<std::pair<std::uint32_t, int>, QVariant> fillMoments;
    // The last moment of the fill given to a field of another type (a date
    // text) and what the field made of it: a column repeats its dates.
    struct TFillMoment {
        int column = -1;
        QDateTime moment;
        QVariant converted;
    } fillMoment;

    // calculating and filtering a record that is not the current one
    std::vector<QVariant> *workBuffer = nullptr;
    std::uint32_t workSlot = 0;

    // filter
    QString filterText;
    bool filtered = false;
    TFilterOptions filterOptions;
    std::shared_ptr<TFilterExpression> filterExpression;

    // indexes
    TIndexDefs indexDefs;
    QString indexName;
    QString indexFieldNames;
    std::vector<KeyPart> keys;

    // aggregates
    TAggregates aggregates;
    bool aggregatesActive = false;

    // master-detail
    QPointer<TDataSource> masterSource;
    QString masterFields;
    QMetaObject::Connection masterConnection;
    QMetaObject::Connection masterReplacedConnection;
    bool rangeOn = false;
    bool rangeEmpty = false;              // master closed or empty: nothing shown
    std::vector<int> rangeColumns;
    std::vector<QVariant> rangeValues;

    // controls
    int disableCount = 0;
    bool changedWhileDisabled = false;
    QList<QPointer<TDataSource>> dataSources;

    // --- helpers ---
    [[noreturn]] void error(const char *method, const QString &text) const { q->DatabaseError(method, text); }
    void checkActive(const char *method) const;
    bool isEditing() const { return state == dsEdit || state == dsInsert; }

    // order and view
    const std::vector<std::uint32_t> &base() const { return keys.empty() ? natural : order; }
    // The rows shown, brought up to date first. Every field read and row
    // count asks: the usual case, nothing to bring up to date, is answered
    // here without a call.
    const std::vector<std::uint32_t> &shown()
    {
        ensure();
        return viewActive ? view : base();
    }
    void ensure()
    {
        if (ensuring || upToDate())
            return;
        bringUpToDate();
    }
    bool upToDate() const
    {
        const bool orderWork = !keys.empty() && (orderDirty || !pending.empty());
        return !orderWork && !(viewActive && viewDirty) && !posStale;
    }
    void bringUpToDate();
    void mergePending();
    void rebuildView();
    void invalidateView();
    void invalidateOrder();
    bool keyLess(std::uint32_t a, std::uint32_t b) const;
    int keyCompare(std::uint32_t a, std::uint32_t b, const std::vector<KeyPart> &parts, int count) const;
    bool passes(std::uint32_t slot);
    bool inRange(std::uint32_t slot) const;
    void updateViewActive();
    void removeSlot(std::vector<std::uint32_t> &list, std::uint32_t slot);
    void resetCursor();
    void setPos(int pos);
    int find(std::uint32_t slot);

    // fields and store
    void createFields();
    // Drops the default fields at close; when no one changed them they are
    // kept aside, and an open on the same definitions takes them back (a
    // query opened once per object of a report would make them every time).
    void destroyDefaultFields();
    bool takeSpareFields();
    void deleteSpareFields();
    void bindStore();
    TField *findField(const QString &name) const;
    // The field of a case-folded, trimmed name; null when none.
    TField *findFolded(const QString &folded) const;
    // A field came, went or was renamed: the name maps are built again.
    void fieldNamesChanged()
    {
        fieldsByName.clear();
        fieldsBySpelling.clear();
        ++spellingGeneration;
    }
    // A field name as the name maps hold it: case-folded. Names are mostly
    // plain ASCII, folded here without Qt's per-character tables (a query
    // opened once per object of a report makes its fields every time).
    static QString foldedName(const QString &name);
    // A data or calculated field was added: it joins the built name map under
    // its case-folded name.
    void fieldAdded(TField *field, const QString &folded);
    QList<TField *> fieldList(const QString &names, const char *method) const;
    QVariant readValue(const TField *field);
    // readValue(field).isNull() without building the value: a browsed
    // record's null mark comes from the store.
    bool isNullValue(const TField *field);
    void writeValue(TField *field, const QVariant &value);
    void calcRecord(std::vector<QVariant> &record);
    // The one field whose value the edited record changed (calculated and
    // lookup fields count); null when none or several changed, or when
    // aggregates (which follow every record) are defined.
    TField *soleChangedField() const;
    void writeRecord(std::uint32_t slot, const std::vector<QVariant> &record);
    void loadRecord(std::uint32_t slot, std::vector<QVariant> &record) const;
    std::uint32_t appendStored(const std::vector<QVariant> &record);
    // A slot whose values are written joins the natural order, the pending
    // sort and the shown rows.
    void noteAppended(std::uint32_t slot);
    // A beat of long work after every few thousand new slots.
    static void beatEvery(std::uint32_t slot);

    // indexes, filter, range
    std::vector<KeyPart> keyParts(const QString &fields, TIndexOptions options, const QString &descFields,
                                  const QString &caseInsFields, const char *method) const;
    void applyIndex();
    void resolveFilter(const char *method);
    void checkUnique(std::uint32_t slot);
    void applyRange();

    // searching
    int locate(const QList<TField *> &fields, const QVariantList &values, TLocateOptions options);

    // aggregates
    QVariant aggregateValue(const TAggregate *aggregate, int pos);
    bool aggregateInUse(const TAggregate *aggregate) const;

    // scrolling
    void scrollTo(int pos);
};
