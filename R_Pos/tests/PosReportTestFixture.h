#pragma once
// A fixture for the point-of-service report modules on the demo database
// (PluginReportTest): the objects lists as the main window shows them (points
// of service or groups, the given IDs marked), and a saved sheet that a user
// can hand on.

#include "PluginReportTest.h"
#include "PosObjectsList.h"
#include "PosTestSupport.h"
#include "ProcSpy.h"
#include "UnresolvedReferences.h"
#include "uEXLBaseQelRep_POS.h"

#include "data/ClientDataSet.h"
#include "xls/BandReport.h"
#include "xls/BandReportDictionary.h"

#include <QSet>
#include <QTemporaryDir>

#include <memory>

class PosReportTest : public PluginReportTest<TFakePosWindow> {
public:
    PosReportTest() { m_goodsTicked = true; }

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

    // The first sheet of a report saved to a file of its own (ReadBack).
    static QJsonObject SavedBook(TEXLBaseQelRep_POS &report)
    {
        QTemporaryDir out;
        const QString fileName = out.filePath(QStringLiteral("book.xlsx"));
        EXPECT_TRUE(report.Save(fileName));
        return ReadBack(fileName);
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
};
