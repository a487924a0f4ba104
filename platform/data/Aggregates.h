#pragma once
// Grouped aggregates of a data set: SUM, AVG, COUNT, MIN or MAX of one field
// over the rows of the current record's group. The group is the run of rows
// whose first GroupingLevel key fields of the index IndexName equal the
// current record's (level 0: all rows the data set shows). An aggregate is in
// use when it is active, the data set's AggregatesActive is on and IndexName
// is empty or the current index; otherwise its value is null. Values follow
// inserts, edits, deletes and filters.

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class TDataSet;

class TAggregate {
public:
    TAggregate(TDataSet *dataSet, const QString &name, const QString &expression, int groupingLevel = 0,
               const QString &indexName = QString());
    ~TAggregate();

    const QString &AggregateName() const { return m_name; }
    const QString &Expression() const { return m_expression; }
    // Raises EDatabaseError for an expression that is not FUNC(FIELD) or COUNT(*).
    void SetExpression(const QString &expression);
    int GroupingLevel() const { return m_groupingLevel; }
    void SetGroupingLevel(int level);
    const QString &IndexName() const { return m_indexName; }
    void SetIndexName(const QString &name);
    bool Active() const { return m_active; }
    void SetActive(bool active);
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    // The aggregate of the current record's group; null when not in use, when
    // the set is empty, or when the group holds no value (COUNT gives 0).
    QVariant Value() const;

    TDataSet *DataSet() const { return m_dataSet; }

private:
    friend class TDataSetPrivate;
    enum class Kind { Sum, Avg, Count, Min, Max };
    TDataSet *m_dataSet;
    QString m_name;
    QString m_expression;
    Kind m_kind = Kind::Sum;
    QString m_argument; // the field name; empty for COUNT(*)
    int m_groupingLevel = 0;
    QString m_indexName;
    bool m_active = false;
    int m_tag = 0;
    // Cache: the group's first and last position and the data version it was computed at.
    mutable quint64 m_cacheVersion = 0;
    mutable int m_cacheFirst = -1;
    mutable int m_cacheLast = -1;
    mutable QVariant m_cacheValue;
};

class TAggregates {
public:
    explicit TAggregates(TDataSet *dataSet) : m_dataSet(dataSet) {}
    TAggregate *Add(const QString &name, const QString &expression, int groupingLevel = 0,
                    const QString &indexName = QString());
    void Clear();
    void Remove(TAggregate *aggregate);
    int Count() const { return int(m_items.size()); }
    TAggregate *Items(int index) const { return m_items.at(index).get(); }
    TAggregate *Find(const QString &name) const; // without case; nullptr when absent

private:
    TDataSet *m_dataSet;
    std::vector<std::unique_ptr<TAggregate>> m_items;
};
