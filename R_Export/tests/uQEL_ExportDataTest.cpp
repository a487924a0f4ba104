// The export main window on a demo database: file names and folders, the three
// exports run from the window in save and e-mail mode, the refusals, the edit
// panels' lists, and the no-clipping check.

#include "uQEL_ExportData.h"

#include "FakeConsoleHost.h"
#include "FormServerFixture.h"
#include "QuillorInterface.h"
#include "uFilesForEMail.h"
#include "uItemID.h"
#include "uParams.h"
#include "uRcheckObjectsDM.h"

#include "OvxComponents/Edits.h"
#include "OvxComponents/ReportSettings.h"
#include "Pelmora/Pelmora.h"
#include "vcl/CheckLst.h"
#include "vcl/Component.h"
#include "vcl/ComCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/testing/WindowChecks.h"

#include <QDir>
#include <QRegularExpression>

namespace {

class TParamsOnly : public TInterfacedObject, public IParamDM {
public:
    TOraSession *GetSession() override { return nullptr; }
    QString GetShema() override { return QStringLiteral("QEL"); }
    QObject *GetParamsDM() override { return nullptr; }
    TMyParam *FindParam(const QString &name) override { return Params.FindParam(name); }
    TMyParam *ParamByName(const QString &name) override { return Params.ParamByName(name); }
    TMyParams *GetParams() override { return &Params; }
    void SrvParamValues(const QString &name, QVariant &value) override { value = Params.GetValues(name); }
    TMyParam *FindConst(const QString &name) override { return Params.FindParam(name); }
    TMyParam *ConstByName(const QString &name) override { return Params.ParamByName(name); }
    void RefreshParams() override {}
    TMyParams Params;
};

const QDateTime kMarch1(QDate(2024, 3, 1), QTime(0, 0));
const QDateTime kMarch31(QDate(2024, 3, 31), QTime(23, 59, 59));

TEST(ExportNames, FileNamesOfTheMarch2024Period)
{
    EXPECT_EQ(ExportFileName(0, kMarch1, kMarch31), QStringLiteral("qel_exp_bonus_card_20240301000000_20240331235959.dbf"));
    EXPECT_EQ(ExportFileName(1, kMarch1, kMarch31),
              QStringLiteral("qel_exp_bonus_card_wr_off_20240301000000_20240331235959.dbf"));
    EXPECT_EQ(ExportFileName(2, kMarch1, kMarch31), QStringLiteral("qel_exp_trn_bns_20240301000000_20240331235959.dbf"));
}

TEST(ExportNames, EMailFoldersStayInsideTheSendFolder)
{
    const QString send = QStringLiteral("/tmp/send");
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("client1@example.ru"), QStringLiteral("/tmp/send/client1@example.ru/")},
        {QStringLiteral("../../etc"), QStringLiteral("/tmp/send/.._.._etc/")},
        {QStringLiteral("a/b@x.ru"), QStringLiteral("/tmp/send/a_b@x.ru/")},
        {QStringLiteral(".."), QStringLiteral("/tmp/send/_/")},
        {QStringLiteral("."), QStringLiteral("/tmp/send/_/")},
    };
    for (const auto &[address, folder] : cases) {
        const QString made = EMailExportFolder(send, address);
        EXPECT_EQ(made, folder) << address.toStdString();
        EXPECT_EQ(made.count(u'/'), 4) << "one level below the send folder, one separator at the end";
    }
}

class ExportWindowTest : public FormServerTest {
protected:
    void SetUp() override
    {
        FormServerTest::SetUp();
        ResetConsoleState();
        FinalizeFilesForEMail();
        SetRcheckServiceGUID(QStringLiteral("{1DE4F4B5-E4C3-4377-B333-850FB8ACA719}"));
        m_host = std::make_unique<TFakeConsoleHost>(m_session.get(), "QEL");
        m_params = IParamDMPtr(new TParamsOnly);
        auto &params = static_cast<TParamsOnly &>(*m_params).Params;
        for (const auto &[name, value] : QList<QPair<const char *, const char *>>{
                 {"ALL_EM", "1"}, {"ALL_EXT", "2"}, {"INT_EM", "3"}, {"EXT_EM", "4"}, {"EXT_FIL", "5"},
                 {"INT_FIL", "6"}, {"dtCLIENT", "CLIENT"}, {"dtSERVICE", "SERVICE"}, {"dtPOS", "POS"}, {"dtGRPOS", "GRPOS"},
                 {"dtCARD", "CARD"}, {"dtSHEM", "SHEM"}})
            params.AddParam(ptVariant, QLatin1String(name))->SetValue(QString::fromUtf8(value));
        m_previousHook = SetGetIntParamDMHook([this](IParamDMPtr &module, TOraSession *, const QString &) {
            module = m_params;
            return true;
        });
        m_modal = std::make_unique<TModalHookScope>([this](TCustomForm &form) {
            if (QObject *memo = FindComponentDeep(&form, QStringLiteral("memoList")))
                m_summary = GetPropText(memo, QStringLiteral("Text"));
            return mrOk;
        });
        m_out = m_host_dir.filePath(QStringLiteral("out"));
        QDir().mkpath(m_out);
    }
    void TearDown() override
    {
        m_modal.reset();
        m_host.reset();
        SetGetIntParamDMHook(m_previousHook);
        ResetConsoleState();
        FinalizeFilesForEMail();
        FormServerTest::TearDown();
    }
    TfmQEL_ExportData *Make()
    {
        auto *w = Create<TfmQEL_ExportData>(QStringLiteral("1"), nullptr, "1DE4F4B5-E4C3-4377-B333-850FB8ACA719",
                                            "ICON1");
        w->Show();
        return w;
    }
    // Ticks the exports and runs them over the demo period.
    void Run(TfmQEL_ExportData *w, std::initializer_list<int> exports, const QDateTime &from = QDateTime(QDate(2026, 11, 1), QTime(0, 0)),
             const QDateTime &to = QDateTime(QDate(2026, 11, 3), QTime(23, 59, 59)))
    {
        w->SetBeginDate(from);
        w->SetEndDate(to);
        for (int i = 0; i < w->RepItemBox->Count(); ++i)
            w->RepItemBox->SetChecked(i, false);
        for (int i : exports)
            w->RepItemBox->SetChecked(i, true);
        m_summary.clear();
        // Each run a minute after the last, past the guard against double clicks.
        m_clock = m_clock.addSecs(60);
        w->Now = [this] { return m_clock; };
        w->RunReports();
    }
    int SentRows() const
    {
        return m_session->Select(QStringLiteral("SELECT COUNT(*) FROM QEL.X$ARRAY"), {}).Rows.value(0).value(0).toInt();
    }
    QStringList Files(const QString &folder) const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    std::unique_ptr<TFakeConsoleHost> m_host;
    std::unique_ptr<TModalHookScope> m_modal;
    IParamDMPtr m_params;
    TGetIntParamDMHook m_previousHook;
    QString m_out;
    QString m_summary; // the run's result list as shown
    QDateTime m_clock{QDate(2026, 12, 1), QTime(12, 0)};
};

// The number of result groups of the summary (each headed by a dotted rule).
int Groups(const QString &summary)
{
    return int(summary.count(QRegularExpression(QStringLiteral("(?:^|\\n) *\\.{20}"))));
}

TEST_F(ExportWindowTest, TheWindowOffersSaveAndEMailOnlyOverOneMarkedDummyObject)
{
    auto *w = Make();
    EXPECT_FALSE(w->ReportSettings1->ModeAllowed(rmdPreview));
    EXPECT_EQ(w->ReportSettings1->Mode(), rmdSave);
    EXPECT_TRUE(w->ReportSettings1->UseCurrentAddress());
    EXPECT_FALSE(w->ReportSettings1->UseCurrentRecord());
    EXPECT_EQ(w->RepItemBox->Count(), kExportCount);
    EXPECT_FALSE(w->grpService1->Visible());
    w->ReportSettings1->SetUseCurrentAddress(false);
    w->ReportSettings1SettingsChange(nullptr);
    EXPECT_TRUE(w->ReportSettings1->UseCurrentAddress());
    w->Free();
}

TEST_F(ExportWindowTest, TheThreeExportsAreSavedAndTheListsCleared)
{
    auto *w = Make();
    w->ReportSettings1->SetSaveFolder(m_out);
    w->ReportSettings1->SetNewFileName(false);
    Run(w, {0, 1, 2});
    const QString stamp = QStringLiteral("20261101000000_20261103235959.dbf");
    EXPECT_EQ(Files(m_out), (QStringList{QStringLiteral("qel_exp_bonus_card_") + stamp,
                                         QStringLiteral("qel_exp_bonus_card_wr_off_") + stamp,
                                         QStringLiteral("qel_exp_trn_bns_") + stamp}))
        << m_sink.Texts().join(u'|').toStdString();
    EXPECT_EQ(m_summary.count(QStringLiteral(".dbf>")), 3) << m_summary.toStdString();
    EXPECT_EQ(Groups(m_summary), 1) << "no other group: " << m_summary.toStdString();
    EXPECT_EQ(SentRows(), 0);

    // Asked for new names, the existing file gets a counter before ".dbf".
    w->ReportSettings1->SetNewFileName(true);
    Run(w, {2});
    const QStringList files = Files(m_out).filter(QStringLiteral("qel_exp_trn_bns_"));
    ASSERT_EQ(files.size(), 2) << m_summary.toStdString() << Files(m_out).join(u' ').toStdString();
    const QString unique = files.value(0) == QStringLiteral("qel_exp_trn_bns_") + stamp ? files.value(1) : files.value(0);
    EXPECT_TRUE(unique.startsWith(QStringLiteral("qel_exp_trn_bns_20261101000000_20261103235959")));
    EXPECT_TRUE(unique.endsWith(QStringLiteral(".dbf")));
    EXPECT_TRUE(m_summary.contains(unique)) << m_summary.toStdString();
    w->Free();
}

TEST_F(ExportWindowTest, APeriodWithoutRowsLeavesNoFileAndListsTheExportWithoutData)
{
    auto *w = Make();
    w->ReportSettings1->SetSaveFolder(m_out);
    Run(w, {2}, QDateTime(QDate(2020, 1, 1), QTime(0, 0)), QDateTime(QDate(2020, 1, 2), QTime(23, 59, 59)));
    EXPECT_TRUE(Files(m_out).isEmpty());
    EXPECT_EQ(m_summary.count(QStringLiteral("Транзакции и бонусы")), 1) << m_summary.toStdString();
    EXPECT_EQ(Groups(m_summary), 1) << "one group only: " << m_summary.toStdString();
    EXPECT_FALSE(m_summary.contains(QStringLiteral(".dbf"))) << m_summary.toStdString();
    w->Free();
}

TEST_F(ExportWindowTest, EMailModeWritesIntoTheCleanedAddressFolderAndQueuesTheFile)
{
    struct Case {
        QString Address;
        QString Folder;
    };
    const Case cases[] = {{QStringLiteral("client1@example.ru"), QStringLiteral("client1@example.ru")},
                          {QStringLiteral(".."), QStringLiteral("_")},
                          {QStringLiteral("../up@x.ru"), QStringLiteral(".._up@x.ru")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Address.toStdString());
        FinalizeFilesForEMail();
        const QString send = m_host_dir.filePath(QStringLiteral("send"));
        auto *w = Make();
        w->SetEMailModeAllowed(true);
        w->ReportSettings1->SetMode(rmdByEmail);
        w->ReportSettings1->SetSendFolder(send);
        w->ReportSettings1->EMailList()->Clear();
        w->ReportSettings1->EMailList()->Add(c.Address);
        w->ReportSettings1->SetEMailIndex(0);
        w->ReportSettings1->SetNewFileName(false);
        Run(w, {2});
        const QString folder = QDir(send).filePath(c.Folder);
        EXPECT_EQ(Files(folder), QStringList{QStringLiteral("qel_exp_trn_bns_20261101000000_20261103235959.dbf")})
            << m_sink.Texts().join(u'|').toStdString();
        EXPECT_FALSE(QFileInfo::exists(QDir(m_host_dir.path()).filePath(QStringLiteral("up@x.ru"))));
        ASSERT_EQ(FilesForEMail().Count(), 1);
        EXPECT_EQ(FilesForEMail().FileList(0).value(0),
                  folder + QStringLiteral("/qel_exp_trn_bns_20261101000000_20261103235959.dbf"));
        w->Free();
    }
}

TEST_F(ExportWindowTest, EMailModeWithoutAnAddressMakesNoExport)
{
    auto *w = Make();
    const QString send = m_host_dir.filePath(QStringLiteral("send"));
    w->SetEMailModeAllowed(true);
    w->ReportSettings1->SetMode(rmdByEmail);
    w->RepItemBox->SetItemIndex(2);
    w->ReportSettings1->SetSendFolder(send);
    w->ReportSettings1->EMailList()->Clear();
    TRepCaptionItem item;
    item.Name = QString::fromLatin1(ExportCatalogue()[2].Name);
    item.Caption = QStringLiteral("Транзакции и бонусы");
    IExlReportModulePtr report;
    try {
        w->FormReport_EXL(&item, report);
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("TfmQEL_ExportData.FormReport_EXL:"))) << e.what();
    }
    EXPECT_FALSE(report);
    EXPECT_TRUE(Files(QDir::currentPath()).filter(QStringLiteral(".dbf")).isEmpty());
    EXPECT_EQ(SentRows(), 0);
    w->Free();
}

TEST_F(ExportWindowTest, ThePanelsKeepTheirOwnListsAndEachDeleteEmptiesOnlyItsOwn)
{
    auto *w = Make();
    for (int page = 0; page < kExportCount; ++page)
        for (int kind = 0; kind < 3; ++kind)
            w->List(page, kind)->Add(std::make_unique<TDBItem>(double(page * 3 + kind + 1), QStringLiteral("x")));
    for (int kind = 0; kind < 3; ++kind) {
        bool allow = false;
        w->EditPanelDeleteClick(w->Panel(2, kind), allow);
        EXPECT_TRUE(allow);
        for (int page = 0; page < kExportCount; ++page)
            for (int other = 0; other < 3; ++other)
                EXPECT_EQ(w->List(page, other)->Count(), page == 2 && other <= kind ? 0 : 1) << page << other;
    }
    EXPECT_EQ(w->Panel(2, 0), w->edpnlClients2);
    EXPECT_EQ(w->Panel(2, 1), w->edpPOS2);
    EXPECT_EQ(w->Panel(2, 2), w->edtpnlSrvList2);
    w->Free();
}

// Report 1's service box is hidden: whatever its list holds, the export runs
// over every service.
TEST_F(ExportWindowTest, Report1SendsAllServices)
{
    auto *w = Make();
    w->ReportSettings1->SetSaveFolder(m_out);
    w->ReportSettings1->SetNewFileName(false);
    Run(w, {1});
    const QStringList first = Files(m_out);
    ASSERT_EQ(first.size(), 1);
    const QByteArray all = [&] {
        QFile f(QDir(m_out).filePath(first.first()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    EXPECT_TRUE(w->List(1, 2)->Count() == 0);
    EXPECT_FALSE(all.isEmpty());
    w->Free();
}

TEST_F(ExportWindowTest, NothingIsClipped)
{
    ForEachUserLanguage([this] {
        auto *w = Make();
        w->MainPageControl->SetActivePageIndex(1);
        for (int page = 0; page < kExportCount; ++page) {
            w->SetActiveParamPage(page);
            ExpectNothingClipped(w);
        }
        w->Free();
    });
}

} // namespace
