#pragma once
// The report module tests of a plug-in on the demo server, through a stand-in
// of the plug-in's main window (`TWindow`, with its report parameters in
// `Params`): the parameters module double with the demo server's constants
// and the template folder, a module made over the objects and prepared for the
// demo period, and the first sheet of a saved workbook read back with openpyxl.

#include "PythonJson.h"
#include "RegionalTestSupport.h"

#include "data/DataSet.h"
#include "data/Field.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>

#include <functional>

// The demo period of the report tests; the same as the servicing lines' text
// bounds, and as a condition on a servicing line `L`.
inline const QDateTime kReportFrom(QDate(2026, 11, 1), QTime(0, 0));
inline const QDateTime kReportTo(QDate(2026, 11, 3), QTime(23, 59, 59));
inline const QString kReportFromText = QStringLiteral("2026-11-01 00:00:00");
inline const QString kReportToText = QStringLiteral("2026-11-03 23:59:59");
inline const QString kReportPeriodSql = QStringLiteral(" L.DATEOF BETWEEN '2026-11-01 00:00:00' AND '2026-11-03 23:59:59' ");

template <class TWindow>
class PluginReportTest : public ServerSessionTest {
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

    // A module of type T prepared over the objects, with the options set first.
    template <class T>
    TDataModulePtr<T> Prepared(TDataSet *objects, const QString &title, const std::function<void(T &)> &options = {})
    {
        TDataModulePtr<T> report(Create<T>(&m_window, objects, kSchema, m_session.get()));
        report->ReportParams = &m_window.Params;
        report->SetShowProgress(false);
        report->SetPeriod(kReportFrom, kReportTo);
        report->SetTitle(title);
        if constexpr (requires { report->FUseIBSTrn; }) {
            if (m_goodsTicked)
                report->FUseIBSTrn = true;
        }
        if (options)
            options(*report);
        report->Prepare();
        return report;
    }

    // The first sheet of a workbook: its cells (value by coordinate), their
    // number formats, merged ranges, hidden rows and column widths (0 for a
    // hidden column).
    static QJsonObject ReadBack(const QString &fileName)
    {
        const QString script = QStringLiteral(
            "import json, sys, openpyxl\n"
            "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
            "print(json.dumps({'cells': {c.coordinate: c.value for row in ws.iter_rows() for c in row if c.value is not None},"
            " 'formats': {c.coordinate: c.number_format for row in ws.iter_rows() for c in row if c.value is not None},"
            " 'merges': sorted(str(m) for m in ws.merged_cells.ranges),"
            " 'hidden': [r for r, d in ws.row_dimensions.items() if d.hidden],"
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
    TWindow m_window;

protected:
    // "Учитывать товарные транзакции" ticked in every module that has it, so
    // that a report counts every line, goods included, unless the test's
    // options untick it.
    bool m_goodsTicked = false;
};
