// The regional report base on a demo database: currency and digits by server
// case, caption groups in the dictionary and the formatted entries' fields.

#include "RegionalTestSupport.h"

#include "uCaptionGroups.h"
#include "uEXLBaseFenmarReport.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraPackage.h"
#include "rtl/Exception.h"

#include <functional>

namespace {

class TTestFenmarReport : public TEXLBaseFenmarReport {
    Q_OBJECT
public:
    TTestFenmarReport(TDataSet *data, TOraSession *session, const QString &schema = kSchema)
        : TEXLBaseFenmarReport(nullptr, data, schema, session)
    {
    }
    TEXLReport *Report = nullptr;

    QString Text(const QString &name) const
    {
        const TEXLDictField *field = ExlReport->Dictionary().Find(name);
        return field ? field->Text() : QStringLiteral("<none>");
    }
    bool Has(const QString &name) const { return ExlReport->Dictionary().Find(name) != nullptr; }

protected:
    void CreateComponents() override
    {
        TEXLBaseFenmarReport::CreateComponents();
        Report = new TEXLReport(this);
        Report->SetName(QStringLiteral("EXLReport1"));
    }
    void DataModuleCreate() override
    {
        TEXLBaseFenmarReport::DataModuleCreate();
        ExlReport = Report;
    }
};

using TReportPtr = std::unique_ptr<TTestFenmarReport, TDataModuleFree>;

class FenmarReportTest : public ServerSessionTest {
protected:
    // The report is released through TDataModuleFree when the pointer goes out of scope.
    TReportPtr MakeReport(TDataSet *data = nullptr)
    {
        return TReportPtr(Create<TTestFenmarReport>(data, m_session.get()));
    }
};

TEST_F(FenmarReportTest, CurrencyAndDigitsByServerCase)
{
    struct TCase {
        const char *Name;
        std::function<void(FenmarReportTest &)> Setup;
        const char *Currency;
        int Amount, CurrencyDigits, Cost;
    };
    const QString failing = QStringLiteral("the package does not answer");
    // Each case edits the server settings inside the test's transaction. The rollback at the end
    // of the loop restores the demo values before the next case.
    const TCase cases[] = {
        // The demo's quantities carry three decimals.
        {"demo", [](FenmarReportTest &) {}, "руб", 3, 2, 2},
        {"own values",
         [](FenmarReportTest &t) {
             t.SetServerSetting(QStringLiteral("MAIN_MES"), QStringLiteral("EUR"));
             t.SetServerSetting(QStringLiteral("DIGITS_AFTER_POINT_AMOUNT"), 3);
             t.SetServerSetting(QStringLiteral("DIGITS_AFTER_POINT_CURRENCY"), 1);
             t.SetServerSetting(QStringLiteral("DIGITS_AFTER_POINT_COST"), 4);
         },
         "EUR", 3, 1, 4},
        {"a digit missing",
         [](FenmarReportTest &t) {
             // DIGITS_AFTER_POINT_AMOUNT set to 0 is taken as it is, while the deleted cost digits
             // leave the cost at 2, as in the demo case.
             t.SetServerSetting(QStringLiteral("DIGITS_AFTER_POINT_AMOUNT"), 0);
             t.DeleteServerSetting(QStringLiteral("DIGITS_AFTER_POINT_COST"));
         },
         "руб", 0, 2, 2},
        {"no currency anywhere", [](FenmarReportTest &t) { t.DeleteServerSetting(QStringLiteral("MAIN_MES")); },
         "руб", 3, 2, 2},
    };
    for (const TCase &c : cases) {
        c.Setup(*this);
        const TReportPtr report = MakeReport();
        EXPECT_EQ(report->CurrencyShortName(), QString::fromUtf8(c.Currency)) << c.Name;
        EXPECT_EQ(report->DigitsAmount, c.Amount) << c.Name;
        EXPECT_EQ(report->DigitsCurrency, c.CurrencyDigits) << c.Name;
        EXPECT_EQ(report->DigitsCost, c.Cost) << c.Name;
        m_session->Rollback();
    }
    // None of the cases posts a message to the sink.
    EXPECT_EQ(m_sink.Count(), 0);
}

TEST_F(FenmarReportTest, ServerWithoutParamPackAnswersFromPcParamPack)
{
    SetServerSetting(QStringLiteral("MAIN_MES"), QStringLiteral("KZT"));
    // While this double lives, the package-less REQUEST function answers "0" to every call. The
    // report then reads from PC_PARAM_PACK: the currency is the server's KZT and all three digit
    // counts are 0.
    TProcDouble request(TProcDecl::PureFunction(
        QString(), QStringLiteral("REQUEST"), TOraDataType::String,
        {{QStringLiteral("P_WHAT"), TOraDataType::String}, {QStringLiteral("P_KIND"), TOraDataType::String},
         {QStringLiteral("P_NAME"), TOraDataType::String}, {QStringLiteral("P_EXTRA"), TOraDataType::String}},
        [](TOraCall &call) { call.SetResult(QStringLiteral("0")); }));
    const TReportPtr report = MakeReport();
    EXPECT_EQ(report->CurrencyShortName(), QStringLiteral("KZT"));
    EXPECT_EQ(report->DigitsAmount, 0);
    EXPECT_EQ(report->DigitsCurrency, 0);
    EXPECT_EQ(report->DigitsCost, 0);
    EXPECT_EQ(report->PARAM_PACK->PackageName(), QStringLiteral("QEL.PC_PARAM_PACK"));
}

TEST_F(FenmarReportTest, FailingParamPackCurrencyFallsBackToPcParamPack)
{
    SetServerSetting(QStringLiteral("MAIN_MES"), QStringLiteral("BYN"));
    SetServerSetting(QStringLiteral("DIGITS_AFTER_POINT_COST"), 3);
    // PARAM_PACK's GET_MAIN_MES fails, so the currency is read from PC_PARAM_PACK instead, and the
    // cost digits (3) come from that same package.
    TProcDouble mainMes(TProcDecl::Function(QStringLiteral("PARAM_PACK"), QStringLiteral("GET_MAIN_MES"),
                                            TOraDataType::String, {},
                                            [](TOraCall &call) { call.Fail(QStringLiteral("GET_MAIN_MES is broken")); }));
    const TReportPtr report = MakeReport();
    EXPECT_EQ(report->CurrencyShortName(), QStringLiteral("BYN"));
    // The digits come from the package the currency came from.
    EXPECT_EQ(report->DigitsCost, 3);
    EXPECT_EQ(report->PARAM_PACK->PackageName(), QStringLiteral("QEL.PC_PARAM_PACK"));
}

TEST_F(FenmarReportTest, SchemaThatIsNoIdentifierEndsConstruction)
{
    // A schema holding a dot, a semicolon and a comment marker throws during construction.
    EXPECT_THROW(Create<TTestFenmarReport>(nullptr, m_session.get(), QStringLiteral("QEL.X; --")), Exception);
    // A failing REQUEST also ends construction with an Exception.
    TProcDouble request(TProcDecl::PureFunction(
        QString(), QStringLiteral("REQUEST"), TOraDataType::String,
        {{QStringLiteral("P_WHAT"), TOraDataType::String}, {QStringLiteral("P_KIND"), TOraDataType::String},
         {QStringLiteral("P_NAME"), TOraDataType::String}, {QStringLiteral("P_EXTRA"), TOraDataType::String}},
        [](TOraCall &call) { call.Fail(QStringLiteral("REQUEST is broken")); }));
    EXPECT_THROW(MakeReport(), Exception);
}

TEST_F(FenmarReportTest, CaptionGroupsReachTheDictionary)
{
    const TReportPtr report = MakeReport();
    // Captions enter the dictionary with a "res" prefix, e.g. Title becomes resTitle, and the mask
    // becomes DefaultCaptionGroups.
    report->AddCaptionGroups();
    EXPECT_EQ(report->CaptionMask(), DefaultCaptionGroups);
    EXPECT_TRUE(report->Has(QStringLiteral("resTitle")));
    EXPECT_TRUE(report->Has(QStringLiteral("resMiddleDiscount")));
    EXPECT_FALSE(report->Has(QStringLiteral("resTotalClient")));
    EXPECT_EQ(report->Text(QStringLiteral("resTitle")), ResStr(rrstrTitle));

    // The registered mask again: adds and updates, removes nothing.
    const TEXLDictField *title = report->ExlReport->Dictionary().Find(QStringLiteral("resTitle"));
    const int count = report->ExlReport->Dictionary().Count();
    // Applying the same mask again keeps the same entry object and the same count.
    report->SetCaptionGroups(report->CaptionMask());
    EXPECT_EQ(report->ExlReport->Dictionary().Find(QStringLiteral("resTitle")), title);
    EXPECT_EQ(report->ExlReport->Dictionary().Count(), count);

    // Currency of built texts: the module's at the moment of the call.
    report->SetCurrencyShortName(QStringLiteral("CUR"));
    // Bit 13's built currency text uses the currency set just before the call.
    report->SetCaptionGroups(report->CaptionMask() | (1u << 13));
    EXPECT_EQ(report->Text(QStringLiteral("resFDefaultCurrency")), QStringLiteral("CUR"));
}

TEST_F(FenmarReportTest, RemovingBitsOneAndTenKeepsBitOnesTotals)
{
    const TReportPtr report = MakeReport();
    // Moving from the defaults plus bit 10 to bits 0 and 14 removes bit 10's keys, such as
    // resTelephone and resTotalByPeriod, but not resTotalClient.
    report->SetCaptionGroups(DefaultCaptionGroups | (1u << 10));
    ASSERT_TRUE(report->Has(QStringLiteral("resTotalClient")));
    ASSERT_TRUE(report->Has(QStringLiteral("resTelephone")));
    report->SetCaptionGroups((1u << 0) | (1u << 14));
    EXPECT_EQ(report->CaptionMask(), (1u << 0) | (1u << 14));
    // Bit 10 left with bit 1, so bit 1's total keys were not in the removal.
    EXPECT_TRUE(report->Has(QStringLiteral("resTotalClient")));
    EXPECT_FALSE(report->Has(QStringLiteral("resTelephone")));
    EXPECT_FALSE(report->Has(QStringLiteral("resTotalByPeriod")));
    // Bit 14 added its keys again after the removal.
    EXPECT_TRUE(report->Has(QStringLiteral("resTitle")));
}

TEST_F(FenmarReportTest, FormattedEntriesFindTheirField)
{
    TClientDataSet data;
    // Six string fields of width 20. The same data set is given to the report and its ExlReport,
    // so FindFormatField searches these names.
    for (const char *name : {"POS", "POS_Name", "POS_Caption", "AverageOnMonth", "Client_FullName", "Client_Name"})
        data.FieldDefs().Add(QLatin1String(name), ftString, 20);
    data.CreateDataSet();
    const TReportPtr report = MakeReport(&data);
    report->ExlReport->SetDataSet(&data);
    struct TCase {
        const char *Entry;
        const char *Field;
    };
    // resfmtTotal_POS resolves to POS_Name rather than POS or POS_Caption, and Client to
    // Client_FullName. The EMITENT entry finds no field in this data set.
    for (const TCase &c : {TCase{"resfmtTotal_POS", "POS_Name"}, TCase{"resfmtTotal_Client", "Client_FullName"},
                           TCase{"resfmtAverageOnMonth", "AverageOnMonth"}, TCase{"resfmtTotalEmt_POS_EMITENT", nullptr}}) {
        report->AddFieldToDict(QLatin1String(c.Entry), QStringLiteral("%s"));
        TField *field = nullptr;
        report->FindFormatField(report->ExlReport->Dictionary().Find(QLatin1String(c.Entry)), field);
        if (c.Field) {
            ASSERT_NE(field, nullptr) << c.Entry;
            EXPECT_EQ(field->FieldName(), QLatin1String(c.Field));
        } else {
            EXPECT_EQ(field, nullptr) << c.Entry;
        }
    }

    // No field: the entry takes the plain caption's text.
    report->AddFieldToDict(QStringLiteral("resTotal_Service"), QStringLiteral("Итого"));
    report->AddFieldToDict(QStringLiteral("resfmtTotal_Service"), QStringLiteral("Итого по услуге %s"));
    TField *field = nullptr;
    report->FindFormatField(report->ExlReport->Dictionary().Find(QStringLiteral("resfmtTotal_Service")), field);
    EXPECT_EQ(field, nullptr);
    EXPECT_EQ(report->Text(QStringLiteral("resfmtTotal_Service")), QStringLiteral("Итого"));
}

} // namespace

#include "uEXLBaseFenmarReportTest.moc"
