// End to end on a demo database: the regional data module sends the marked
// points of service, a regional report whose procedure joins X$ARRAY with the
// servicing lines is prepared and saved, and the workbook is read back with
// openpyxl. The parameters module is the real one of ComDBForm_QEL.so.

#include "ServerSessionTest.h"

#include "ComDBForm_QEL.h"
#include "uEXLBaseQvComReport_Qel.h"
#include "uItemID.h"
#include "uQel_ComDataModule.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraStoredProc.h"
#include "ora/ProcRegistry.h"
#include "xls/BandReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cmath>

namespace {

void RegisterRegionalTestProcedure()
{
    // A static local initialised by a lambda runs the registration only once per process, however
    // often the function is called, so the procedure is never registered twice.
    static const bool registered = [] {
        TOraProcRegistry::Instance().Register(TProcDecl(
            QStringLiteral("QEL_REGIONAL_TEST"), QStringLiteral("GET_LINES"),
            {{QStringLiteral("PDT1"), TOraDataType::DateTime, TParamDirection::In},
             {QStringLiteral("PDT2"), TOraDataType::DateTime, TParamDirection::In},
             {QStringLiteral("DATASET"), TOraDataType::Cursor, TParamDirection::Out}},
            [](TOraCall &call) {
                // The DateTime inputs are turned into "yyyy-MM-dd HH:mm:ss" text for comparison
                // with DATEOF, the same form the test binds for its expected sums.
                const auto iso = [&call](const char *name) {
                    return call.In(QLatin1String(name)).toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                };
                // One row per point and service, sorted by ID_POS then service id, so all rows of
                // one point are adjacent; the group band on POS_ID depends on that order. Amounts
                // are rounded to 3 decimals and sums to 2.
                call.SetCursor(QStringLiteral("DATASET"),
                               call.Query(QStringLiteral(
                                              "SELECT L.ID_POS, P.NAME AS POS_NAME, S.NAME AS SERVICE, "
                                              "       ROUND(SUM(L.AMOUNT), 3) AS AMOUNT, "
                                              "       ROUND(SUM(L.AFTER_SUMPRICE), 2) AS SUMPRICE "
                                              "  FROM SERVICING_LINE L "
                                              "  JOIN X$ARRAY X ON X.DATA_TYPE = 'POS' AND X.ID = L.ID_POS "
                                              "  JOIN POS P ON P.ID = L.ID_POS JOIN SERVICE S ON S.ID = L.ID_SERVICE "
                                              " WHERE L.DATEOF >= ? AND L.DATEOF <= ? "
                                              " GROUP BY L.ID_POS, P.NAME, S.ID, S.NAME ORDER BY L.ID_POS, S.ID"),
                                          {iso("PDT1"), iso("PDT2")}));
            }));
        // The value only gives the static something to initialise; the work is the lambda's side
        // effect.
        return true;
    }();
    (void)registered;
}

// A regional report over the test template: one call of its procedure for
// the whole selection, a group per point of service.
class TTestRegionalReport : public TEXLBaseQvComReport_Qel {
    Q_OBJECT
public:
    TTestRegionalReport(TOraSession *session) : TEXLBaseQvComReport_Qel(nullptr, nullptr, kSchema, session) {}

    TEXLReport *ExlRep = nullptr;
    TClientDataSet *DS = nullptr;
    TOraStoredProc *MainProc = nullptr;

    void AddCaptionGroups() override
    {
        TEXLBaseQvComReport_Qel::AddCaptionGroups();
        SetCaptionGroups(CaptionMask() | (1u << 4) | (1u << 7) | (1u << 10) | (1u << 11));
    }
    void AddLegendFlags() override { LegendFlags |= lgPOS; }
    // The item is ignored: with counting by items off there is one call for the whole selection,
    // and it is bound to the report period from SetPeriod. Prepare must come before the parameters
    // are looked up by name.
    void SetItemParams(TDBItem *) override
    {
        MainProc->Prepare();
        MainProc->ParamByName(QStringLiteral("PDT1")).SetAsDateTime(DT1());
        MainProc->ParamByName(QStringLiteral("PDT2")).SetAsDateTime(DT2());
    }
    bool FillItemData(TDBItem *) override
    {
        // Values go into DS by position, so the order here has to match the FieldDefs added in
        // CreateComponents: ID_POS into POS_ID, POS_NAME into POS_Name, and so on.
        for (MainProc->First(); !MainProc->Eof(); MainProc->Next())
            DS->AppendRecord({MainProc->FieldByName(QStringLiteral("ID_POS"))->AsInteger(),
                              MainProc->FieldByName(QStringLiteral("POS_NAME"))->AsString(),
                              MainProc->FieldByName(QStringLiteral("SERVICE"))->AsString(),
                              MainProc->FieldByName(QStringLiteral("AMOUNT"))->AsFloat(),
                              MainProc->FieldByName(QStringLiteral("SUMPRICE"))->AsFloat()});
        // Closing after the last row leaves the procedure closed so that it can be prepared and
        // run again.
        MainProc->Close();
        return true;
    }
    void Prepare() override
    {
        TEXLBaseQvComReport_Qel::Prepare();
        CountDataCallback();
    }
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override
    {
        TEXLBaseQvComReport_Qel::DoAfterBuild(report, sheet, colCount, rowCount);
        // Formats cover rows 7 to rowCount, the first group header down to the summary. With the
        // server settings of 3 and 1 digits they produce "#,##0.000" in column C and "#,##0.0" in
        // column D, which the test checks.
        SetNumberFormat(QStringLiteral("C7"), QStringLiteral("C%1").arg(rowCount), nfkAmount);
        SetNumberFormat(QStringLiteral("D7"), QStringLiteral("D%1").arg(rowCount), nfkCurrency);
    }

protected:
    void CreateComponents() override
    {
        TEXLBaseQvComReport_Qel::CreateComponents();
        // An in-memory dataset owned by the report; it holds the procedure's rows until the
        // workbook is built by Save.
        DS = new TClientDataSet(this);
        DS->SetName(QStringLiteral("DS"));
        DS->FieldDefs().Add(QStringLiteral("POS_ID"), ftInteger);
        DS->FieldDefs().Add(QStringLiteral("POS_Name"), ftString, 100);
        DS->FieldDefs().Add(QStringLiteral("SERVICE"), ftString, 100);
        DS->FieldDefs().Add(QStringLiteral("AMOUNT"), ftFloat);
        DS->FieldDefs().Add(QStringLiteral("SUMPRICE"), ftFloat);
        DS->CreateDataSet();

        ExlRep = new TEXLReport(this);
        ExlRep->SetName(QStringLiteral("ExlRep"));
        ExlRep->SetTemplate(QStringLiteral("C:/Design/Templates/RegionalRep.xlsx"));
        ExlRep->SetTemplSheet(QStringLiteral("Regional"));
        ExlRep->SetDataSet(DS);
        TEXLReportBands &bands = ExlRep->Bands();
        // The template's rows map to bands: title A1:D6, group header row 7, detail row 8, group
        // footer row 9 and summary row 10. Header and footer repeat once per point, detail once
        // per record.
        bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:D6"));
        TEXLReportBand *header = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A7:D7"));
        header->SetGroupNumber(1);
        // Grouping on POS_ID gives a new group only when the value changes, so it relies on the
        // cursor's ORDER BY ID_POS.
        header->SetGroupField(QStringLiteral("POS_ID"));
        header->SetFooterBand(QStringLiteral("GroupFooter1"));
        bands.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A8:D8"));
        // Group number 1 and the name GroupFooter1 pair this footer with the header above.
        bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A9:D9"))->SetGroupNumber(1);
        bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A10:D10"));

        MainProc = new TOraStoredProc(this);
        MainProc->SetName(QStringLiteral("MainProc"));
        MainProc->SetSession(MainSession);
        // The package and procedure names are the ones registered by
        // RegisterRegionalTestProcedure, so the call reaches the registered handler.
        MainProc->SetStoredProcName(QStringLiteral("xxxx.QEL_REGIONAL_TEST.GET_LINES"));
    }
    void DataModuleCreate() override
    {
        TEXLBaseQvComReport_Qel::DataModuleCreate();
        // Handing ExlRep to the base class's ExlReport makes the base build and save this report.
        ExlReport = ExlRep;
        SetCountByItems(false);
    }
};

// The cells of the first sheet: value and number format by coordinate.
QJsonObject ReadBack(const QString &fileName)
{
    // The script prints one JSON object mapping each non-empty cell's coordinate to [value,
    // number_format]; default=str turns values JSON cannot hold, such as dates, into text.
    const QString script = QStringLiteral(
        "import json, sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
        "print(json.dumps({c.coordinate: [c.value, c.number_format] for row in ws.iter_rows() for c in row"
        " if c.value is not None}, default=str))\n");
    QProcess python;
    python.start(QStringLiteral(QEL_SYSTEM_PYTHON), {QStringLiteral("-c"), script, fileName});
    // A run longer than 60 seconds or a non-zero exit records a failure with Python's error output
    // and returns an empty object, which the test asserts against.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

class RegionalReportTest : public ServerSessionTest {
public:
    static void SetUpTestSuite()
    {
        ServerSessionTest::SetUpTestSuite();
        // Registration happens once before the suite's tests, after the base class has set up the
        // server session.
        RegisterRegionalTestProcedure();
    }
};

TEST_F(RegionalReportTest, MarkedPointsOfServiceGiveTheReport)
{
    // A real reference keeps the library among the program's needed ones
    // (the linker drops unreferenced libraries), so the default lookup finds
    // the export in the program's scope.
    TGetIntParamDMExport volatile linked = &_GetIntParamDM;
    ASSERT_NE(linked, nullptr);
    SetRepTmpltFldr(QStringLiteral(QEL_REGIONAL_TEMPLATES));
    // The report reads these settings as DigitsAmount and DigitsCurrency, checked just after it is
    // created, and they decide the number formats checked at the end.
    SetServerSetting(QStringLiteral("DIGITS_AFTER_POINT_AMOUNT"), 3);
    SetServerSetting(QStringLiteral("DIGITS_AFTER_POINT_CURRENCY"), 1);

    using TDataModulePtrOf = std::unique_ptr<TQel_DataModule, TDataModuleFree>;
    const TDataModulePtrOf dm(Create<TQel_DataModule>(nullptr, m_session.get(), kSchema));
    const auto posRows = m_session->Select(
        QStringLiteral("SELECT ID, NAME, FULLNAME, FIELD_FOR_FIND, POS_DEPARTMENT FROM V_QEL_POS ORDER BY ID"), {});
    QList<int> chosen;
    // The first two points that have servicing lines, so both groups get detail rows and exactly
    // two footers are expected.
    for (const QVariantList &row :
         m_session->Select(QStringLiteral("SELECT DISTINCT ID_POS FROM SERVICING_LINE ORDER BY ID_POS LIMIT 2"), {}).Rows)
        chosen << row.at(0).toInt();
    ASSERT_EQ(chosen.size(), 2);
    // The columns are the RCHECK mark followed by the five columns of V_QEL_POS in the query's
    // order, so each row is appended as the mark plus the query row unchanged.
    TClientDataSet pos;
    pos.FieldDefs().Add(QStringLiteral("RCHECK"), ftString, 1);
    pos.FieldDefs().Add(QStringLiteral("ID"), ftFloat);
    pos.FieldDefs().Add(QStringLiteral("NAME"), ftString, 100);
    pos.FieldDefs().Add(QStringLiteral("CAPTION"), ftString, 200);
    pos.FieldDefs().Add(QStringLiteral("FIELD_FOR_FIND"), ftString, 100);
    pos.FieldDefs().Add(QStringLiteral("POS_DEPARTMENT"), ftFloat);
    pos.CreateDataSet();
    // "+" marks the two chosen points and "-" all others.
    for (const QVariantList &row : posRows.Rows)
        pos.AppendRecord(QVariantList{chosen.contains(row.at(0).toInt()) ? QStringLiteral("+") : QStringLiteral("-")}
                         + row);
    // The marked points are written to the server set that the procedure joins with; this must
    // succeed before the report is prepared.
    ASSERT_TRUE(dm->ToSendBasePOSList(&pos, true, QStringLiteral("ID")));

    const QVariantList period =
        m_session->Select(QStringLiteral("SELECT MIN(DATEOF), MAX(DATEOF) FROM SERVICING_LINE"), {}).Rows.value(0);
    // Only the date part is kept, and the upper bound moves to the next midnight, so a line at
    // 15:30 on the last day still passes DATEOF <= to.
    const QDateTime from = QDateTime::fromString(period.at(0).toString().left(10), QStringLiteral("yyyy-MM-dd"));
    const QDateTime to = QDateTime::fromString(period.at(1).toString().left(10), QStringLiteral("yyyy-MM-dd")).addDays(1);

    using TReportPtr = std::unique_ptr<TTestRegionalReport, TDataModuleFree>;
    const TReportPtr report(Create<TTestRegionalReport>(m_session.get()));
    EXPECT_EQ(report->DigitsAmount, 3);
    EXPECT_EQ(report->DigitsCurrency, 1);
    report->SetShowProgress(false);
    report->SetPeriod(from, to);
    report->SetTitle(QStringLiteral("Регион"));
    report->Prepare();
    // The sent lists are cleared only after Prepare, once DS already holds the rows; every row in
    // X$ARRAY is expected to be gone, not just the POS ones.
    dm->ClearSentLists();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM X$ARRAY")).toInt(), 0);

    QTemporaryDir out;
    const QString fileName = out.filePath(QStringLiteral("regional.xlsx"));
    // Save builds the workbook from DS, so it does not need X$ARRAY anymore.
    ASSERT_TRUE(report->Save(fileName));
    const QJsonObject cells = ReadBack(fileName);
    ASSERT_FALSE(cells.isEmpty());
    // Each helper reads one slot of the [value, format] pair; a missing cell gives an empty string
    // or 0.
    const auto text = [&cells](const QString &cell) { return cells.value(cell).toArray().at(0).toString(); };
    const auto format = [&cells](const QString &cell) { return cells.value(cell).toArray().at(1).toString(); };
    const auto number = [&cells](const QString &cell) { return cells.value(cell).toArray().at(0).toDouble(); };

    EXPECT_EQ(text(QStringLiteral("A1")), QStringLiteral("Регион"));
    EXPECT_EQ(text(QStringLiteral("A3")), ResStr(rrstrPOS));
    EXPECT_EQ(text(QStringLiteral("B3")), ResStr(rrstrService));
    EXPECT_EQ(text(QStringLiteral("C3")), ResStr(rrstrCount));
    EXPECT_EQ(text(QStringLiteral("A4")), ResStr(rrstrNote));
    EXPECT_EQ(text(QStringLiteral("A5")), ResStr(rrstrSymbols));
    EXPECT_EQ(text(QStringLiteral("A6")), ResStr(rrstr_smb_POS));

    // Expected figures straight from the servicing lines of the chosen points.
    const QString where = QStringLiteral(" WHERE ID_POS IN (%1, %2) AND DATEOF >= ? AND DATEOF <= ?").arg(chosen[0]).arg(chosen[1]);
    const QVariantList binds{from.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                             to.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
    const double amount = Scalar(QStringLiteral("SELECT SUM(AMOUNT) FROM SERVICING_LINE") + where, binds).toDouble();
    const double sum = Scalar(QStringLiteral("SELECT SUM(AFTER_SUMPRICE) FROM SERVICING_LINE") + where, binds).toDouble();
    ASSERT_GT(sum, 0);

    // The last row holds the report totals; the group footers name their point.
    int last = 0;
    int footers = 0;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        // The row comes from the coordinate without its first letter, so "C12" gives 12; this is
        // correct for the single-letter columns A to D.
        const int row = it.key().mid(1).toInt();
        last = std::max(last, row);
        // A '%' left in column A means a format string was written without its value filled in.
        if (it.key().startsWith(u'A') && it.value().toArray().at(0).toString().contains(u'%'))
            ADD_FAILURE() << "an unfilled format entry in " << it.key().toStdString();
    }
    // Rows from the first group header down to just above the totals. A footer is any row whose
    // text starts with the constant part of rrstrfmtTotal_POS before its first '%'.
    for (int row = 7; row < last; ++row) {
        const QString a = cells.value(QStringLiteral("A%1").arg(row)).toArray().at(0).toString();
        if (a.startsWith(ResStr(rrstrfmtTotal_POS).section(u'%', 0, 0)))
            ++footers;
    }
    EXPECT_EQ(footers, 2);
    EXPECT_EQ(text(QStringLiteral("A%1").arg(last)), ResStr(rrstrTotal));
    // The tolerances match the procedure's rounding: 3 decimals for amounts and 2 for sums.
    EXPECT_NEAR(number(QStringLiteral("C%1").arg(last)), amount, 0.001);
    EXPECT_NEAR(number(QStringLiteral("D%1").arg(last)), sum, 0.01);
    EXPECT_EQ(format(QStringLiteral("C%1").arg(last)), QStringLiteral("#,##0.000"));
    EXPECT_EQ(format(QStringLiteral("D%1").arg(last)), QStringLiteral("#,##0.0"));
    // D8, the first detail row, gets the currency format as well as the totals row.
    EXPECT_EQ(format(QStringLiteral("D8")), QStringLiteral("#,##0.0"));
    // No message may have been shown during the run; on failure their texts are printed joined by
    // " | ".
    EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
}

} // namespace

#include "RegionalReportTest.moc"
