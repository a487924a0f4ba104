#include "uDecoratedMainBaseForm1.h"

#include "FakeConsoleHost.h"
#include "FormServerFixture.h"
#include "QuillorInterface.h"
#include "uFilesForEMail.h"
#include "uINIConfig.h"
#include "uRCheckingObject.h"
#include "uRcheckObjectsDM.h"

#include "OvxComponents/ReportSettings.h"
#include "Pelmora/Pelmora.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "vcl/CheckLst.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A report module that records what the window asked of it.
struct TReportLog {
    QStringList Calls;
    bool Empty = false;
    bool Prepared = true;
    bool SaveOk = true;
};

class TFakeReport : public TInterfacedObject, public IExlReportModule {
public:
    explicit TFakeReport(TReportLog *log) : m_log(log) {}
    int AddRef() override { return TInterfacedObject::AddRef(); }
    int Release() override { return TInterfacedObject::Release(); }
    IInterface *QueryInterface(const QString &) override { return nullptr; }
    void SetOnSaveError(const TOnSaveErrorEvent &) override {}
    void SetPeriod(const QDateTime &, const QDateTime &) override {}
    void Reserved1() override {}
    void Reserved2() override {}
    void SetDataSet(TDataSet *) override {}
    void SetMasterDataSet(TDataSet *) override {}
    QObject *GetReportObject() override { return nullptr; }
    void CustomAction() override {}
    void SetShowProgress(bool) override {}
    void SetSilent(bool) override {}
    void SetKeepFile(bool) override {}
    void GetTitle(QString &title) override { title = QStringLiteral("T"); }
    void SetTitle(const QString &) override {}
    bool IsEmpty() override { return m_log->Empty; }
    bool IsPrepared() override { return m_log->Prepared; }
    void GetName(QString &name) override { name = QStringLiteral("N"); }
    TDataSet *GetDataSet() override { return nullptr; }
    void Prepare() override {}
    void Show() override { m_log->Calls << QStringLiteral("Show"); }
    bool Execute(int index, int count) override
    {
        m_log->Calls << QStringLiteral("Execute(%1,%2)").arg(index).arg(count);
        return true;
    }
    void SetPrint(int, int) override {}
    bool Save(const QString &fileName) override
    {
        m_log->Calls << QStringLiteral("Save ") + fileName;
        if (!m_log->SaveOk)
            return false;
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("x");
        m_saved = fileName;
        return true;
    }
    bool SaveToFolder(const QString &, const QString &) override { return false; }
    void GetSavedFileName(QString &fileName) override { fileName = m_saved; }
    TDBItemListEx *GetItemList() override { return nullptr; }

private:
    TReportLog *m_log;
    QString m_saved;
};

const TReportDecl kReports[] = {
    {"{R1}", "Отчет один", "Заголовок один"},
    {"{R2}", "Отчет два", "Заголовок два"},
    {"{R3}", "Отчет три", "Заголовок три"},
    {nullptr, nullptr, nullptr},
};

class TTestReportWindow : public TDecoratedMainBaseForm_1 {
    Q_OBJECT
public:
    TTestReportWindow(TReportLog *log, bool rights)
        : TDecoratedMainBaseForm_1(QStringLiteral("1"), nullptr, "{SERVICE}", "ICON1"), m_log(log), m_rights(rights)
    {
    }
    TDBGrid *Grid = nullptr;
    TDataSource *Source = nullptr;

    void FormReport(TRepCaptionItem *, IExlReportModulePtr &report) override
    {
        report = IExlReportModulePtr(new TFakeReport(m_log));
    }

protected:
    void CreateComponents() override
    {
        TDecoratedMainBaseForm_1::CreateComponents();
        OraQuery1->SetSQL({QStringLiteral("SELECT '-' AS RCHECK, ID, NAME, E_MAIL, ROWID_QUERY"),
                           QStringLiteral("  FROM &Shema.V_QEL_CLIENT"), QStringLiteral("&ORDER &FIELD")});
        OraQuery1->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
        OraQuery1->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("ID"));
        Source = new TDataSource(this);
        Source->SetDataSet(OraQuery1);
        Grid = new TDBGrid(this, TabSheet1);
        Grid->SetName(QStringLiteral("ObjectsGrid"));
        Grid->SetHint(QStringLiteral("Clients"));
        Grid->SetAlign(alClient);
        Grid->SetDataSource(Source);
    }
    void FormCreate(QObject *sender) override
    {
        TDecoratedMainBaseForm_1::FormCreate(sender);
        SetReportItems(kReports, 3, m_rights);
    }

private:
    TReportLog *m_log;
    bool m_rights;
};

class ReportWindowTest : public FormServerTest {
protected:
    void SetUp() override
    {
        FormServerTest::SetUp();
        ResetConsoleState();
        FinalizeFilesForEMail();
        SetRcheckServiceGUID(QStringLiteral("{8E1B7C52-0C55-4D8B-9E36-3C0A2D7B1F00}"));
        m_host = std::make_unique<TFakeConsoleHost>(m_session.get(), "QEL");
        m_modal = std::make_unique<TModalHookScope>([this](TCustomForm &form) {
            ++m_summaries;
            m_summaryText << form.Caption();
            return mrOk;
        });
        m_sink.SetDefaultAnswer(IDOK);
    }
    void TearDown() override
    {
        m_modal.reset();
        m_host.reset();
        ResetConsoleState();
        FinalizeFilesForEMail();
        FormServerTest::TearDown();
    }
    TTestReportWindow *Make(bool rights = false)
    {
        auto *window = Create<TTestReportWindow>(&m_log, rights);
        window->Show();
        return window;
    }
    void MarkRows(TTestReportWindow *w, int count)
    {
        TOraQuery *q = w->OraQuery1;
        int done = 0;
        for (q->First(); !q->Eof() && done < count; q->Next(), ++done) {
            q->Edit();
            q->FieldByName(QStringLiteral("RCHECK"))->SetAsString(QStringLiteral("+"));
            q->Post();
        }
    }
    // A click that the guard lets through.
    void Run(TTestReportWindow *w)
    {
        m_clock = m_clock.addSecs(10);
        w->Now = [this] { return m_clock; };
        w->RunReports();
    }

    std::unique_ptr<TFakeConsoleHost> m_host;
    std::unique_ptr<TModalHookScope> m_modal;
    TReportLog m_log;
    int m_summaries = 0;
    QStringList m_summaryText;
    QDateTime m_clock = QDateTime(QDate(2026, 1, 1), QTime(10, 0));
};

TEST_F(ReportWindowTest, ReportListFromDeclarationsWithPagesAndTitles)
{
    auto *w = Make();
    ASSERT_EQ(w->RepItemBox->Count(), 3);
    EXPECT_EQ(w->Titles(), (QStringList{TranslateRepTextOf(QStringLiteral("Заголовок один")),
                                        TranslateRepTextOf(QStringLiteral("Заголовок два")),
                                        TranslateRepTextOf(QStringLiteral("Заголовок три"))}));
    EXPECT_EQ(w->ReportObject(2)->PageIndex, 2);
    EXPECT_EQ(w->ReportObject(1)->Name, QStringLiteral("{R2}"));
    w->SetReportFormatName(QStringLiteral("F"));
    EXPECT_EQ(w->FormatNames().size(), 3);
    w->Free();
}

TEST_F(ReportWindowTest, RightsCheckLeavesOutARefusedReportAndKeepsPositions)
{
    m_session->Execute(QStringLiteral("INSERT INTO SRV_REPORT_RIGHTS (USER_NAME, REPORT_NAME, ACTIVE) VALUES (?, ?, 0)"),
                       {QStringLiteral("QEL"), QStringLiteral("{R2}")});
    auto *w = Make(true);
    m_session->Execute(QStringLiteral("DELETE FROM SRV_REPORT_RIGHTS"), {});
    ASSERT_EQ(w->RepItemBox->Count(), 2);
    EXPECT_EQ(w->ReportObject(1)->Name, QStringLiteral("{R3}"));
    EXPECT_EQ(w->ReportObject(1)->PageIndex, 2);
    w->Free();
}

TEST_F(ReportWindowTest, ActiveParamPageIsClampedToTheLastPage)
{
    auto *w = Make();
    auto *second = new TTabSheet(w);
    second->SetPageControl(w->ParamPageControl);
    w->SetActiveParamPage(5);
    EXPECT_EQ(w->ParamPageControl->ActivePageIndex(), 1);
    w->SetActiveParamPage(-1);
    EXPECT_EQ(w->ParamPageControl->ActivePageIndex(), 1);
    w->Free();
}

TEST_F(ReportWindowTest, SelectionBoxFiltersTheObjects)
{
    auto *w = Make();
    w->SelectionBox->SetItemIndex(0);
    EXPECT_EQ(w->OraQuery1->Filter(), QStringLiteral("RCHECK='+'"));
    EXPECT_TRUE(w->OraQuery1->Filtered());
    w->SelectionBox->SetItemIndex(2);
    EXPECT_TRUE(w->OraQuery1->Filter().isEmpty());
    EXPECT_TRUE(w->OraQuery1->Filtered());
    w->Free();
}

TEST_F(ReportWindowTest, NothingTickedOrNothingMarkedStopsTheRun)
{
    auto *w = Make();
    Run(w);
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(m_sink.Last().Text, ResStr(rstr_msg_RepsIsNotSel));
    w->RepItemBox->SetChecked(0, true);
    Run(w);
    EXPECT_EQ(m_sink.Last().Text, ResStr(rstr_msg_RecForRepsIsNotSel));
    EXPECT_TRUE(m_log.Calls.isEmpty());
    w->Free();
}

TEST_F(ReportWindowTest, ShowModeShowsOneAndExecutesSeveral)
{
    auto *w = Make();
    MarkRows(w, 2);
    w->RepItemBox->SetChecked(0, true);
    Run(w);
    EXPECT_EQ(m_log.Calls, QStringList{QStringLiteral("Show")});
    m_log.Calls.clear();
    w->RepItemBox->SetChecked(2, true);
    Run(w);
    EXPECT_EQ(m_log.Calls, (QStringList{QStringLiteral("Execute(1,2)"), QStringLiteral("Execute(2,2)")}));
    EXPECT_FALSE(w->Running());
    w->Free();
}

TEST_F(ReportWindowTest, ClickGuardIgnoresQuickClicks)
{
    auto *w = Make();
    MarkRows(w, 1);
    w->RepItemBox->SetChecked(0, true);
    w->Now = [this] { return m_clock; };
    w->RunReports();
    EXPECT_EQ(m_log.Calls.size(), 1);
    m_clock = m_clock.addMSecs(800); // 800 ms after the run ended
    w->RunReports();
    m_clock = m_clock.addMSecs(200); // 200 ms after the ignored click
    w->RunReports();
    EXPECT_EQ(m_log.Calls.size(), 1);
    m_clock = m_clock.addMSecs(1500);
    w->RunReports();
    EXPECT_EQ(m_log.Calls.size(), 2);
    EXPECT_TRUE(w->CloseQuery());
    w->Free();
}

TEST_F(ReportWindowTest, SaveModeListsSavedAndFailedSavesApart)
{
    auto *w = Make();
    MarkRows(w, 1);
    w->ReportSettings1->SetMode(rmdSave);
    w->ReportSettings1->SetSaveFolder(m_host_dir.path());
    w->ReportSettings1->SetNewFileName(false);
    w->RepItemBox->SetChecked(0, true);
    TStringList summary;
    Run(w);
    ASSERT_EQ(m_summaries, 1);
    const QStringList saved = QDir(m_host_dir.path()).entryList({QStringLiteral("*.xls*")}, QDir::Files);
    ASSERT_EQ(saved.size(), 1) << m_log.Calls.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(QFileInfo(saved.first()).completeBaseName(),
              QFileInfo(SanitizeFileName(QStringLiteral("/") + w->RepItemBox->Items()->Strings(0))).completeBaseName());
    m_log.SaveOk = false;
    Run(w);
    EXPECT_EQ(m_summaries, 2);
    // The failed save goes under "not saved" with the name it tried.
    EXPECT_TRUE(m_log.Calls.last().startsWith(QStringLiteral("Save ")));
    w->Free();
}

TEST_F(ReportWindowTest, EMailModeQueuesPerAddressAndRefusesRowsWithoutOne)
{
    m_session->Execute(QStringLiteral("UPDATE CLIENT SET E_MAIL = NULL"), {});
    m_session->Execute(QStringLiteral("UPDATE CLIENT SET E_MAIL = 'a/b:c@x' WHERE ID = (SELECT MIN(ID) FROM CLIENT)"), {});
    m_session->Execute(QStringLiteral("UPDATE CLIENT SET E_MAIL = '..' WHERE ID = (SELECT MAX(ID) FROM CLIENT)"), {});
    auto *w = Make();
    w->SetEMailModeAllowed(true);
    w->ReportSettings1->SetMode(rmdByEmail);
    w->ReportSettings1->SetSendFolder(m_host_dir.filePath(QStringLiteral("send")));
    w->ReportSettings1->SetUseCurrentAddress(true);
    w->OraQuery1->First();
    MarkRows(w, 3);
    w->OraQuery1->Last();
    w->OraQuery1->Edit();
    w->OraQuery1->FieldByName(QStringLiteral("RCHECK"))->SetAsString(QStringLiteral("+"));
    w->OraQuery1->Post();
    w->RepItemBox->SetChecked(0, true);
    Run(w);
    TFilesForEMail &queue = FilesForEMail();
    ASSERT_EQ(queue.Count(), 2);
    EXPECT_EQ(queue.GetAddress(0), QStringLiteral("_"));
    EXPECT_EQ(queue.GetAddress(1), QStringLiteral("a_b_c@x"));
    for (int i = 0; i < queue.Count(); ++i)
        for (const QString &file : queue.FileList(i))
            EXPECT_TRUE(file.startsWith(m_host_dir.filePath(QStringLiteral("send")) + QStringLiteral("/")))
                << file.toStdString();
    EXPECT_EQ(m_summaries, 1);
    w->Free();
}

TEST_F(ReportWindowTest, ClosingWithQueuedJobsAsksYesNoCancel)
{
    auto *w = Make();
    const QString file = m_host_dir.filePath(QStringLiteral("r.xls"));
    QFile(file).open(QIODevice::WriteOnly);
    for (const char *address : {"a@x", "b@x", "c@x"})
        FilesForEMail().Add(QString::fromLatin1(address), file);
    m_sink.Answer(IDCANCEL);
    EXPECT_FALSE(w->CloseQuery());
    EXPECT_TRUE(m_sink.Last().Text.contains(QStringLiteral("3")));
    m_sink.Answer(IDNO);
    EXPECT_TRUE(w->CloseQuery());
    EXPECT_EQ(FilesForEMail().Count(), 3);
    m_sink.Answer(IDYES);
    EXPECT_TRUE(w->CloseQuery());
    EXPECT_EQ(FilesForEMail().Count(), 0);
    EXPECT_FALSE(QFile::exists(file));
    w->Free();
}

TEST_F(ReportWindowTest, RunningWindowRefusesToClose)
{
    auto *w = Make();
    w->SetRunning(true);
    EXPECT_FALSE(w->CloseQuery());
    EXPECT_FALSE(w->OkBtn->Enabled());
    w->SetRunning(false);
    EXPECT_TRUE(w->CloseQuery());
    w->Free();
}

TEST_F(ReportWindowTest, IdlePruningDropsAddressesWhoseFilesAreGone)
{
    auto *w = Make();
    const QString kept = m_host_dir.filePath(QStringLiteral("kept.xls"));
    QFile(kept).open(QIODevice::WriteOnly);
    FilesForEMail().Add(QStringLiteral("a@x"), kept);
    FilesForEMail().Add(QStringLiteral("z@x"), m_host_dir.filePath(QStringLiteral("gone1.xls")));
    FilesForEMail().Add(QStringLiteral("z@x"), m_host_dir.filePath(QStringLiteral("gone2.xls")));
    w->PruneQueue();
    ASSERT_EQ(FilesForEMail().Count(), 1);
    EXPECT_EQ(FilesForEMail().GetAddress(0), QStringLiteral("a@x"));
    EXPECT_TRUE(w->pnlEmailOperation->Visible());
    w->Free();
}

TEST_F(ReportWindowTest, SendingWithEveryFileGoneSaysNothingToSendAndEmptiesTheQueue)
{
    auto *w = Make();
    FilesForEMail().Add(QStringLiteral("a@x"), m_host_dir.filePath(QStringLiteral("gone.xls")));
    w->SendPreparedReports();
    EXPECT_EQ(m_sink.Last().Text, ResStr(rstrNothingToSend));
    EXPECT_EQ(FilesForEMail().Count(), 0);
    EXPECT_FALSE(w->EMailRecordsPrepared());
    w->Free();
}

TEST_F(ReportWindowTest, UnsentAddressesStayQueuedWhenTheServerIsDown)
{
    auto *w = Make();
    const QString file = m_host_dir.filePath(QStringLiteral("r.xls"));
    QFile(file).open(QIODevice::WriteOnly);
    FilesForEMail().Add(QStringLiteral("a@x"), file);
    SetRepTempFldr(m_host_dir.filePath(QStringLiteral("tmp")));
    w->SendPreparedReports(); // no SMTP host configured: nothing is sent
    EXPECT_EQ(FilesForEMail().Count(), 1);
    w->Free();
}

} // namespace

#include "uDecoratedMainBaseForm1Test.moc"
