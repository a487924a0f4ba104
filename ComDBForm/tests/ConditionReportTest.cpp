// The metrics report run from the condition dialog in report-only use: the
// workbook shown holds one detail row per marked result row, and the
// condition lines of the search reach its header.

#include "uSelectXZ.h"
#include "uXZEdit.h"

#include "ServerSessionTest.h"

#include "ComDBForm_QEL.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "vcl/ActnList.h"
#include "vcl/Buttons.h"
#include "vcl/StdCtrls.h"
#include "vcl/WindowDriver.h"
#include "xls/ExcelHooks.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

class ConditionReportTest : public ServerSessionTest {
protected:
    void SetUp() override
    {
        ServerSessionTest::SetUp();
        // The volatile local makes the test take the address of _GetIntParamDM, so that export has
        // to be linked in, and the assertion stops the test if it resolves to null.
        TGetIntParamDMExport volatile linked = &_GetIntParamDM;
        ASSERT_NE(linked, nullptr);
        // The report templates directory appears as ReportTemplates under the host path, which is
        // where the parameters module looks by default.
        QFile::link(QStringLiteral(QEL_REPORT_TEMPLATES), m_host.Path() + QStringLiteral("/ReportTemplates"));
        // The search period covers all servicing data: the single row from MIN/MAX gives the first
        // and last DATEOF.
        const QVariantList period =
            m_session->Select(QStringLiteral("SELECT MIN(DATEOF), MAX(DATEOF) FROM SERVICING_LINE"), {}).Rows.value(0);
        // left(10) keeps only the yyyy-MM-dd part of the timestamp text, and the time is set to
        // midnight, so both bounds are whole days.
        m_from = QDateTime(QDate::fromString(period.at(0).toString().left(10), Qt::ISODate), QTime(0, 0));
        m_to = QDateTime(QDate::fromString(period.at(1).toString().left(10), Qt::ISODate), QTime(0, 0));
    }
    QDateTime m_from, m_to;
};

TEST_F(ConditionReportTest, TheReportButtonBuildsTheMarkedRowsWithTheConditions)
{
    QString shown;
    // The hook records the workbook file name instead of opening it, and the previous hook is kept
    // so it can be put back.
    const TShowWorkbookHook previous = SetShowWorkbookHook([&shown](const QString &file) { shown = file; });
    int marked = 0;
    bool enabledBefore = true;
    // This runs when the condition dialog is shown modally; it drives the dialog itself and
    // returns mrCancel, which is why SelectByCondition is expected to return false.
    TModalHookScope hook([&](TCustomForm &form) {
        auto &dialog = static_cast<TSelectXZ &>(form);
        // A linger of 0 closes the progress window at once, so the search does not wait.
        dialog.SetProgressLinger(0);
        enabledBefore = dialog.GetMetricsReport->Enabled();
        dialog.CB_SumTrnCard->SetChecked(true);
        // With the checkbox set, the range 1 to 999999999 admits almost every value, so the search
        // returns rows to mark.
        dialog.Edit3_To->SetText(QStringLiteral("1"));
        dialog.Edit3_Do->SetText(QStringLiteral("999999999"));
        dialog.BitBtn1Click();
        TDataSet *result = dialog.VT_Get_Rcheck;
        // The first result row is switched to "-", so the report must leave out at least one row
        // that the search returned.
        result->First();
        result->Edit();
        result->FieldByName(QStringLiteral("RCHECK"))->SetAsString(QStringLiteral("-"));
        result->Post();
        // Only rows still marked "+" are counted, and this count is what the detail rows are
        // checked against.
        for (result->First(); !result->Eof(); result->Next())
            marked += result->FieldByName(QStringLiteral("RCHECK"))->AsString() == QLatin1String("+");
        EXPECT_TRUE(dialog.GetMetricsReport->Enabled());
        EXPECT_TRUE(dialog.BitBtnReport->Visible());
        dialog.BitBtnReport->Click();
        return mrCancel;
    });
    QDateTime begin = m_from, end = m_to;
    EXPECT_FALSE(SelectByCondition(ckPOS, m_session.get(), kSchema, nullptr, QString(), begin, end));
    // The hook is restored before the assertions, because an ASSERT that fails returns early.
    SetShowWorkbookHook(previous);
    EXPECT_FALSE(enabledBefore);
    ASSERT_FALSE(shown.isEmpty());
    ASSERT_GT(marked, 0);

    // The script slices column F from index 15, which is row 16, and keeps cells whose column H
    // (column 8) is filled as well; the header texts come from rows 1 to 14.
    const QString script = QStringLiteral(
        "import json, sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
        "f = [c.value for c in ws['F'][15:] if c.value is not None and ws.cell(c.row, 8).value is not None]\n"
        "texts = [str(c.value) for row in ws.iter_rows(max_row=14) for c in row if c.value is not None]\n"
        "print(json.dumps({'detail': len(f), 'header': texts}, default=str))\n");
    QProcess python;
    python.start(QStringLiteral(QEL_SYSTEM_PYTHON), {QStringLiteral("-c"), script, shown});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject sheet = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    // The detail rows, and the summary row under them (sums of H).
    EXPECT_GE(sheet.value(QStringLiteral("detail")).toInt(), marked);
    EXPECT_LE(sheet.value(QStringLiteral("detail")).toInt(), marked + 1);
    // The texts are joined with '|' so that a failure message shows the whole header on one line.
    const QString header = sheet.value(QStringLiteral("header")).toVariant().toStringList().join(u'|');
    // The condition texts of the search must appear among the header cells.
    EXPECT_TRUE(header.contains(ResStr(rstrCardsCountServicing))) << header.toStdString();
    EXPECT_TRUE(header.contains(ResStr(rstrTakingIntoAccountAllServices))) << header.toStdString();
}

} // namespace
