// The regional report module with a fake parameters module: the legend, the
// template folder parameter, the item factory and the required module.

#include "RegionalTestSupport.h"

#include "uEXLBaseQvComReport_Qel.h"
#include "uItemID.h"
#include "uParams.h"

#include "Pelmora/Pelmora.h"
#include "ora/OraDataSet.h"
#include "ora/OraStoredProc.h"
#include "rtl/Exception.h"
#include "rtl/HostPaths.h"
#include "rtl/Variant.h"

namespace {

class TTestQelReport : public TEXLBaseQvComReport_Qel {
    Q_OBJECT
public:
    // Passes no owner and no parent, and the shared test schema, so the module lives exactly as
    // long as the unique_ptr that holds it.
    TTestQelReport(TOraSession *session) : TEXLBaseQvComReport_Qel(nullptr, nullptr, kSchema, session) {}
    TEXLReport *Report = nullptr;
    TOraQuery *OtherQuery = nullptr;
    TOraStoredProc *MainProc = nullptr;
    quint16 Flags = 0;
    QStringList OwnLines;

    // The base class reads LegendFlags to choose the legend lines it writes, so copying Flags here
    // lets each case pick its lines.
    void AddLegendFlags() override { LegendFlags = Flags; }
    // Hands back OwnLines as the report's own lines; the lgOwnLines test shows they are written
    // after the note line.
    void GetLegendLines(QStringList &lines) override { lines = OwnLines; }
    QString Text(const QString &name) const
    {
        const TEXLDictField *field = ExlReport->Dictionary().Find(name);
        return field ? field->Text() : QStringLiteral("<none>");
    }

protected:
    // The base components are made first, then the test's report, stored procedure and extra
    // query, each named and bound to MainSession.
    void CreateComponents() override
    {
        TEXLBaseQvComReport_Qel::CreateComponents();
        Report = new TEXLReport(this);
        Report->SetName(QStringLiteral("EXLReport1"));
        MainProc = new TOraStoredProc(this);
        MainProc->SetName(QStringLiteral("MainProc"));
        MainProc->SetSession(MainSession);
        MainProc->SetStoredProcName(QStringLiteral("xxxx.QEL_REGIONAL_TEST.GET_LINES"));
        OtherQuery = new TOraQuery(this);
        OtherQuery->SetName(QStringLiteral("OtherQuery"));
        OtherQuery->SetSession(MainSession);
        OtherQuery->SetSQL({QStringLiteral("SELECT 1 FROM &shema.DUAL")});
    }
    // The base creation step runs first; the other tests expect it to bind the parameters module,
    // failing without one, and to point MainQuery at MainProc. ExlReport is then set so that
    // FillLegend and Text work on the test's report.
    void DataModuleCreate() override
    {
        TEXLBaseQvComReport_Qel::DataModuleCreate();
        ExlReport = Report;
    }
};

using TReportPtr = std::unique_ptr<TTestQelReport, TDataModuleFree>;

class QelReportTest : public ServerSessionTest {
public:
    // Each test gets a fresh fake parameters module, which the hook below hands out while m_give
    // is true.
    void SetUp() override
    {
        ServerSessionTest::SetUp();
        m_fake = IParamDMPtr(new TFakeParamDM);
    }
    // The downcast holds because SetUp always stores a TFakeParamDM in m_fake.
    TFakeParamDM &Fake() { return static_cast<TFakeParamDM &>(*m_fake); }
    TReportPtr MakeReport() { return TReportPtr(Create<TTestQelReport>(m_session.get())); }

    IParamDMPtr m_fake;
    bool m_give = true;
    // Lives as long as the fixture; it answers every parameters-module lookup with m_fake and
    // true, or leaves the module alone and returns false once a test clears m_give.
    TParamDMHookScope m_hook{[this](IParamDMPtr &module, TOraSession *, const QString &) {
        if (m_give)
            module = m_fake;
        return m_give;
    }};
};

// Each case sets the flags and the mark, fills the legend and compares every legend field in
// order; fields past the case's list must be empty, which also catches lines left over from the
// previous case.
TEST_F(QelReportTest, LegendLinesByFlagsAndMark)
{
    struct TCase {
        quint16 Flags;
        int Mark;
        QList<const TResString *> Lines;
    };
    // Flags 1 show the mark switching the value-signs line: mark 0 gives SignsOfValues6 and mark 7
    // gives SignsOfValues5. Flags 64 and 2048 put a Symbols heading before their lines, while 1,
    // 2, 4 and 8192 do not.
    const QList<TCase> cases = {
        {0, 0, {}},
        {1, 0, {&rrstrNote, &rrstr_smb_SignsOfValues6}},
        {1, 7, {&rrstrNote, &rrstr_smb_SignsOfValues5}},
        {64, 0, {&rrstrNote, &rrstrSymbols, &rrstr_smb_POS}},
        {8192, 0, {&rrstrNote, &rrstr_fieldBonusMinusPlus}},
        {2048, 0, {&rrstrNote, &rrstrSymbols, &rrstr_smb_CardGroup, &rrstr_SubGroupCardNumberName}},
        {1 | 2 | 4 | 8192, 0,
         {&rrstrNote, &rrstr_smb_SignsOfValues6, &rrstr_fieldBonusMinusPlus, &rrstr_smb_DscntAsOperationPart,
          &rrstr_smb_TotalDatasOfPOSInGroup}},
        {8 | 16 | 32 | 128 | 256 | 512 | 1024, 0,
         {&rrstrNote, &rrstrSymbols, &rrstr_smb_Emitent, &rrstr_smb_FilialOfEmitent, &rrstr_smb_POSGroup,
          &rrstr_smb_Client, &rrstr_smb_Personal, &rrstr_smb_EmitentGroup, &rrstr_smb_POSOfTerminal}},
    };
    const TReportPtr report = MakeReport();
    for (const TCase &c : cases) {
        report->Flags = c.Flags;
        report->Mark = c.Mark;
        report->FillLegend();
        // Legend lines count from 1, so line n is compared with entry n - 1 of the case's list.
        for (int line = 1; line <= TEXLBaseQvComReport_Qel::LegendFieldCount; ++line) {
            const QString expected = line <= c.Lines.size() ? ResStr(*c.Lines.at(line - 1)) : QString();
            EXPECT_EQ(report->Text(TEXLBaseQvComReport_Qel::LegendFieldName(line)), expected)
                << "flags " << c.Flags << " mark " << c.Mark << " line " << line;
        }
    }
}

TEST_F(QelReportTest, LegendPastTwelveLinesGoesOnAndIsClearedLater)
{
    const TReportPtr report = MakeReport();
    // At first there are exactly twelve legend fields: SummaryDataInfo12 exists but is empty, and
    // 13 does not exist.
    EXPECT_EQ(report->Text(QStringLiteral("SummaryDataInfo12")), QString());
    EXPECT_EQ(report->Text(QStringLiteral("SummaryDataInfo13")), QStringLiteral("<none>"));
    // The note plus fourteen own lines need fifteen fields, so filling the legend has to add
    // fields 13 to 15.
    report->Flags = lgOwnLines;
    for (int i = 1; i <= 14; ++i)
        report->OwnLines << QStringLiteral("line %1").arg(i);
    report->FillLegend();
    EXPECT_EQ(report->Text(QStringLiteral("SummaryDataInfo1")), ResStr(rrstrNote));
    EXPECT_EQ(report->Text(QStringLiteral("SummaryDataInfo2")), QStringLiteral("line 1"));
    EXPECT_EQ(report->Text(QStringLiteral("SummaryDataInfo15")), QStringLiteral("line 14"));

    // A shorter legend afterwards leaves the added fields in place but empties them: after the
    // note, Symbols and POS lines, fields 4 to 15 must be empty.
    report->Flags = lgPOS;
    report->FillLegend();
    EXPECT_EQ(report->Text(QStringLiteral("SummaryDataInfo3")), ResStr(rrstr_smb_POS));
    for (int line = 4; line <= 15; ++line)
        EXPECT_EQ(report->Text(TEXLBaseQvComReport_Qel::LegendFieldName(line)), QString()) << line;
}

TEST_F(QelReportTest, TemplateFolderFromTheParameter)
{
    {
        // No parameter: the host's template folder.
        const TReportPtr report = MakeReport();
        QString folder;
        report->GetTemplateFolder(folder);
        // Without the COM_SETTINGS&RepTmpltFldr parameter, the folder is ReportTemplates/ under
        // the executable's folder and TemplateFolderParam stays null.
        EXPECT_EQ(folder, IncludeTrailingPathDelimiter(HostExeDir()) + QStringLiteral("ReportTemplates/"));
        EXPECT_TRUE(report->TemplateFolderParam.isNull());
    }
    // The parameter is added before the report is made, so construction finds it and keeps a
    // pointer to it.
    TMyParam *param = Fake().Params.AddParam(ptString, QStringLiteral("COM_SETTINGS&RepTmpltFldr"));
    param->SetAsString(QString());
    const TReportPtr report = MakeReport();
    EXPECT_EQ(report->TemplateFolderParam.data(), param);
    // The folder starts as "x" to show that an empty parameter value overwrites it with an empty
    // string instead of leaving it unchanged.
    QString folder = QStringLiteral("x");
    report->GetTemplateFolder(folder);
    EXPECT_EQ(folder, QString());
    // The value is read on each call rather than at construction, so changing the parameter later
    // changes the folder.
    param->SetAsString(QStringLiteral("/srv/templates/"));
    report->GetTemplateFolder(folder);
    EXPECT_EQ(folder, QStringLiteral("/srv/templates/"));
}

TEST_F(QelReportTest, ItemFactoryIsRequired)
{
    const TReportPtr report = MakeReport();
    // Without prCreateClientItem, CreateClientItem raises EAssertionFailed with the message
    // checked below.
    try {
        report->CreateClientItem(nullptr, nullptr);
        FAIL() << "no assertion without an item factory";
    } catch (const EAssertionFailed &e) {
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("TEXLBaseQvComReport_Qel.CreateClientItem: prCreateClientItem = nil!!")));
    }
    // Once a factory is set, CreateClientItem returns whatever the factory makes; both data sets
    // here are null and only the factory sees them.
    report->prCreateClientItem = [](TDataSet *, TDataSet *) {
        return std::make_unique<TDBItem>(12.0, QStringLiteral("twelve"));
    };
    EXPECT_EQ(report->CreateClientItem(nullptr, nullptr)->GetID(), 12.0);
}

TEST_F(QelReportTest, BindsTheParametersModuleAndTheStoredProcedure)
{
    Fake().Params.AddParam(ptString, QStringLiteral("OPTION"))->SetAsString(QStringLiteral("on"));
    const TReportPtr report = MakeReport();
    EXPECT_EQ(report->ParamDM.get(), m_fake.get());
    // The lookup by "option" finds the parameter added as "OPTION", so parameter names match
    // without regard to case.
    EXPECT_EQ(report->GetParam(QStringLiteral("option"))->GetAsString(), QStringLiteral("on"));
    EXPECT_EQ(report->MainQuery.data(), report->MainProc);
    // Construction installs a CountDataCallback, and SetCountDataProc then makes that callback run
    // the given procedure.
    EXPECT_TRUE(static_cast<bool>(report->CountDataCallback));
    bool called = false;
    report->SetCountDataProc([&called] { called = true; });
    report->CountDataCallback();
    EXPECT_TRUE(called);
}

TEST_F(QelReportTest, NoParametersModuleFailsConstruction)
{
    // With m_give false the hook gives no module, and construction raises an Exception whose
    // message names DataModuleCreate.
    m_give = false;
    try {
        MakeReport();
        FAIL() << "a report module without the parameters module";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("TEXLBaseQvComReport_Qel.DataModuleCreate: the parameters module")))
            << e.message().toStdString();
    }
}

} // namespace

#include "uEXLBaseQvComReport_QelTest.moc"
