// The regional main window: the report format from the local setting (routing
// and menu), the format menu, the mail records from the parameters module and
// the no-clipping check.

#include "uDecoratedMainBaseForm_QEL.h"

#include "PluginWindowFixture.h"
#include "uParams.h"
#include "uQel_ComDataModule.h"

#include "rtl/IniFile.h"
#include "vcl/CheckLst.h"
#include "vcl/Menus.h"
#include "OvxComponents/ReportSettings.h"
#include "outside/testing/ReportModeChecks.h"
#include "vcl/testing/WindowChecks.h"

#include "uINIConfig.h"

#include <QDir>
#include <QFile>

namespace {

// Two Excel report entries the window registers as its own catalogue; Route asks for the first
// one's caption.
const TReportDecl kReports[] = {
    {"{R1}", "Оборот по обслуживанию", "Отчет по обслуживаниям на ТО"},
    {"{R2}", "Оборот по картам", "Отчет по обслуженным на ТО картам"},
};

// Counts each builder call. With OwnBuilders false it passes on to the base builders, whose
// message is checked in BuildersNotOverriddenSayWhich.
class TRegionalWindow : public TDecoratedMainBaseForm_QEL {
    Q_OBJECT
public:
    TRegionalWindow() : TDecoratedMainBaseForm_QEL(QStringLiteral("1"), nullptr, "{SERVICE}", "ICON1") {}
    int ExlCalls = 0;
    int QrpCalls = 0;
    bool OwnBuilders = true;

    void FormReport_EXL(TRepCaptionItem *item, IExlReportModulePtr &report) override
    {
        ++ExlCalls;
        if (!OwnBuilders)
            TDecoratedMainBaseForm_QEL::FormReport_EXL(item, report);
    }
    void FormReport_QRP(TRepCaptionItem *item, IExlReportModulePtr &report) override
    {
        ++QrpCalls;
        if (!OwnBuilders)
            TDecoratedMainBaseForm_QEL::FormReport_QRP(item, report);
    }

protected:
    void FormCreate(QObject *sender) override
    {
        TDecoratedMainBaseForm_QEL::FormCreate(sender);
        // Registering the two reports after the base creation gives RepItemBox its 2 items in
        // Excel mode.
        SetExlReportItems(kReports, 2);
    }
};

class RegionalWindowTest : public PluginWindowFixture {
protected:
    RegionalWindowTest() : PluginWindowFixture(QStringLiteral("{8E1B7C52-0C55-4D8B-9E36-3C0A2D7B1F00}")) {}
    // A null value writes nothing, so the settings file (removed just before in the cases loop)
    // has no BASE_REPORT entry.
    void SetBaseReport(const char *value)
    {
        TIniFile ini(QDir(m_host_dir.path()).filePath(QStringLiteral("Settings.ini")));
        if (value)
            ini.WriteString(QStringLiteral("QEL_LOCAL_SETTINGS"), QStringLiteral("BASE_REPORT"), QLatin1String(value));
    }
    TRegionalWindow *Make()
    {
        // The window is shown so that its creation and format choice have run before the checks.
        auto *window = Create<TRegionalWindow>();
        window->Show();
        return window;
    }
    // Routes the first report's caption through FormReport. Neither test builder fills the report,
    // so it stays empty.
    static void Route(TRegionalWindow *w)
    {
        TRepCaptionItem item;
        item.Caption = QStringLiteral("Оборот по обслуживанию");
        IExlReportModulePtr report;
        w->FormReport(&item, report);
        EXPECT_FALSE(report);
    }
};

TEST_F(RegionalWindowTest, TheLocalSettingChoosesBuilderAndMenu)
{
    struct Case {
        const char *Value; // nullptr: no entry
        bool Excel;
        bool Menu;
        int Items;
    };
    // Only an exact "QRP" selects QuickReport; lowercase "qrp" and a missing entry fall back to
    // Excel. Only "QRP_EXL" attaches the format menu. QuickReport mode lists 0 items because no
    // QuickReport catalogue exists.
    const Case cases[] = {{"EXL", true, false, 2}, {"QRP", false, false, 0}, {"qrp", true, false, 2},
                          {"QRP_EXL", true, true, 2}, {nullptr, true, false, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Value ? c.Value : "(none)");
        // Clears the previous case's entry so each case starts from its own setting.
        QFile::remove(QDir(m_host_dir.path()).filePath(QStringLiteral("Settings.ini")));
        SetBaseReport(c.Value);
        auto *w = Make();
        EXPECT_EQ(w->IsExcelFormat(), c.Excel);
        EXPECT_EQ(w->RepItemBox->PopupMenu() == w->PopupMenu_RepFormat, c.Menu);
        EXPECT_EQ(w->RepItemBox->Count(), c.Items);
        EXPECT_EQ(w->EXL1->Checked(), c.Excel);
        EXPECT_EQ(w->QRP1->Checked(), !c.Excel);
        Route(w);
        // Route reaches exactly one builder, the one that matches the current format.
        EXPECT_EQ(w->ExlCalls, c.Excel ? 1 : 0);
        EXPECT_EQ(w->QrpCalls, c.Excel ? 0 : 1);
        EXPECT_TRUE(w->DataModule);
        // The window is freed in each iteration, so the next case builds a fresh one from the new
        // setting.
        w->Free();
    }
}

TEST_F(RegionalWindowTest, TheFormatMenuSwitchesAtEachClick)
{
    SetBaseReport("QRP_EXL");
    auto *w = Make();
    // Each click flips the format whichever item is clicked: QRP1 twice returns to Excel, and a
    // click on EXL1 in Excel mode switches to QuickReport.
    w->QRP1->Click();
    EXPECT_FALSE(w->IsExcelFormat());
    EXPECT_TRUE(w->QRP1->Checked());
    EXPECT_FALSE(w->EXL1->Checked());
    EXPECT_EQ(w->RepItemBox->Count(), 0) << "no QuickReport catalogue";
    w->QRP1->Click();
    EXPECT_TRUE(w->IsExcelFormat());
    EXPECT_EQ(w->RepItemBox->Count(), 2) << "the window's own catalogue again";
    w->EXL1->Click();
    EXPECT_FALSE(w->IsExcelFormat());
    w->Free();
}

TEST_F(RegionalWindowTest, BuildersNotOverriddenSayWhich)
{
    auto *w = Make();
    w->OwnBuilders = false;
    Route(w);
    // In the default Excel format the base builder posts exactly one message naming
    // FormReport_EXL.
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_TRUE(m_sink.Last().Text.contains(QStringLiteral("FormReport_EXL:функция FormReport_EXL")));
    w->Free();
}

TEST_F(RegionalWindowTest, MailRecordsComeFromTheParameters)
{
    const QList<QPair<const char *, QVariant>> values = {
        {"E-MAIL&Srv", QStringLiteral("smtp.example.ru")}, {"E-MAIL&Port", 2525},
        {"E-MAIL&Usr", QStringLiteral("robot")},           {"E-MAIL&Wrd", QStringLiteral("secret")},
        {"E-MAIL&From", QStringLiteral("rep@example.ru")}, {"USER_OF_EML", false},
        {"EML_USER_NAME", QStringLiteral("Почтовый")},     {"USER_NAME", QStringLiteral("Петрова")},
        {"FIRM_OF_EML", true},                             {"EML_FIRM_NAME", QStringLiteral("Нефтекарт-почта")},
        {"FIRM_NAME", QStringLiteral("Нефтекарт")},        {"E-MAIL&Copy", QStringLiteral("copy@example.ru")},
        {"E-MAIL&Sbct", QStringLiteral("Отчеты")},         {"E-MAIL&Txt", QStringLiteral("Во вложении")}};
    // Each record is added as a variant parameter holding the listed value.
    for (const auto &[name, value] : values)
        Params().AddParam(ptVariant, QLatin1String(name))->SetValue(value);
    TMyParam *auth = Params().AddParam(ptBoolean, QStringLiteral("E-MAIL&ISPswrd"));
    // User and Password are filled only while the authentication flag is set. SenderName comes
    // from USER_NAME because USER_OF_EML is false, and SenderFirm from EML_FIRM_NAME because
    // FIRM_OF_EML is true. ToAddress stays empty.
    for (const bool useAuth : {true, false}) {
        SCOPED_TRACE(useAuth);
        auth->SetAsBoolean(useAuth);
        auto *w = Make();
        w->PrepareByEmail();
        EXPECT_EQ(w->SMTPConnectInfo().Host, QStringLiteral("smtp.example.ru"));
        EXPECT_EQ(w->SMTPConnectInfo().Port, 2525);
        EXPECT_EQ(w->SMTPConnectInfo().UseAuth, useAuth);
        EXPECT_EQ(w->SMTPConnectInfo().Mailer, QStringLiteral("Vardel"));
        EXPECT_EQ(w->SMTPConnectInfo().User, useAuth ? QStringLiteral("robot") : QString());
        EXPECT_EQ(w->SMTPConnectInfo().Password, useAuth ? QStringLiteral("secret") : QString());
        EXPECT_EQ(w->EMailMessageComInfo().SenderName, QStringLiteral("Петрова"));
        EXPECT_EQ(w->EMailMessageComInfo().SenderFirm, QStringLiteral("Нефтекарт-почта"));
        EXPECT_EQ(w->EMailMessageToInfo().CopyAddress, QStringLiteral("copy@example.ru"));
        EXPECT_EQ(w->EMailMessageToInfo().Subject, QStringLiteral("Отчеты"));
        EXPECT_TRUE(w->EMailMessageToInfo().ToAddress.isEmpty());
        w->UnPrepareByEmail();
        w->Free();
    }
    // A parameter the module lacks raises its not-found error.
    Params().Remove(Params().FindParam(QStringLiteral("E-MAIL&Sbct")));
    auto *w = Make();
    EXPECT_ANY_THROW(w->PrepareByEmail());
    w->Free();
}

// The mail server set in the settings file after the program started is the
// one the next send uses: the records are filled from the settings as they
// are at every send.
TEST_F(RegionalWindowTest, EverySendReadsTheMailSettingsAgain)
{
    // Every parameter PrepareByEmail reads must exist, here empty, zero or false, so that only the
    // refresh below supplies the server.
    for (const char *name : {"E-MAIL&Srv", "E-MAIL&From", "E-MAIL&Copy", "E-MAIL&Sbct", "E-MAIL&Txt",
                             "EML_USER_NAME", "USER_NAME", "EML_FIRM_NAME", "FIRM_NAME"})
        Params().AddParam(ptString, QLatin1String(name))->SetAsString(QString());
    Params().AddParam(ptInteger, QStringLiteral("E-MAIL&Port"))->SetAsInteger(25);
    for (const char *name : {"E-MAIL&ISPswrd", "USER_OF_EML", "FIRM_OF_EML"})
        Params().AddParam(ptBoolean, QLatin1String(name))->SetAsBoolean(false);
    // The refresh reads the server and port from Settings.ini, as the
    // parameters library's module does.
    static_cast<TParamsOnlyDM &>(*m_params).OnRefresh = [](TMyParams &params) {
        params.ParamByName(QStringLiteral("E-MAIL&Srv"))->SetAsString(GetSrv());
        params.ParamByName(QStringLiteral("E-MAIL&Port"))->SetAsInteger(GetPort());
    };
    auto *w = Make();
    w->PrepareByEmail();
    // No settings file yet, so the host is empty.
    EXPECT_TRUE(w->SMTPConnectInfo().Host.isEmpty());
    w->UnPrepareByEmail();
    QFile ini(SettingsIniFileName());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is written after the window exists, so the host and port below can only come from a
    // read at send time.
    ini.write("[E-MAIL]\nSrv=smtp.example.ru\nPort=2525\n");
    ini.close();
    w->PrepareByEmail();
    EXPECT_EQ(w->SMTPConnectInfo().Host, QStringLiteral("smtp.example.ru"));
    EXPECT_EQ(w->SMTPConnectInfo().Port, 2525);
    w->UnPrepareByEmail();
    w->Free();
}

TEST_F(RegionalWindowTest, WithoutAParametersModuleGetParamNamesTheParameter)
{
    auto *w = Make();
    // Without a parameters module, GetParam throws a std::exception whose message names the
    // requested parameter.
    w->ParamDM = nullptr; // as when the library gave none
    try {
        w->GetParam(QStringLiteral("E-MAIL&Srv"));
        ADD_FAILURE();
    } catch (const std::exception &e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("GetParam: no parameters module to read \"E-MAIL&Srv\"")),
                  -1)
            << e.what();
    }
    w->Free();
}

TEST_F(RegionalWindowTest, NothingIsClipped)
{
    SetBaseReport("QRP_EXL");
    // The body runs once per user language, so each translation is checked for clipped controls.
    ForEachUserLanguage([this] {
        auto *w = Make();
        ExpectNothingClipped(w);
        // Switches to the second page so the report settings control is laid out before the mode
        // checks.
        w->MainPageControl->SetActivePageIndex(1);
        // Every output mode the window allows shows its own settings rows.
        ExpectNothingClippedInEveryMode(w, w->ReportSettings1);
        w->Free();
    });
}

} // namespace

#include "uDecoratedMainBaseForm_QELTest.moc"
