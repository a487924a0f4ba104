#pragma once
// A fixture for the client report modules on the demo database: the objects
// data set as the main window hands it over (every client given), a module
// prepared through the stand-in main window, and a saved workbook read back
// with openpyxl.

#include "AmountClientObjects.h"
#include "AmountTestSupport.h"
#include "ProcSpy.h"
#include "PythonJson.h"
#include "RegionalTestSupport.h"
#include "UnresolvedReferences.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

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

inline const QDateTime kAmountRepFrom(QDate(2026, 11, 1), QTime(0, 0));
inline const QDateTime kAmountRepTo(QDate(2026, 11, 3), QTime(23, 59, 59));
inline const QString kAmountRepPeriodSql =
    QStringLiteral(" L.DATEOF BETWEEN '2026-11-01 00:00:00' AND '2026-11-03 23:59:59' ");
// A condition on a servicing line `L` that leaves the goods lines out.
inline const QString kNotGoodsSql = QStringLiteral(" AND L.ID_SERVICE NOT IN (SELECT ID FROM SERVICE WHERE SERVICE_TYPE = 'good') ");

class AmountReportTest : public ServerSessionTest {
public:
    void SetUp() override
    {
        ServerSessionTest::SetUp();
        m_fake = IParamDMPtr(new TFakeParamDM);
        Fake().AddServerConstants();
        Fake().Params.AddParam(ptString, QStringLiteral("COM_SETTINGS&RepTmpltFldr"))
            ->SetAsString(QStringLiteral(QEL_TEST_HOST_DIR) + QStringLiteral("/ReportTemplates"));
    }
    TFakeParamDM &Fake() { return static_cast<TFakeParamDM &>(*m_fake); }

    // The objects data set of the given clients (all when empty), as the window
    // builds it: every row marked.
    std::unique_ptr<TClientDataSet> Clients(const QList<int> &ids = {})
    {
        return AmountClientObjects(*m_session, [&ids](qint64 id) { return ids.isEmpty() || ids.contains(int(id)); });
    }

    // A module of type T prepared over the objects, with the options set first.
    template <class T>
    std::unique_ptr<T, TDataModuleFree> Prepared(TDataSet *objects, const QString &title,
                                                 const std::function<void(T &)> &options = {})
    {
        std::unique_ptr<T, TDataModuleFree> report(Create<T>(&m_window, objects, kSchema, m_session.get()));
        report->ReportParams = &m_window.Params;
        report->SetShowProgress(false);
        report->SetPeriod(kAmountRepFrom, kAmountRepTo);
        report->SetTitle(title);
        // "Учитывать товарные транзакции" ticked, so that a report counts every
        // line, goods included, unless the test's options untick it.
        if constexpr (requires { report->FUseIBSTrn; })
            report->FUseIBSTrn = true;
        if (options)
            options(*report);
        report->Prepare();
        return report;
    }

    // The cells of the first sheet of a workbook (value by coordinate) and its
    // column widths (0 for a hidden column).
    static QJsonObject ReadBack(const QString &fileName)
    {
        const QString script = QStringLiteral(
            "import json, sys, openpyxl\n"
            "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
            "print(json.dumps({'cells': {c.coordinate: c.value for row in ws.iter_rows() for c in row if c.value is not None},"
            " 'formats': {c.coordinate: c.number_format for row in ws.iter_rows() for c in row if c.value is not None},"
            " 'widths': {k: 0 if v.hidden else v.width for k, v in ws.column_dimensions.items()}}, default=str))\n");
        return PythonJson(script, {fileName}).object();
    }

    // The numbers of column `col` on the rows whose column A shows `label`.
    static QList<double> RowsLabelled(const QJsonObject &cells, const QString &label, const QString &col)
    {
        QList<double> values;
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            if (!it.key().startsWith(u'A') || it.key().mid(1).toInt() == 0 || it.value().toString() != label)
                continue;
            values << cells.value(col + it.key().mid(1)).toDouble();
        }
        return values;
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

    static double DsSum(TDataSet *ds, const char *field)
    {
        double total = 0;
        for (ds->First(); !ds->Eof(); ds->Next())
            total += ds->FieldByName(QLatin1String(field))->AsFloat();
        return total;
    }

    IParamDMPtr m_fake;
    TParamDMHookScope m_hook{[this](IParamDMPtr &module, TOraSession *, const QString &) {
        module = m_fake;
        return true;
    }};
    TFakeAmountWindow m_window;
};
