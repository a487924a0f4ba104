#pragma once
// A fixture for the point-of-service report modules on the demo database: the
// objects lists as the main window shows them (points of service or groups, the
// given IDs marked), a module prepared through the stand-in main window, and a
// saved workbook read back with openpyxl.

#include "PosObjectsList.h"
#include "PosTestSupport.h"
#include "ProcSpy.h"
#include "PythonJson.h"
#include "RegionalTestSupport.h"
#include "UnresolvedReferences.h"
#include "uEXLBaseQelRep_POS.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "xls/BandReport.h"
#include "xls/BandReportDictionary.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

inline const QDateTime kPosRepFrom(QDate(2026, 11, 1), QTime(0, 0));
inline const QDateTime kPosRepTo(QDate(2026, 11, 3), QTime(23, 59, 59));
inline const QString kPosRepPeriodSql = QStringLiteral(" L.DATEOF BETWEEN '2026-11-01 00:00:00' AND '2026-11-03 23:59:59' ");

class PosReportTest : public ServerSessionTest {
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

    // The point-of-service list as the window shows it, the given IDs marked.
    std::unique_ptr<TClientDataSet> PosList(const QList<int> &marked)
    {
        return PosObjectsList(*m_session, [&marked](int id) { return marked.contains(id); });
    }

    // The groups list as the window shows it, the given IDs marked.
    std::unique_ptr<TClientDataSet> GroupList(const QList<int> &marked)
    {
        auto ds = std::make_unique<TClientDataSet>();
        for (const char *name : {"RCHECK", "NAME", "FULLNAME", "FIRM_INN", "FIRM_KPP", "DOGOVOR", "FULLFIRM_NAME",
                                 "FIRM_NAME", "FIRM_ADDRES", "FIELD_FOR_FIND", "DESCRIPTION"})
            ds->FieldDefs().Add(QLatin1String(name), ftString, 200);
        for (const char *name : {"ID", "ID_FIRM", "AGENT_PERCENT"})
            ds->FieldDefs().Add(QLatin1String(name), ftFloat);
        ds->CreateDataSet();
        const TOraRowSet rows = m_session->Select(
            QStringLiteral("SELECT NAME, FULLNAME, FIRM_INN, FIRM_KPP, DOGOVOR, FULLFIRM_NAME, FIRM_NAME, FIRM_ADDRES, "
                           "FIELD_FOR_FIND, DESCRIPTION, ID, ID_FIRM, AGENT_PERCENT FROM V_QEL_POSGROUP ORDER BY ID"),
            {});
        for (const QVariantList &row : rows.Rows)
            ds->AppendRecord(QVariantList{marked.contains(row.at(10).toInt()) ? QStringLiteral("+") : QStringLiteral("-")}
                             + row);
        return ds;
    }

    // A module of type T prepared over the objects, with the options set first.
    template <class T>
    std::unique_ptr<T, TDataModuleFree> Prepared(TDataSet *objects, const QString &title,
                                                 const std::function<void(T &)> &options = {})
    {
        std::unique_ptr<T, TDataModuleFree> report(Create<T>(&m_window, objects, kSchema, m_session.get()));
        report->ReportParams = &m_window.Params;
        report->SetShowProgress(false);
        report->SetPeriod(kPosRepFrom, kPosRepTo);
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

    // The first sheet of a workbook: its cells (value by coordinate), merged
    // ranges, hidden rows and column widths (0 for a hidden column).
    static QJsonObject ReadBack(const QString &fileName)
    {
        const QString script = QStringLiteral(
            "import json, sys, openpyxl\n"
            "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
            "print(json.dumps({'cells': {c.coordinate: c.value for row in ws.iter_rows() for c in row if c.value is "
            "not None},"
            " 'merges': sorted(str(m) for m in ws.merged_cells.ranges),"
            " 'hidden': [r for r, d in ws.row_dimensions.items() if d.hidden],"
            " 'widths': {k: 0 if v.hidden else v.width for k, v in ws.column_dimensions.items()}}, default=str))\n");
        return PythonJson(script, {fileName}).object();
    }
    // The same of a report saved to a file of its own.
    static QJsonObject SavedBook(TEXLBaseQelRep_POS &report)
    {
        QTemporaryDir out;
        const QString fileName = out.filePath(QStringLiteral("book.xlsx"));
        EXPECT_TRUE(report.Save(fileName));
        return ReadBack(fileName);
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

    // The report's legend lines (its filled legend fields) that no cell shows.
    static QStringList LegendLinesNotShown(TEXLBaseQelRep_POS &report, const QJsonObject &cells)
    {
        QSet<QString> shown;
        for (auto it = cells.begin(); it != cells.end(); ++it)
            shown.insert(it.value().toString());
        QStringList missing;
        for (int line = 1;; ++line) {
            const TEXLDictField *field = report.ExlReport->Dictionary().Find(TEXLBaseQvComReport_Qel::LegendFieldName(line));
            if (!field)
                break;
            if (!field->Text().isEmpty() && !shown.contains(field->Text()))
                missing << field->Text();
        }
        return missing;
    }

    // A sheet a user can hand on: no reference left, every legend line shown.
    static void ExpectFinishedSheet(TEXLBaseQelRep_POS &report, const QJsonObject &cells)
    {
        EXPECT_EQ(UnresolvedReferences(cells, report.ExlReport->FieldSign()), QStringList());
        EXPECT_EQ(LegendLinesNotShown(report, cells), QStringList());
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
    TFakePosWindow m_window;
};
