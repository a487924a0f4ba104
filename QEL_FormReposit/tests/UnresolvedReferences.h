#pragma once
// The cell texts of a workbook read back (value by coordinate) that still
// hold a reference of the template: the report's field sign followed by a
// name ("#DS.CNT_2", "#resActivity", "_POS_or_Group"), which the build left
// as it stood. A finished sheet has none.

#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

inline QStringList UnresolvedReferences(const QJsonObject &cells, QChar sign = u'#')
{
    const QRegularExpression reference(QRegularExpression::escape(QString(sign)) + QStringLiteral("[A-Za-z]"));
    QStringList found;
    for (auto it = cells.begin(); it != cells.end(); ++it)
        if (it.value().isString() && it.value().toString().contains(reference))
            found << it.key() + QStringLiteral(": ") + it.value().toString();
    return found;
}
