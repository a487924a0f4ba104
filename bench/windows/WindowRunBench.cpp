// A per-record e-mail run of the report main window over 10,000 marked
// clients, with a report module that does nothing (every report is empty),
// against a bare walk of the same filtered query reading the same fields.
// Goal: the run within 2x of the walk; memory linear in the rows (counter
// "heap_bytes_per_row" steady from the half to the full row count).

#include "FakeConsoleHost.h"
#include "QuillorInterface.h"
#include "uDecoratedMainBaseForm1.h"
#include "uFilesForEMail.h"
#include "uRcheckObjectsDM.h"

#include "OvxComponents/ReportSettings.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "ora/OraSession.h"
#include "server/ServerDatabase.h"
#include "server/ServerPackages.h"
#include "vcl/CheckLst.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/Classes.h"
#include "vcl/Dialogs.h"
#include "Dastrel/Dastrel.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

size_t HeapInUse() { return mallinfo2().uordblks; }

class TNoOpReport : public TInterfacedObject, public IExlReportModule {
public:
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
    void GetTitle(QString &) override {}
    void SetTitle(const QString &) override {}
    bool IsEmpty() override { return true; }
    bool IsPrepared() override { return true; }
    void GetName(QString &) override {}
    TDataSet *GetDataSet() override { return nullptr; }
    void Prepare() override {}
    void Show() override {}
    bool Execute(int, int) override { return true; }
    void SetPrint(int, int) override {}
    bool Save(const QString &) override { return false; }
    bool SaveNew(const TNameChooser &) override { return false; }
    bool SaveToFolder(const QString &, const QString &) override { return false; }
    void GetSavedFileName(QString &) override {}
    TDBItemListEx *GetItemList() override { return nullptr; }
};

const TReportDecl kReports[] = {{"{R1}", "Отчет", "Отчет"}, {nullptr, nullptr, nullptr}};

class TBenchWindow : public TDecoratedMainBaseForm_1 {
    Q_OBJECT
public:
    TBenchWindow() : TDecoratedMainBaseForm_1(QStringLiteral("1"), nullptr, "{BENCH}", "ICON1") {}
    void FormReport(TRepCaptionItem *, IExlReportModulePtr &report) override { report = IExlReportModulePtr(new TNoOpReport); }

protected:
    void CreateComponents() override
    {
        TDecoratedMainBaseForm_1::CreateComponents();
        OraQuery1->SetSQL({QStringLiteral("SELECT '+' AS RCHECK, ID, NAME, E_MAIL, ROWID_QUERY FROM &Shema.V_QEL_CLIENT"),
                           QStringLiteral(" WHERE WHO = 555 AND ID <= :PMAX"), QStringLiteral("&ORDER &FIELD")});
        OraQuery1->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
        OraQuery1->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("ID"));
        OraQuery1->ParamByName(QStringLiteral("PMAX")).SetValue(0);
    }
    void FormCreate(QObject *sender) override
    {
        TDecoratedMainBaseForm_1::FormCreate(sender);
        SetReportItems(kReports, 1, false);
    }
};

struct TWorld {
    TWorld()
    {
        qputenv("QEL_HOST_DIR", dir.path().toUtf8());
        QFile::link(QStringLiteral(QEL_DASTREL_FILE), dir.filePath(QStringLiteral("Dastrel.so")));
        RegisterServerPackages();
        InitServerDatabase(dir.filePath(QStringLiteral("demo.db")), true,
                           ParseDemoScale(QStringLiteral("cards=20,pos=6,days=3")));
        session.SetServer(dir.filePath(QStringLiteral("demo.db")));
        session.SetUsername(QStringLiteral("QEL"));
        session.Connect();
        session.StartTransaction();
        for (int i = 1; i <= 10000; ++i)
            session.Execute(QStringLiteral("INSERT INTO CLIENT (ID, WHO, NAME, E_MAIL) VALUES (?, 555, ?, ?)"),
                            {200000 + i, QStringLiteral("Client %1").arg(i), QStringLiteral("c%1@qel.example").arg(i)});
        session.Commit();
        SetRcheckServiceGUID(QStringLiteral("{8E1B7C52-0C55-4D8B-9E36-3C0A2D7B1F00}"));
        host = std::make_unique<TFakeConsoleHost>(&session, "QEL");
        sink.SetDefaultAnswer(IDOK);
    }
    QTemporaryDir dir;
    TOraSession session;
    std::unique_ptr<TFakeConsoleHost> host;
    TRecordingMessageSink sink;
    TMessageSinkScope sinkScope{&sink};
    TModalHookScope modal{[](TCustomForm &) { return mrOk; }};
};

std::unique_ptr<TWorld> g_world;

TWorld &World()
{
    if (!g_world)
        g_world = std::make_unique<TWorld>();
    return *g_world;
}

void BM_PerRecordRun(benchmark::State &state)
{
    TWorld &world = World();
    const int rows = static_cast<int>(state.range(0));
    auto *window = Create<TBenchWindow>();
    window->OraQuery1->ParamByName(QStringLiteral("PMAX")).SetValue(200000 + rows);
    window->SetEMailModeAllowed(true);
    window->ReportSettings1->SetMode(rmdByEmail);
    window->ReportSettings1->SetSendFolder(world.dir.filePath(QStringLiteral("send")));
    window->ReportSettings1->SetUseCurrentAddress(true);
    window->Show();
    window->RepItemBox->SetChecked(0, true);
    QDateTime clock(QDate(2026, 1, 1), QTime(0, 0));
    window->Now = [&clock] { return clock; };
    const size_t heapBefore = HeapInUse();
    size_t heapPeak = heapBefore;
    for (auto _ : state) {
        clock = clock.addSecs(10);
        window->RunReports();
        heapPeak = std::max(heapPeak, HeapInUse());
    }
    state.counters["rows"] = rows;
    state.counters["heap_bytes_per_row"] = static_cast<double>(heapPeak - heapBefore) / rows;
    window->Free();
}

void BM_BareWalk(benchmark::State &state)
{
    TWorld &world = World();
    const int rows = static_cast<int>(state.range(0));
    TOraQuery query;
    query.SetSession(&world.session);
    query.SetSQL({QStringLiteral("SELECT '+' AS RCHECK, ID, NAME, E_MAIL, ROWID_QUERY FROM QEL.V_QEL_CLIENT"),
                  QStringLiteral(" WHERE WHO = 555 AND ID <= :PMAX ORDER BY ID")});
    query.ParamByName(QStringLiteral("PMAX")).SetValue(200000 + rows);
    for (auto _ : state) {
        query.Close();
        query.Open();
        query.SetFilter(QStringLiteral("RCHECK='+'"));
        query.SetFiltered(true);
        qint64 length = 0;
        for (query.First(); !query.Eof(); query.Next()) {
            if (query.FieldByName(QStringLiteral("RCHECK"))->AsString() != QLatin1String("+"))
                continue;
            length += query.FieldByName(QStringLiteral("NAME"))->DisplayText().size();
            length += query.FieldByName(QStringLiteral("E_MAIL"))->AsString().trimmed().size();
        }
        benchmark::DoNotOptimize(length);
    }
    state.counters["rows"] = rows;
}

// The summary of such a run alone: the form library's file-list window with
// one line per row (the run's figure includes it).
void BM_SummaryList(benchmark::State &state)
{
    World();
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TStringList list;
        list.Add(QStringLiteral("Отчет"));
        for (int i = 1; i <= rows; ++i)
            list.Add(QStringLiteral("\tClient %1").arg(i));
        ShowFileList1(&list, QStringLiteral("Summary"));
    }
    state.counters["rows"] = rows;
}

BENCHMARK(BM_PerRecordRun)->Arg(2000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWalk)->Arg(2000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryList)->Arg(2000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_world.reset();
    return 0;
}

#include "WindowRunBench.moc"
