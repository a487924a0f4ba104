#pragma once
// The cards of one report run, gathered as a whole before anything is
// written: the rows of the window's objects table and the run's card list on
// the server are then filled at once, instead of a table row and a server
// call per card.

#include "uReportLinesDataSet.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class TDataSet;
class TField;
class TOraPackage;

// The objects table of the card window: an in-memory table that also takes a
// whole run's rows at once (a bulk append of the shown rows, or row by row).
class TCardObjectsTable : public TReportLinesDataSet {
    Q_OBJECT
public:
    explicit TCardObjectsTable(QObject *owner = nullptr);

    // Appends a row (values in field order, as AppendRecord takes them)
    // without telling anyone; Appended() ends a batch.
    void AppendValues(const std::vector<QVariant> &values);
    // The rows appended since the last batch show, and the table stands on
    // the last one, as appending them one by one leaves it.
    void Appended();
};

// The cards of one run: each becomes a row of the objects table as it is
// read, and the whole list goes to the server in one call at the end.
class TCardRunObjects {
public:
    explicit TCardRunObjects(TCardObjectsTable *table);
    ~TCardRunObjects();
    TCardRunObjects(const TCardRunObjects &) = delete;
    TCardRunObjects &operator=(const TCardRunObjects &) = delete;

    // The current row of `source` (as it stands, also while edited), under the
    // given sub-group (-1 and "" outside group mode).
    void AddCurrent(TDataSet *source, double groupId, const QString &groupName);
    // Every row that `source` shows, in its order, read where it is: the data
    // set does not move, so its controls and scroll handlers stay still. A
    // pending edit is ended first, as moving would. The rows go into the table
    // in one bulk append. The run's progress window steps as it does over any
    // walk of the objects; a cancel raises the user break, and the table then
    // takes none of the rows read.
    void AddShown(TDataSet *source);

    int Count() const { return int(m_cards.size()); }

    // Ends the table's batch and adds the gathered cards to the server list of
    // the data type in one call of `package` (QEL_REPORT_TEMP_PACK), each as
    // ins_x$array adds one: the card number, the sub-group's number and name,
    // an empty caption.
    void Finish(TOraPackage *package, const QString &schema, const QString &dataType);

private:
    // Where a column of the table takes its value from.
    enum class TSource { Mark, GroupId, GroupName, Field, Expiry, None };
    struct TColumn {
        TSource Source = TSource::None;
        TField *Field = nullptr;
    };
    struct TCard {
        qint64 Number; // the card number: 19 digits stay whole
        double GroupId;
        QString GroupName;
    };

    std::vector<TColumn> Plan(const TDataSet *source) const;
    // One row of the table and one card; `value` reads a field of the row.
    // Without `rows` the row is appended alone.
    template <typename TRead>
    void Add(const std::vector<TColumn> &plan, TField *number, double groupId, const QString &groupName,
             const TRead &value, TReportLinesDataSet::TAppend *rows = nullptr);
    // The expiry date as the table keeps it (day.month.year), read from the
    // card list's value as a field reads a date and time.
    QVariant ExpiryText(const QVariant &value);
    void SendList(TOraPackage *package, const QString &schema, const QString &dataType) const;

    TCardObjectsTable *m_table;
    bool m_finished = false;
    QStringList m_names;
    std::vector<QVariant> m_row;
    std::vector<TCard> m_cards;
    QHash<QString, QVariant> m_expiryTexts;
};
