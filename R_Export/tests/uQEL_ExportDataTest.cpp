// The export main window on a demo database: file names and folders, the three
// exports run from the window in save and e-mail mode, the refusals, the edit
// panels' lists, and the no-clipping check.

#include "uQEL_ExportData.h"
#include "ufrmEditFieldStructureExportDataFile.h"
#include "ufrmStructureExportDataFile.h"

#include "uItemID.h"
#include "uParams.h"

#include "../../QEL_FormReposit/tests/PluginWindowFixture.h"

#include "OvxComponents/Edits.h"
#include "OvxComponents/ReportSettings.h"
#include "Pelmora/Pelmora.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "ora/ProcRegistry.h"
#include "vcl/ActnList.h"
#include "vcl/CheckLst.h"
#include "vcl/DBGrids.h"
#include "vcl/Component.h"
#include "vcl/ComCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/testing/GridChecks.h"
#include "outside/testing/ReportModeChecks.h"
#include "vcl/testing/WindowChecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
#include <utility>

namespace {

// Tests the data export window on a demo database: the export file names, the mail folder names,
// the three exports run in save and e-mail mode, refused exports, the per-page picker lists and
// the field layout dialogs. ExportWindowTest creates the window through the plugin fixture and
// answers its modal dialogs itself. It hands the layout and field dialogs to test-set callbacks
// and keeps the text of the result list as m_summary. Run ticks exports, sets the period and a
// fake clock, and starts the run. LayoutTest saves the transactions layout in SetUp and writes it
// back in TearDown, because the database is shared across the suite.
const QDateTime kMarch1(QDate(2024, 3, 1), QTime(0, 0));
const QDateTime kMarch31(QDate(2024, 3, 31), QTime(23, 59, 59));

// The period bounds appear in the name as yyyyMMddhhmmss, so 2024-03-01 00:00:00 becomes
// 20240301000000 and 2024-03-31 23:59:59 becomes 20240331235959. The export index picks the
// prefix.
TEST(ExportNames, FileNamesOfTheMarch2024Period)
{
    EXPECT_EQ(ExportFileName(0, kMarch1, kMarch31), QStringLiteral("qel_exp_bonus_card_20240301000000_20240331235959.dbf"));
    EXPECT_EQ(ExportFileName(1, kMarch1, kMarch31),
              QStringLiteral("qel_exp_bonus_card_wr_off_20240301000000_20240331235959.dbf"));
    EXPECT_EQ(ExportFileName(2, kMarch1, kMarch31), QStringLiteral("qel_exp_trn_bns_20240301000000_20240331235959.dbf"));
}

TEST(ExportNames, EMailFoldersStayInsideTheSendFolder)
{
    // Each character that could break out of the folder or the mail protocol is written as its hex
    // code in parentheses, such as '/' as (2F) and CR LF as (0D)(0A). A name made only of dots has
    // its dots coded too, so ".." becomes (2E)(2E).
    const QString send = QStringLiteral("/tmp/send");
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("client1@example.ru"), QStringLiteral("/tmp/send/client1@example.ru/")},
        {QStringLiteral("../../etc"), QStringLiteral("/tmp/send/..(2F)..(2F)etc/")},
        {QStringLiteral("a/b@x.ru"), QStringLiteral("/tmp/send/a(2F)b@x.ru/")},
        {QStringLiteral(".."), QStringLiteral("/tmp/send/(2E)(2E)/")},
        {QStringLiteral("."), QStringLiteral("/tmp/send/(2E)/")},
        {QStringLiteral("a@x.ru>\r\nRSET"), QStringLiteral("/tmp/send/a@x.ru(3E)(0D)(0A)RSET/")},
    };
    for (const auto &[address, folder] : cases) {
        const QString made = EMailExportFolder(send, address);
        EXPECT_EQ(made, folder) << address.toStdString();
        // Four slashes for "/tmp/send/<name>/": three from the send folder path and its separator,
        // and one closing the address folder. A '/' left in the address would raise the count.
        EXPECT_EQ(made.count(u'/'), 4) << "one level below the send folder, one separator at the end";
    }
}

class ExportWindowTest : public PluginWindowFixture {
protected:
    // The same plugin identifier, without braces, is passed to Create in Make.
    ExportWindowTest() : PluginWindowFixture(QStringLiteral("{1DE4F4B5-E4C3-4377-B333-850FB8ACA719}")) {}
    void SetUp() override
    {
        PluginWindowFixture::SetUp();
        // A fresh output folder under the fixture's host folder, used as the save folder by the
        // export tests.
        m_out = m_host_dir.filePath(QStringLiteral("out"));
        QDir().mkpath(m_out);
    }
    // The layout and field dialogs go to m_layout and m_edit when set; the
    // run's result list is kept in m_summary.
    TModalResult Dialog(TCustomForm &form) override
    {
        // The field edit dialog is matched first, so a test that sets only m_layout still gets the
        // field dialog accepted by the fallback below.
        if (auto *edit = dynamic_cast<TfrmEditFieldStructureExportDataFile *>(&form); edit && m_edit)
            return m_edit(*edit);
        if (auto *layout = dynamic_cast<TfrmStrExportDataFile *>(&form); layout && m_layout)
            return m_layout(*layout);
        // Any other modal form with a memoList component is taken as the run's result list; its
        // text is kept for the assertions.
        if (QObject *memo = FindComponentDeep(&form, QStringLiteral("memoList")))
            m_summary = GetPropText(memo, QStringLiteral("Text"));
        // Every dialog the test does not handle is accepted with mrOk, so message boxes do not
        // block a run.
        return mrOk;
    }
    TfmQEL_ExportData *Make()
    {
        // The window is shown right away, since the clipping and visibility checks look at live
        // widgets.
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
        // Every box is unticked first, so exports ticked by an earlier Run on the same window do
        // not carry over.
        for (int i = 0; i < w->RepItemBox->Count(); ++i)
            w->RepItemBox->SetChecked(i, false);
        for (int i : exports)
            w->RepItemBox->SetChecked(i, true);
        // Cleared so a run that shows no result list leaves an empty summary instead of the
        // previous run's.
        m_summary.clear();
        // Each run a minute after the last, past the guard against double clicks.
        m_clock = m_clock.addSecs(60);
        // The window reads the time through its Now hook; the lambda captures this, so each later
        // Run's step of the clock is seen.
        w->Now = [this] { return m_clock; };
        w->RunReports();
    }
    int SentRows() const
    {
        // Counts the rows left in QEL.X$ARRAY; tests expect zero after a run, meaning the exports
        // leave the array empty.
        return m_session->Select(QStringLiteral("SELECT COUNT(*) FROM QEL.X$ARRAY"), {}).Rows.value(0).value(0).toInt();
    }
    // Only plain files, sorted by name, so a folder made in the output folder never shows up in
    // the list.
    QStringList Files(const QString &folder) const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    QString m_out;
    QString m_summary; // the run's result list as shown
    // The starting fake time; Run adds 60 seconds before each run.
    QDateTime m_clock{QDate(2026, 12, 1), QTime(12, 0)};
    // When empty, the layout dialog gets the default mrOk from Dialog.
    std::function<TModalResult(TfrmStrExportDataFile &)> m_layout;
    std::function<TModalResult(TfrmEditFieldStructureExportDataFile &)> m_edit;
};

// The number of result groups of the summary (each headed by a dotted rule).
int Groups(const QString &summary)
{
    // Counts rule lines of at least 20 dots, each at the start of the text or after a newline with
    // optional leading spaces. A dotted run inside a line is not counted.
    return int(summary.count(QRegularExpression(QStringLiteral("(?:^|\\n) *\\.{20}"))));
}

// On first view, in both languages, the parameter page shown is the selected
// report's and the label over the report list names the page of objects.
TEST_F(ExportWindowTest, FirstViewShowsTheSelectedReportsPage)
{
    // The body runs once per user language, creating and freeing its own window each time.
    ForEachUserLanguage([this] {
        auto *w = Make();
        ExpectPagesFollowTheSelectedReport(w, w->MainPageControl);
        w->Free();
    });
}

// The boxes of each export's page say what their picker picks, not the
// report's name, in both languages.
TEST_F(ExportWindowTest, ThePickersBoxesKeepTheirOwnCaptions)
{
    ForEachUserLanguage([this] {
        auto *w = Make();
        const struct {
            const char *box;
            QString caption;
        } boxes[] = {
            {"grpClients", RusEng(QStringLiteral("Клиенты"), QStringLiteral("Clients"))},
            {"grpPOS", RusEng(QStringLiteral("Точки обслуживания"), QStringLiteral("Points of service"))},
            {"grpService", RusEng(QStringLiteral("Услуги"), QStringLiteral("Services"))},
        };
        for (int page = 0; page < kExportCount; ++page) {
            w->SetActiveParamPage(page);
            for (const auto &b : boxes) {
                // Page 0's boxes have no suffix and later pages add their index, so page 2 gives
                // grpClients2, grpPOS2 and grpService2.
                const QString name = QLatin1String(b.box) + (page ? QString::number(page) : QString());
                auto *box = qobject_cast<TGroupBox *>(FindComponentDeep(w, name));
                ASSERT_NE(box, nullptr) << name.toStdString();
                // Trimmed, because the title may carry padding around the caption.
                EXPECT_EQ(static_cast<QGroupBox *>(box->Widget())->title().trimmed(), b.caption) << name.toStdString();
            }
        }
        w->Free();
    });
}

TEST_F(ExportWindowTest, TheWindowOffersSaveAndEMailOnlyOverOneMarkedDummyObject)
{
    auto *w = Make();
    // Preview is off; save is the starting mode and e-mail is allowed.
    EXPECT_FALSE(w->ReportSettings1->ModeAllowed(rmdPreview));
    EXPECT_TRUE(w->ReportSettings1->ModeAllowed(rmdByEmail));
    EXPECT_EQ(w->ReportSettings1->Mode(), rmdSave);
    EXPECT_TRUE(w->ReportSettings1->UseCurrentAddress());
    EXPECT_FALSE(w->ReportSettings1->UseCurrentRecord());
    EXPECT_EQ(w->RepItemBox->Count(), kExportCount);
    EXPECT_FALSE(w->grpService1->Visible());
    // The window's settings-change handler puts "current address" back on, so unticking it in the
    // panel does not last.
    w->ReportSettings1->SetUseCurrentAddress(false);
    w->ReportSettings1SettingsChange(nullptr);
    EXPECT_TRUE(w->ReportSettings1->UseCurrentAddress());
    // The export's address is the one chosen in the panel's list, which stays open to a choice.
    w->ReportSettings1->SetMode(rmdByEmail);
    // The address combo belongs to the settings panel and is looked up by object name.
    auto *addresses = w->ReportSettings1->findChild<TComboBox *>(QStringLiteral("cbEMailList"));
    ASSERT_TRUE(addresses);
    EXPECT_TRUE(addresses->Enabled());
    // DBF tables are not printed: the panel offers no automatic printing.
    for (const int mode : {rmdSave, rmdByEmail}) {
        w->ReportSettings1->SetMode(mode);
        for (const char *name : {"chkAutoPrint", "speCopies", "cbPrinters"})
            EXPECT_FALSE(w->ReportSettings1->findChild<TControl *>(QLatin1String(name))->Widget()->isVisible()) << name;
    }
    EXPECT_FALSE(w->ReportSettings1->AutoPrint());
    w->Free();
}

TEST_F(ExportWindowTest, TheThreeExportsAreSavedAndTheListsCleared)
{
    auto *w = Make();
    w->ReportSettings1->SetSaveFolder(m_out);
    w->ReportSettings1->SetNewFileName(false);
    // The save runs with new names off, so each export writes its plain period name.
    Run(w, {0, 1, 2});
    const QString stamp = QStringLiteral("20261101000000_20261103235959.dbf");
    EXPECT_EQ(Files(m_out), (QStringList{QStringLiteral("qel_exp_bonus_card_") + stamp,
                                         QStringLiteral("qel_exp_bonus_card_wr_off_") + stamp,
                                         QStringLiteral("qel_exp_trn_bns_") + stamp}))
        << m_sink.Texts().join(u'|').toStdString();
    // Each saved result line ends with the file name and a closing '>', so three exports give
    // three matches.
    EXPECT_EQ(m_summary.count(QStringLiteral(".dbf>")), 3) << m_summary.toStdString();
    for (const QString &file : Files(m_out))
        EXPECT_TRUE(m_summary.contains(QStringLiteral("<") + QDir(m_out).filePath(file) + QStringLiteral(">")))
            << "each result names its folder: " << m_summary.toStdString();
    EXPECT_EQ(Groups(m_summary), 1) << "no other group: " << m_summary.toStdString();
    // The server-side array is empty again after all three exports.
    EXPECT_EQ(SentRows(), 0);

    // Asked for new names, the existing file gets a counter before ".dbf".
    w->ReportSettings1->SetNewFileName(true);
    // Only the transactions export runs, against a folder that already holds its plain-named file.
    Run(w, {2});
    const QStringList files = Files(m_out).filter(QStringLiteral("qel_exp_trn_bns_"));
    ASSERT_EQ(files.size(), 2) << m_summary.toStdString() << Files(m_out).join(u' ').toStdString();
    // Takes whichever of the two matching files is not the plain name, since both sort under the
    // same prefix.
    const QString unique = files.value(0) == QStringLiteral("qel_exp_trn_bns_") + stamp ? files.value(1) : files.value(0);
    // Set apart from the period's end, which still reads as the moment it is.
    EXPECT_EQ(unique, QStringLiteral("qel_exp_trn_bns_20261101000000_20261103235959_1.dbf"));
    EXPECT_TRUE(m_summary.contains(unique)) << m_summary.toStdString();
    w->Free();
}

// A client's name that the DBF's code page cannot hold is not changed to fit:
// each export that writes it is refused, the run's summary says so in the
// user's language naming the client and the field, and the run goes on with
// the export that does not write client names.
TEST_F(ExportWindowTest, AClientNameTheCodePageLacksRefusesItsExportsAndTheRunGoesOn)
{
    // Every client is given a name with accented letters, which the test expects windows-1251 to
    // lack.
    m_session->Execute(QStringLiteral("UPDATE CLIENT SET NAME = 'Café Noël'"), {});
    auto *w = Make();
    w->ReportSettings1->SetSaveFolder(m_out);
    w->ReportSettings1->SetNewFileName(false);
    Run(w, {0, 1, 2});
    const QString stamp = QStringLiteral("20261101000000_20261103235959.dbf");
    // Only the transactions table is written; both client exports are refused.
    EXPECT_EQ(Files(m_out), QStringList{QStringLiteral("qel_exp_trn_bns_") + stamp}) << m_summary.toStdString();
    EXPECT_EQ(m_summary.count(RusEng(QStringLiteral("выгрузка не сформирована"), QStringLiteral("the export was not made"))), 2)
        << m_summary.toStdString();
    // The refusal names the client in quotes, the table, the character with its code point, and
    // the code page.
    for (const char *part : {"\"Café Noël\" (", "CLIENT", "é (U+00E9)", "windows-1251"})
        EXPECT_TRUE(m_summary.contains(QString::fromUtf8(part))) << part << ": " << m_summary.toStdString();
    // No internal class name leaks into the user's summary.
    EXPECT_FALSE(m_summary.contains(QStringLiteral("TDbf"))) << m_summary.toStdString();
    EXPECT_TRUE(m_summary.contains(ResStr(rstrRepsIsNotCreated))) << m_summary.toStdString();
    for (const TMessageBoxRequest &box : m_sink.Boxes())
        EXPECT_NE(box.Icon, TMsgIcon::Error) << box.Text.toStdString();
    w->Free();
}

// Asked for new names, an export replaces nothing: an older export whose time
// a DOS date-time cannot hold (1970, 2110) and a folder under the next name
// keep their names, and the new table takes the first free one.
TEST_F(ExportWindowTest, NewNamesPassOlderFilesOfAnyTimeAndFolders)
{
    auto *w = Make();
    w->ReportSettings1->SetSaveFolder(m_out);
    w->ReportSettings1->SetNewFileName(true);
    const QString stem = QDir(m_out).filePath(QStringLiteral("qel_exp_trn_bns_20261101000000_20261103235959"));
    // Time 0 is 1970 and 4417977600 is in 2110, both outside the 1980-2107 range of DOS
    // date-times.
    const std::pair<QString, time_t> older[] = {{stem + QStringLiteral(".dbf"), 0},
                                                {stem + QStringLiteral("_1.dbf"), 4417977600}};
    for (const auto &[name, seconds] : older) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("older");
        file.close();
        // The access and modification times are both set to the chosen second with no nanoseconds;
        // flag 0 means a symlink would be followed.
        const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(name).constData(), times, 0), 0);
    }
    // A folder with the _2 name, so the free-name search must skip names used by directories as
    // well as files.
    ASSERT_TRUE(QDir().mkdir(stem + QStringLiteral("_2.dbf")));
    Run(w, {2});
    for (const auto &[name, seconds] : older) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The older files keep their content, so neither was overwritten.
        EXPECT_EQ(file.readAll(), QByteArray("older")) << name.toStdString();
    }
    EXPECT_TRUE(QFileInfo(stem + QStringLiteral("_2.dbf")).isDir());
    // _1 is a file and _2 a folder, so the new table goes to _3.
    EXPECT_GT(QFileInfo(stem + QStringLiteral("_3.dbf")).size(), 0) << m_summary.toStdString();
    EXPECT_TRUE(m_summary.contains(stem + QStringLiteral("_3.dbf"))) << m_summary.toStdString();
    w->Free();
}

TEST_F(ExportWindowTest, APeriodWithoutRowsLeavesNoFileAndListsTheExportWithoutData)
{
    auto *w = Make();
    w->ReportSettings1->SetSaveFolder(m_out);
    // The window is tested over a 2020 period in which the demo data holds no transactions.
    Run(w, {2}, QDateTime(QDate(2020, 1, 1), QTime(0, 0)), QDateTime(QDate(2020, 1, 2), QTime(23, 59, 59)));
    EXPECT_TRUE(Files(m_out).isEmpty()) << Files(m_out).join(u' ').toStdString();
    // The export is still listed once by its caption in the user's language, but names no file.
    EXPECT_EQ(m_summary.count(RusEng(QStringLiteral("Транзакции и бонусы"), QStringLiteral("Transactions and bonuses"))), 1) << m_summary.toStdString();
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
    // Each case pairs a typed address with the folder name expected under the send folder, slashes
    // and dot-only names coded as in EMailExportFolder.
    const Case cases[] = {{QStringLiteral("client1@example.ru"), QStringLiteral("client1@example.ru")},
                          {QStringLiteral(".."), QStringLiteral("(2E)(2E)")},
                          {QStringLiteral("../up@x.ru"), QStringLiteral("..(2F)up@x.ru")},
                          {QStringLiteral("anna/petrova@example.ru"), QStringLiteral("anna(2F)petrova@example.ru")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Address.toStdString());
        // Called at the start of each case, ahead of the single-job check below.
        FinalizeFilesForEMail();
        const QString send = m_host_dir.filePath(QStringLiteral("send"));
        auto *w = Make();
        // E-mail mode must be allowed on the window before the panel can switch to it.
        w->SetEMailModeAllowed(true);
        w->ReportSettings1->SetMode(rmdByEmail);
        w->ReportSettings1->SetSendFolder(send);
        w->ReportSettings1->EMailList()->Clear();
        w->ReportSettings1->EMailList()->Add(c.Address);
        // The single address in the list is chosen, so the export goes to that address's folder.
        w->ReportSettings1->SetEMailIndex(0);
        w->ReportSettings1->SetNewFileName(false);
        Run(w, {2});
        const QString folder = QDir(send).filePath(c.Folder);
        EXPECT_EQ(Files(folder), QStringList{QStringLiteral("qel_exp_trn_bns_20261101000000_20261103235959.dbf")})
            << m_sink.Texts().join(u'|').toStdString();
        EXPECT_FALSE(QFileInfo::exists(QDir(m_host_dir.path()).filePath(QStringLiteral("up@x.ru"))));
        ASSERT_EQ(FilesForEMail().Count(), 1);
        // The queued job keeps the address as typed; only the folder name is coded.
        EXPECT_EQ(FilesForEMail().GetAddress(0), c.Address) << "the job carries the typed address itself";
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
    // The transactions export is selected, matching the item built below.
    w->RepItemBox->SetItemIndex(2);
    w->ReportSettings1->SetSendFolder(send);
    // An empty address list leaves e-mail mode with no address to send to.
    w->ReportSettings1->EMailList()->Clear();
    TRepCaptionItem item;
    item.Name = QString::fromLatin1(ExportCatalogue()[2].Name);
    item.Caption = QStringLiteral("Транзакции и бонусы");
    IExlReportModulePtr report;
    try {
        // FormReport_EXL is called directly for one export, so its exception reaches the test
        // without going through the run's summary.
        w->FormReport_EXL(&item, report);
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        // The message starts with the class and method name, which identifies where the refusal
        // came from.
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("TfmQEL_ExportData.FormReport_EXL:"))) << e.what();
    }
    EXPECT_FALSE(report);
    // No DBF appears in the working folder, where a file with no target folder could otherwise
    // land.
    EXPECT_TRUE(Files(QDir::currentPath()).filter(QStringLiteral(".dbf")).isEmpty());
    EXPECT_EQ(SentRows(), 0);
    w->Free();
}

TEST_F(ExportWindowTest, ThePanelsKeepTheirOwnListsAndEachDeleteEmptiesOnlyItsOwn)
{
    auto *w = Make();
    // Each of the nine lists gets one item with a distinct ID, page * 3 + kind + 1, so page 2 kind
    // 1 holds ID 8.
    for (int page = 0; page < kExportCount; ++page)
        for (int kind = 0; kind < 3; ++kind)
            w->List(page, kind)->Add(std::make_unique<TDBItem>(double(page * 3 + kind + 1), QStringLiteral("x")));
    for (int kind = 0; kind < 3; ++kind) {
        bool allow = false;
        // The handler sets allow to true and empties the list behind the panel it is given.
        w->EditPanelDeleteClick(w->Panel(2, kind), allow);
        EXPECT_TRUE(allow);
        for (int page = 0; page < kExportCount; ++page)
            for (int other = 0; other < 3; ++other)
                EXPECT_EQ(w->List(page, other)->Count(), page == 2 && other <= kind ? 0 : 1) << page << other;
    }
    // Panel maps (page, kind) to the named edit panels, kind 0 clients, 1 points of service, 2
    // services.
    EXPECT_EQ(w->Panel(2, 0), w->edpnlClients2);
    EXPECT_EQ(w->Panel(2, 1), w->edpPOS2);
    EXPECT_EQ(w->Panel(2, 2), w->edtpnlSrvList2);
    w->Free();
}

// Report 1's service box is hidden, so its list stays empty and the export runs
// over every service, whatever the other pages have picked: the write-off
// procedure finds in the server's service list what report 0 finds with no
// service picked. Each export procedure is wrapped to note the list it sees.
TEST_F(ExportWindowTest, Report1SendsAllServices)
{
    TOraProcRegistry &registry = TOraProcRegistry::Instance();
    QMap<QString, QStringList> seen; // procedure -> service IDs in the list during its call
    QList<TProcDecl> originals;
    // Both client export procedures are wrapped, so each run leaves a record of the service IDs it
    // saw.
    for (const char *name : {"BONUS_CARD", "BONUS_CARD_WR_OFF"}) {
        const TProcDecl *found = registry.Find(QStringLiteral("QEL_EXPORT_DATA_PACK"), QLatin1String(name));
        ASSERT_TRUE(found) << name;
        originals << *found;
        TProcDecl wrapped = *found;
        // The wrapper reads the SERVICE rows of X$ARRAY before calling the original body, so it
        // sees exactly the list the procedure is given.
        wrapped.Body = [&seen, body = found->Body, proc = QLatin1String(name)](TOraCall &call) {
            for (const QVariantList &row :
                 call.Query(QStringLiteral("SELECT ID FROM X$ARRAY WHERE DATA_TYPE = 'SERVICE' ORDER BY ID")).Rows)
                seen[proc] << row.value(0).toString();
            body(call);
        };
        // Registering the same package and name replaces the original; the copies in originals are
        // put back later.
        registry.Register(wrapped);
    }
    auto *w = Make();
    w->ReportSettings1->SetSaveFolder(m_out);
    // With one service picked on page 0, report 0 should see only that ID.
    w->List(0, 2)->Add(std::make_unique<TDBItem>(1.0, QStringLiteral("picked on page 0")));
    Run(w, {0});
    const QStringList picked = seen.take(QStringLiteral("BONUS_CARD"));
    // With no service picked, report 0 sees the full list the server builds.
    w->List(0, 2)->Clear();
    Run(w, {0});
    const QStringList all = seen.value(QStringLiteral("BONUS_CARD"));
    // Services are picked on pages 0 and 2 before report 1 runs, to show its own empty list wins
    // over theirs.
    w->List(0, 2)->Add(std::make_unique<TDBItem>(1.0, QStringLiteral("picked on page 0")));
    w->List(2, 2)->Add(std::make_unique<TDBItem>(1.0, QStringLiteral("picked on page 2")));
    Run(w, {1});
    const QStringList onReport1 = seen.value(QStringLiteral("BONUS_CARD_WR_OFF"));
    // The originals are put back before the expectations, so a failed expectation still leaves the
    // registry as it was.
    for (const TProcDecl &original : originals)
        registry.Register(original);

    EXPECT_EQ(picked, QStringList{QStringLiteral("1")});
    EXPECT_GT(all.size(), 1);
    EXPECT_EQ(onReport1, all);
    // Report 1's service list stays empty even after a run.
    EXPECT_EQ(w->List(1, 2)->Count(), 0);
    EXPECT_EQ(Files(m_out).filter(QStringLiteral("qel_exp_bonus_card_wr_off_")).size(), 1);
    EXPECT_EQ(SentRows(), 0); // cleared after each export
    w->Free();
}

// --- the layout dialogs ----------------------------------------------------------------------------

const QString kTrnGuid = QStringLiteral("6063A77D-6710-49B2-8C32-47AAA330D0C4");

class LayoutTest : public ExportWindowTest {
protected:
    void SetUp() override
    {
        ExportWindowTest::SetUp();
        // The seeded layout is saved before any test changes it.
        m_before = Layout();
    }
    void TearDown() override
    {
        // The suite shares its database: the seeded layout comes back.
        for (const QStringList &row : m_before)
            m_session->Execute(QStringLiteral("UPDATE EXPORT_DATA_FIELD SET FIELD_TYPE = ?, FIELD_LENGTH = ?, "
                                              "FIELD_DESC = ?, TO_EXPORT = ? WHERE GUID_REPORT = ? AND FIELD_POS = ?"),
                               {row[1], row[2], row[3], row[4].toInt(), kTrnGuid, row[0].toInt()});
        // Committed, because the layout dialog commits on OK and a rollback would not undo it.
        m_session->Commit();
        ExportWindowTest::TearDown();
    }
    // The layout of the transactions export as the view shows it: position,
    // type, length, description, flag.
    QList<QStringList> Layout() const
    {
        QList<QStringList> rows;
        for (const QVariantList &row :
             m_session->Select(QStringLiteral("SELECT FIELD_POS, FIELD_TYPE, FIELD_LENGTH, FIELD_DESC, TO_EXPORT "
                                              "FROM QEL.V_VDQEL_EXPORT_DATA WHERE GUID_REPORT = ? ORDER BY FIELD_POS"),
                               {kTrnGuid})
                 .Rows) {
            QStringList text;
            for (const QVariant &v : row)
                text << v.toString();
            rows << text;
        }
        return rows;
    }
    // One character per field in position order, built from the TO_EXPORT column; the seed gives
    // 1111111110.
    QString Flags() const
    {
        QString flags;
        for (const QStringList &row : Layout())
            flags += row[4];
        return flags;
    }
    // Opens the layout of the transactions export from the window.
    void OpenLayout(TfmQEL_ExportData *w)
    {
        // Index 2 is the transactions export whose layout kTrnGuid names.
        w->RepItemBox->SetItemIndex(2);
        w->acShowStructExportDataFileExecute(nullptr);
    }
    static void Locate(TfrmStrExportDataFile &d, int pos)
    {
        // Moves the dialog's query to the given position; the test stops if no row has it.
        ASSERT_TRUE(d.OraQuery1->Locate(QStringLiteral("FIELD_POS"), pos));
    }
    static int Pos(TfrmStrExportDataFile &d) { return d.OraQuery1->FieldByName(QStringLiteral("FIELD_POS"))->AsInteger(); }

    QList<QStringList> m_before;
};

TEST_F(LayoutTest, ClickAndSpaceToggleTheRowAndCancelOrTheCloseBoxUndoEverything)
{
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox);
        auto *w = Make();
        QStringList seen;
        // From seed 1111111110, clicking row 4's mark gives 1110111110, and Space on row 10 then
        // gives 1110111111.
        m_layout = [&](TfrmStrExportDataFile &d) {
            EXPECT_EQ(d.FReportGuid, kTrnGuid);
            EXPECT_EQ(d.Caption(), ResStr(rstr_FileExportFieldsStructure));
            Locate(d, 4);
            // The click is on column 0, the mark column.
            d.dbgStrExportDataFile->ClickCell(d.dbgStrExportDataFile->CurrentRow(), 0);
            seen << Flags();
            EXPECT_EQ(Pos(d), 4) << "the toggled row stays current";
            quint16 space = 32;
            Locate(d, 10);
            // Key code 32 is Space, which toggles the current row like a click.
            d.dbgKeyDown(d.dbgStrExportDataFile, space, 0);
            seen << Flags();
            EXPECT_EQ(Pos(d), 10);
            if (closeBox) {
                // Closing through the close box leaves no modal result, which must undo changes
                // just like Cancel.
                d.Close();
                return TModalResult(mrNone);
            }
            return TModalResult(mrCancel);
        };
        OpenLayout(w);
        EXPECT_EQ(seen, (QStringList{QStringLiteral("1110111110"), QStringLiteral("1110111111")}));
        // Both ways out leave the stored layout as it was before the dialog opened.
        EXPECT_EQ(Layout(), m_before);
        w->Free();
    }
}

// The layout grid shows the titles of its fields' labels in their order, in
// the user's language, with the mark column first and in view.
TEST_F(LayoutTest, GridTitlesAreTheFieldLabelsInTheUsersLanguage)
{
    ForEachUserLanguage([this] {
        auto *w = Make();
        m_layout = [&](TfrmStrExportDataFile &d) {
            // The titles are listed in the order the grid shows them, Russian first and English
            // second.
            ExpectGridTitles(d.dbgStrExportDataFile, {"Выгружать", "№", "Поле", "Тип", "Длина", "Значение"},
                             {"Export", "No.", "Field", "Type", "Length", "Value"});
            ExpectReadableGridTitles(&d);
            return TModalResult(mrCancel);
        };
        OpenLayout(w);
        w->Free();
    });
}

TEST_F(LayoutTest, InvertSetsEveryRowAndOkCommits)
{
    auto *w = Make();
    m_layout = [&](TfrmStrExportDataFile &d) {
        Locate(d, 6);
        // Inverting 1111111110 gives 0000000001, and the current row stays on position 6.
        d.acInvSell->Execute();
        EXPECT_EQ(Pos(d), 6);
        return TModalResult(mrOk);
    };
    OpenLayout(w);
    // The rollback checks that OK committed: uncommitted flags would be lost here.
    m_session->Rollback();
    EXPECT_EQ(Flags(), QStringLiteral("0000000001")) << "committed, so a rollback keeps it";
    w->Free();
}

TEST_F(LayoutTest, OkWithNoMarkedRowIsRefused)
{
    auto *w = Make();
    m_layout = [&](TfrmStrExportDataFile &d) {
        // Clears every mark, so OK must be refused.
        d.acDelAll->Execute();
        m_sink.Clear();
        // Setting the modal result to OK triggers the dialog's check, which keeps the dialog open.
        d.SetModalResult(mrOk);
        EXPECT_TRUE(d.Visible()) << "the dialog stays open";
        EXPECT_EQ(m_sink.Count(), 1);
        if (m_sink.Count()) {
            // The one message is the "no fields for export" text.
            EXPECT_EQ(m_sink.Last().Text, ResStr(rstr_NotSetFieldsForExport));
        }
        return TModalResult(mrCancel);
    };
    OpenLayout(w);
    // The cleared marks from the refused OK are not saved.
    EXPECT_EQ(Layout(), m_before);
    w->Free();
}

TEST_F(LayoutTest, TheNextExportHasTheColumnsCommittedOnOk)
{
    auto *w = Make();
    m_layout = [&](TfrmStrExportDataFile &d) {
        Locate(d, 4);
        // Unmarks position 4, the only change committed on OK.
        d.ToggleCurrent();
        return TModalResult(mrOk);
    };
    OpenLayout(w);
    w->ReportSettings1->SetSaveFolder(m_out);
    w->ReportSettings1->SetNewFileName(false);
    Run(w, {2});
    QFile file(QDir(m_out).filePath(QStringLiteral("qel_exp_trn_bns_20261101000000_20261103235959.dbf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QStringList names;
    // DBF field descriptors are 32 bytes each, starting at offset 32 after the header and ending
    // at a 0x0D byte. The name is the descriptor's first 11 bytes, null-padded.
    for (int at = 32; at + 32 <= bytes.size() && bytes[at] != '\r'; at += 32)
        names << QString::fromLatin1(bytes.mid(at, 11).constData());
    // Eight columns remain, so the unmarked field is missing from the written table.
    EXPECT_EQ(names, (QStringList{QStringLiteral("CARD_NUM"), QStringLiteral("DATEOF"), QStringLiteral("POS"),
                                  QStringLiteral("AMOUNT"), QStringLiteral("PRICE"), QStringLiteral("SUMPRICE"),
                                  QStringLiteral("DISCOUNT"), QStringLiteral("BONUS_ACC")}));
    w->Free();
}

TEST_F(LayoutTest, EditOpensTheLengthAndWritesOnlyAChange)
{
    struct Case {
        int Pos;
        QString Length; // stored before
        int Before, After; // shown (-1: a text length)
        QString Desc;   // typed ("" keeps it)
        bool Export;
        // Empty Stored means the row must stay exactly as before, which shows nothing was written.
        QString Stored; // "type|length|desc|flag" after, "" for unchanged
    };
    const int language = GetUserAppLangId();
    // Russian is set for the whole table, and the user's language is restored after the loop.
    SetUserAppLangId(LANG_RUSSIAN);
    // "12,3" opens as 12 before and 3 after and is saved back as "12, 3", so even with nothing
    // typed the row is rewritten. Already stored as "12, 3", the same values leave the row
    // untouched. A length of 12 opens with 0 after. Text and date fields skip the digit checks.
    const Case cases[] = {
        {5, QStringLiteral("12,3"), 12, 3, QString(), true, QStringLiteral("N|12, 3|Количество|1")},
        {5, QStringLiteral("12"), 12, 0, QStringLiteral("Литры"), true, QStringLiteral("N|12|Литры|1")},
        {5, QStringLiteral("12, 3"), 12, 3, QString(), true, QString()},
        {4, QStringLiteral("60"), -1, -1, QString(), false, QStringLiteral("C|60|Услуга|0")},
        {2, QStringLiteral("8"), -1, -1, QStringLiteral("День"), true, QStringLiteral("D|8|День|1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Pos);
        // The case's stored length is written and committed before the window opens, so the edit
        // dialog reads it.
        m_session->Execute(QStringLiteral("UPDATE EXPORT_DATA_FIELD SET FIELD_LENGTH = ? WHERE GUID_REPORT = ? AND FIELD_POS = ?"),
                           {c.Length, kTrnGuid, c.Pos});
        m_session->Commit();
        const QList<QStringList> before = Layout();
        auto *w = Make();
        m_edit = [&](TfrmEditFieldStructureExportDataFile &e) {
            if (c.Before >= 0) {
                // Index 0 of the type combo is the number type.
                EXPECT_EQ(e.cbFieldType->ItemIndex(), 0);
                EXPECT_EQ(e.spedNumBefore->Value(), c.Before);
                EXPECT_EQ(e.spedNumAfter->Value(), c.After);
            }
            if (!c.Desc.isEmpty())
                e.memFieldDesc->SetText(c.Desc);
            e.chbToExport->SetChecked(c.Export);
            return TModalResult(mrOk);
        };
        m_layout = [&](TfrmStrExportDataFile &d) {
            Locate(d, c.Pos);
            d.acEditFieldExecute(nullptr);
            EXPECT_EQ(Pos(d), c.Pos);
            return TModalResult(mrOk);
        };
        OpenLayout(w);
        const QList<QStringList> after = Layout();
        if (c.Stored.isEmpty()) {
            EXPECT_EQ(after, before);
        } else {
            // Positions run from 1 with no gaps in the seeded layout, so position p is row p - 1.
            const QStringList row = after.value(c.Pos - 1);
            EXPECT_EQ(QStringList({row[1], row[2], row[3], row[4]}).join(u'|'), c.Stored);
        }
        // Cleared so the callback does not point at the ended loop case.
        m_edit = nullptr;
        w->Free();
        // TearDown writes back the saved layout and SetUp saves it again, so each case starts from
        // the seed.
        TearDown();
        SetUp();
    }
    SetUserAppLangId(language);
}

// The layout dialog edits a field in every language.
TEST_F(LayoutTest, EveryLanguageHasTheEditAction)
{
    const int language = GetUserAppLangId();
    for (const int id : {LANG_RUSSIAN, LANG_ENGLISH}) {
        SetUserAppLangId(id);
        auto *w = Make();
        bool edited = false;
        m_edit = [&](TfrmEditFieldStructureExportDataFile &) {
            edited = true;
            return TModalResult(mrCancel);
        };
        m_layout = [&](TfrmStrExportDataFile &d) {
            // Actions update their state first, since visibility is set by the update.
            d.ActionList1->UpdateActions();
            EXPECT_TRUE(d.acEditField->Visible());
            // A double click on a data cell in column 2 must open the field dialog in either
            // language.
            d.dbgStrExportDataFile->DblClickCell(0, 2);
            return TModalResult(mrCancel);
        };
        OpenLayout(w);
        EXPECT_TRUE(edited) << id;
        w->Free();
    }
    SetUserAppLangId(language);
}

// Both dialogs in the user's language, every column of the layout in view at
// the dialog's size, each with its title.
TEST_F(LayoutTest, TheLayoutDialogsClipNothing)
{
    ForEachUserLanguage([this] {
        auto *w = Make();
        m_edit = [](TfrmEditFieldStructureExportDataFile &e) {
            // The length page of a number field and that of a text field.
            for (TTabSheet *page : {e.tsNumber, e.tsChar}) {
                // Each length page is checked, because only one shows at a time.
                e.pcLength->SetActivePage(page);
                ExpectNothingClipped(&e);
            }
            return TModalResult(mrCancel);
        };
        m_layout = [](TfrmStrExportDataFile &d) {
            ExpectNothingClipped(&d);
            // RCHECK is the mark column, and clcFieldTranslDesc is the value column.
            for (const char *field : {"RCHECK", "FIELD_POS", "FIELD_NAME", "FIELD_TYPE", "FIELD_LENGTH", "clcFieldTranslDesc"})
                ExpectColumnInView(d.dbgStrExportDataFile, QLatin1String(field));
            EXPECT_FALSE(d.OraQuery1->FieldByName(QStringLiteral("clcFieldTranslDesc"))->DisplayLabel().isEmpty());
            // Opens the field dialog from inside the layout dialog, so the m_edit check above runs
            // too.
            d.acEditFieldExecute(nullptr);
            return TModalResult(mrCancel);
        };
        OpenLayout(w);
        w->Free();
    });
}

// The labels of a number field's length read as one phrase in either
// language: the count of digits before and after the decimal comma.
TEST_F(LayoutTest, TheDigitsLabelsReadAsOnePhrase)
{
    ForEachUserLanguage([this] {
        auto *w = Make();
        QStringList texts;
        m_edit = [&texts](TfrmEditFieldStructureExportDataFile &e) {
            // Labels that are not found are skipped, so a missing one shows up as a shorter list.
            for (const char *name : {"lblDigits", "lblspedNumBefore", "lblspedNumAfter"})
                if (auto *label = qobject_cast<TLabel *>(FindComponentDeep(&e, QLatin1String(name))))
                    texts << qobject_cast<QLabel *>(label->Widget())->text();
            return TModalResult(mrCancel);
        };
        m_layout = [](TfrmStrExportDataFile &d) {
            d.acEditFieldExecute(nullptr);
            return TModalResult(mrCancel);
        };
        OpenLayout(w);
        // The Russian and English phrases each read as "count of digits from the comma" followed
        // by before and after parts.
        const QStringList expected = IsUserLangRussian()
                                         ? QStringList{QStringLiteral("Количество знаков от \",\""), QStringLiteral("до:"),
                                                       QStringLiteral("после:")}
                                         : QStringList{QStringLiteral("Digits counted from \",\""),
                                                       QStringLiteral("before it:"), QStringLiteral("after it:")};
        EXPECT_EQ(texts, expected)
            << texts.join(u'|').toStdString();
        w->Free();
    });
}

TEST_F(ExportWindowTest, NothingIsClipped)
{
    ForEachUserLanguage([this] {
        auto *w = Make();
        // Page 1 of the main page control holds the parameter pages looped over below.
        w->MainPageControl->SetActivePageIndex(1);
        for (int page = 0; page < kExportCount; ++page) {
            w->SetActiveParamPage(page);
            ExpectNothingClipped(w);
        }
        // Every output mode the window allows shows its own settings rows.
        ExpectNothingClippedInEveryMode(w, w->ReportSettings1);
        w->Free();
    });
}

} // namespace
