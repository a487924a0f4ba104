#include "data/Aggregates.h"

#include "data/DataSet.h"
#include "data/DataSetPrivate.h"

#include <QRegularExpression>

TAggregate::TAggregate(TDataSet *dataSet, const QString &name, const QString &expression, int groupingLevel,
                       const QString &indexName)
    : m_dataSet(dataSet), m_name(name), m_groupingLevel(groupingLevel), m_indexName(indexName)
{
    if (!expression.isEmpty())
        SetExpression(expression);
}

TAggregate::~TAggregate() = default;

void TAggregate::SetExpression(const QString &expression)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(SUM|AVG|COUNT|MIN|MAX)\s*\(\s*(\*|\[[^\]]+\]|[A-Za-z_][\w$#]*)\s*\)\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = pattern.match(expression);
    if (!match.hasMatch())
        throw EDatabaseError(QStringLiteral("TAggregate.SetExpression: %1: Unsupported aggregate expression '%2'")
                                 .arg(m_name, expression));
    const QString function = match.captured(1).toUpper();
    QString argument = match.captured(2);
    if (argument.startsWith(QLatin1Char('[')))
        argument = argument.mid(1, argument.size() - 2).trimmed();
    if (argument == QLatin1String("*")) {
        if (function != QLatin1String("COUNT"))
            throw EDatabaseError(QStringLiteral("TAggregate.SetExpression: %1: Unsupported aggregate expression '%2'")
                                     .arg(m_name, expression));
        argument.clear();
    }
    if (function == QLatin1String("SUM"))
        m_kind = Kind::Sum;
    else if (function == QLatin1String("AVG"))
        m_kind = Kind::Avg;
    else if (function == QLatin1String("COUNT"))
        m_kind = Kind::Count;
    else if (function == QLatin1String("MIN"))
        m_kind = Kind::Min;
    else
        m_kind = Kind::Max;
    m_expression = expression;
    m_argument = argument;
    m_cacheVersion = 0;
}

void TAggregate::SetGroupingLevel(int level)
{
    m_groupingLevel = level < 0 ? 0 : level;
    m_cacheVersion = 0;
}

void TAggregate::SetIndexName(const QString &name)
{
    m_indexName = name;
    m_cacheVersion = 0;
}

void TAggregate::SetActive(bool active)
{
    m_active = active;
    m_cacheVersion = 0;
}

QVariant TAggregate::Value() const
{
    if (m_expression.isEmpty() || !m_dataSet->Active())
        return QVariant();
    TDataSetPrivate *d = m_dataSet->d.get();
    d->shown();
    return d->aggregateValue(this, d->curPos);
}

TAggregate *TAggregates::Add(const QString &name, const QString &expression, int groupingLevel,
                             const QString &indexName)
{
    m_items.push_back(std::make_unique<TAggregate>(m_dataSet, name, expression, groupingLevel, indexName));
    return m_items.back().get();
}

void TAggregates::Clear()
{
    m_items.clear();
}

void TAggregates::Remove(TAggregate *aggregate)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (it->get() == aggregate) {
            m_items.erase(it);
            return;
        }
    }
}

TAggregate *TAggregates::Find(const QString &name) const
{
    for (const auto &item : m_items) {
        if (item->AggregateName().compare(name, Qt::CaseInsensitive) == 0)
            return item.get();
    }
    return nullptr;
}
