// The condition dialog marking the caller's rows (Compare_DS): every result
// row found among N caller rows keyed by card numbers (floats), with no wait
// window. Goal: the time per row at 100,000 rows within 1.3x of that at
// 10,000 (counter "ns_per_row"), as the key index is built once. Second
// argument: 0 result rows in the caller's order, 1 in reverse order.

#include "uSelectXZ.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraSession.h"
#include "server/ServerDatabase.h"
#include "server/ServerPackages.h"
#include "vcl/Dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct TCompareWorld {
    QTemporaryDir dir;
    std::unique_ptr<TOraSession> session;
    TRecordingMessageSink sink;
};

TCompareWorld &World()
{
    // Kept to the end of the process: it outlives the application object.
    static TCompareWorld *world = nullptr;
    if (world)
        return *world;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_comdbform_compare";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    world = new TCompareWorld;
    // No form library in the host folder: the marking runs without a wait window.
    qputenv("QEL_HOST_DIR", world->dir.path().toUtf8());
    world->sink.SetDefaultAnswer(1);
    SetMessageSink(&world->sink);
    RegisterServerPackages();
    const QString db = world->dir.filePath(QStringLiteral("bench.db"));
    InitServerDatabase(db, true);
    world->session = std::make_unique<TOraSession>();
    world->session->SetServer(db);
    world->session->SetUsername(QStringLiteral("QEL"));
    world->session->Connect();
    return *world;
}

constexpr double kFirstCard = 7000000100000001.0;

void BM_CompareDS(benchmark::State &state)
{
    TCompareWorld &world = World();
    const int rows = int(state.range(0));
    TClientDataSet caller;
    caller.FieldDefs().Add(QStringLiteral("NAME"), ftFloat);
    caller.FieldDefs().Add(QStringLiteral("RCHECK"), ftString, 1);
    caller.CreateDataSet();
    for (int i = 0; i < rows; ++i)
        caller.AppendRecord({kFirstCard + i, QStringLiteral("-")});
    auto *dialog = Create<TSelectXZ>(nullptr, QStringLiteral("QEL"), world.session.get());
    dialog->SetKind(ckCards);
    dialog->SetWaitLinger(0);
    dialog->SetCallerKeyField(QStringLiteral("NAME"));
    TClientDataSet *result = dialog->VT_Get_Rcheck;
    result->Open();
    // The result rows in the caller's order (as the server sorts them) or in
    // reverse, where each caller row is reached far from the one before.
    const bool reversed = state.range(1) != 0;
    for (int n = 0; n < rows; ++n) {
        const int i = reversed ? rows - 1 - n : n;
        result->AppendRecord({QStringLiteral("+"), QVariant(), QVariant(), QVariant(), QVariant(), kFirstCard + i,
                              QString::number(qint64(kFirstCard) + i), 1, 1, 1, 1, 1, 0, 1,
                              QString::number(qint64(kFirstCard) + i)});
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (caller.First(); !caller.Eof(); caller.Next()) {
            caller.Edit();
            caller.FieldByName(QStringLiteral("RCHECK"))->SetAsString(QStringLiteral("-"));
            caller.Post();
        }
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        QStringList notFound;
        if (!dialog->Compare_DS(&caller, QStringLiteral("FIELD_FOR_FIND"), notFound))
            state.SkipWithError("rows not found");
        state.counters["ns_per_row"] = double(timer.nsecsElapsed()) / rows;
    }
    state.counters["rows"] = rows;
    dialog->Free();
}

} // namespace

BENCHMARK(BM_CompareDS)->Args({10000, 0})->Args({100000, 0})->Args({10000, 1})->Args({100000, 1})->Unit(benchmark::kMillisecond)->Iterations(3);
