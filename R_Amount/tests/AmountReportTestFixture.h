#pragma once
// A fixture for the client report modules on the demo database
// (PluginReportTest): the objects data set as the main window hands it over
// (every client given), canned cursors, and the totals rows' number formats.

#include "AmountClientObjects.h"
#include "AmountTestSupport.h"
#include "PluginReportTest.h"
#include "ProcSpy.h"
#include "UnresolvedReferences.h"

#include "data/ClientDataSet.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

// Sets the call's DATASET cursor to fixed rows of `columns` in order (no row:
// an empty cursor with those columns).
inline void SetCannedCursor(TOraCall &call, const QStringList &columns, const QList<QVariantList> &rows)
{
    QStringList parts;
    for (const QString &c : columns)
        parts << QStringLiteral("? AS %1").arg(c);
    QStringList selects;
    QVariantList binds;
    for (const QVariantList &row : rows) {
        selects << QStringLiteral("SELECT ") + parts.join(QStringLiteral(", "));
        binds += row;
    }
    if (rows.isEmpty()) {
        QStringList nulls;
        for (const QString &c : columns)
            nulls << QStringLiteral("NULL AS %1").arg(c);
        selects << QStringLiteral("SELECT %1 WHERE 0").arg(nulls.join(QStringLiteral(", ")));
    }
    call.SetCursor(QStringLiteral("DATASET"), call.Query(selects.join(QStringLiteral(" UNION ALL ")), binds));
}

// A condition on a servicing line `L` that leaves the goods lines out.
inline const QString kNotGoodsSql = QStringLiteral(" AND L.ID_SERVICE NOT IN (SELECT ID FROM SERVICE WHERE SERVICE_TYPE = 'good') ");

class AmountReportTest : public PluginReportTest<TFakeAmountWindow> {
public:
    AmountReportTest() { m_goodsTicked = true; }

    // The objects data set of the given clients (all when empty), as the window
    // builds it: every row marked.
    std::unique_ptr<TClientDataSet> Clients(const QList<int> &ids = {})
    {
        return AmountClientObjects(*m_session, [&ids](qint64 id) { return ids.isEmpty() || ids.contains(int(id)); });
    }

    // The cells holding a fraction without a number format on the rows whose
    // column A shows one of `labels` (the totals rows).
    static QStringList UnformattedTotals(const QJsonObject &book, const QStringList &labels)
    {
        const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
        const QJsonObject formats = book.value(QStringLiteral("formats")).toObject();
        QStringList rows;
        for (auto it = cells.begin(); it != cells.end(); ++it)
            if (it.key().startsWith(u'A') && it.key().mid(1).toInt() > 0 && labels.contains(it.value().toString()))
                rows << it.key().mid(1);
        QStringList unformatted;
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            const QString row = it.key().mid(it.key().indexOf(QRegularExpression(QStringLiteral("[0-9]"))));
            const double value = it.value().toDouble();
            if (rows.contains(row) && it.value().isDouble() && value != std::floor(value) &&
                formats.value(it.key()).toString() == QStringLiteral("General"))
                unformatted << it.key();
        }
        return unformatted;
    }
};
