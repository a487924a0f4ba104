#pragma once
// The report main window over a server of clients: a window of three reports
// whose modules record what the window asks of them (TFakeReport into a
// TReportLog), the console handshake of a fake host, a modal hook that counts
// and reads the summaries it accepts, and the steps of a run (marking rows,
// the e-mail mode, a click the guard lets through, a run of three saves).

#include "uDecoratedMainBaseForm1.h"

#include "FakeConsoleHost.h"
#include "FormServerFixture.h"
#include "QuillorInterface.h"
#include "uFilesForEMail.h"
#include "uRcheckObjectsDM.h"

#include "OvxComponents/ReportSettings.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "rtl/Exception.h"
#include "rtl/SafeFile.h"
#include "vcl/CheckLst.h"
#include "vcl/Dialogs.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/WindowDriver.h"
#include "uComFunctions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <functional>
#include <memory>

// A workbook saved under this name that no viewer could show (none when empty).
inline QString g_unshownWorkbook;

// A report module that records what the window asked of it.
struct TReportLog {
    QStringList Calls;
    bool Empty = false;
    bool Prepared = true;
    bool SaveOk = true;
    bool SaveThrows = false;
    QByteArray Content = "x"; // what a save writes
    // The long work of a save, before the file is written.
    std::function<void()> SaveWork;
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
    void Show() override
    {
        m_log->Calls << QStringLiteral("Show");
        m_saved = g_unshownWorkbook;
    }
    bool Execute(int index, int count) override
    {
        m_log->Calls << QStringLiteral("Execute(%1,%2)").arg(index).arg(count);
        return true;
    }
    void SetPrint(int, int) override {}
    // What every save does before it writes: logs the name, fails or works as
    // the log says. False when nothing is to be written.
    bool StartSave(const QString &fileName)
    {
        m_log->Calls << QStringLiteral("Save ") + fileName;
        if (m_log->SaveThrows)
            throw Exception(QStringLiteral("BuildToFile: cannot move"));
        if (m_log->SaveWork)
            m_log->SaveWork();
        return m_log->SaveOk;
    }
    bool Save(const QString &fileName) override
    {
        if (!StartSave(fileName))
            return false;
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(m_log->Content);
        m_saved = fileName;
        return true;
    }
    // The content is written aside and takes a new name whole, as a real module's does.
    bool SaveNew(const TNameChooser &choose) override
    {
        const QString first = choose();
        if (!StartSave(first))
            return false;
        QTemporaryFile built;
        built.setAutoRemove(false);
        if (!built.open())
            return false;
        built.write(m_log->Content);
        built.close();
        bool firstAsked = false;
        QString reason;
        m_saved = MoveFileNew(
            built.fileName(),
            [&]() {
                if (firstAsked)
                    return choose();
                firstAsked = true;
                return first;
            },
            &reason);
        if (m_saved.isEmpty())
            throw Exception(QStringLiteral("BuildToFile: ") + reason);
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

class ReportWindowFixture : public FormServerTest {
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
            if (QObject *memo = FindComponentDeep(&form, QStringLiteral("memoList")))
                m_summaryText = GetPropText(memo, QStringLiteral("Text"));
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
    // A window in e-mail mode, each marked row to the address of its record.
    TTestReportWindow *MakeEMailWindow()
    {
        auto *w = Make();
        w->SetEMailModeAllowed(true);
        w->ReportSettings1->SetMode(rmdByEmail);
        QDir().mkpath(m_host_dir.filePath(QStringLiteral("send")));
        w->ReportSettings1->SetSendFolder(m_host_dir.filePath(QStringLiteral("send")));
        w->ReportSettings1->SetUseCurrentAddress(true);
        return w;
    }
    // A click that the guard lets through.
    void Run(TTestReportWindow *w)
    {
        m_clock = m_clock.addSecs(10);
        w->Now = [this] { return m_clock; };
        w->RunReports();
    }
    // A run saving three reports over `marked` rows, each save doing `work`.
    TTestReportWindow *RunThreeSaves(int marked, std::function<void()> work)
    {
        m_log.SaveWork = std::move(work);
        auto *w = Make();
        MarkRows(w, marked);
        w->ReportSettings1->SetMode(rmdSave);
        w->ReportSettings1->SetSaveFolder(m_host_dir.path());
        for (int entry : {0, 1, 2})
            w->RepItemBox->SetChecked(entry, true);
        Run(w);
        m_log.SaveWork = nullptr;
        return w;
    }

    std::unique_ptr<TFakeConsoleHost> m_host;
    std::unique_ptr<TModalHookScope> m_modal;
    TReportLog m_log;
    int m_summaries = 0;
    QString m_summaryText;
    QDateTime m_clock = QDateTime(QDate(2026, 1, 1), QTime(10, 0));
};
