// "Оборот по обслуживанию" in detail (report 0 of the client plug-in) over
// every client of a cards=100000,days=3 demo database (about 240,000 servicing
// lines, one sheet row each, in one sheet): the client items, GET_CLIENT_TRN
// per client, the rows appended to DS, the band build and the saved workbook.
// Against: the same query per client through the SQLite C API and the same
// cells written straight through libxlsxwriter, in one run.
// Goals: the report within 1.5x of the direct path; its memory linear in the
// rows (counter "heap_bytes_per_row" steady between every second client and
// every client).
// Also the objects of a run in the client window (TFrm_Amount.GetObjectsDataSet
// over every client, marked, the list filtered to them as the run loop does,
// with the window's grid and memos bound to it). Goal: under 0.2 s.

#include "uAmountAccess.h"
#include "uBaseDM.h"
#include "uComFunctionsMarks.h"
#include "uEXLQelAmnt_TrnDetails.h"
#include "uFrm_Amount.h"
#include "uParams.h"
#include "uRcheckObjectsDM.h"

#include "AmountClientObjects.h"
#include "AmountTestSupport.h"
#include "BenchWorld.h"
#include "DirectPath.h"
#include "ReportRun.h"

#include "FakeConsoleHost.h"
#include "ParamsOnlyDM.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "vcl/Dialogs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <utility>

namespace {

using namespace QelBench;

const QDateTime kTo = PeriodEnd(3);

// GET_CLIENT_TRN's statement for one client, every service.
const char *const kLinesSql =
    "SELECT L.DATEOF, L.CARD AS GRAPH_NUM, P.FULLNAME AS POS_FULLNAME, L.ID_SERVICE, S.NAME AS SERVICE, L.AMOUNT, "
    "       L.BASE_PRICE, L.BEFORE_SUMPRICE, L.AFTER_PRICE, L.AFTER_SUMPRICE, L.DISCOUNT, L.DISCOUNT_PERCENT, "
    "       CASE WHEN L.DISCOUNT_TYPE IN (0, 1) THEN '%' ELSE ' руб.' END AS TYPE_DISCOUNT, SV.TERMINAL, "
    "       P.ADDRESS AS POS_ADDRESS "
    "  FROM SERVICING_LINE L JOIN SERVICING SV ON SV.ID = L.ID_SERVICING JOIN CLIENT C ON C.ID = SV.CLIENT_ID "
    "  JOIN SERVICE S ON S.ID = L.ID_SERVICE JOIN V_QEL_POS P ON P.ID = L.ID_POS "
    " WHERE SV.CLIENT_ID = ? AND C.WHO = ? AND L.DATEOF BETWEEN ? AND ? ORDER BY L.DATEOF, L.ID";

struct TClient {
    qint64 Id;
    int Who;
    QByteArray Caption;
};

struct TBenchWorld {
    ~TBenchWorld()
    {
        if (mainWindow)
            mainWindow->Free();
    }
    TDemoServer server{QStringLiteral("cards=100000,days=3")};
    QList<TClient> clients;
    TFakeAmountWindow window;
    // The client window itself, for the objects of a run.
    TRecordingMessageSink sink;
    std::unique_ptr<TMessageSinkScope> sinkScope;
    std::unique_ptr<TFakeConsoleHost> host;
    TFrm_Amount *mainWindow = nullptr;
};

TBenchWorld &World()
{
    static std::unique_ptr<TBenchWorld> world;
    if (world)
        return *world;
    StartApplication("bench_amount");
    world = std::make_unique<TBenchWorld>();
    ServeParamsOnly()
        .AddParam(ptString, QStringLiteral("COM_SETTINGS&RepTmpltFldr"))
        ->SetAsString(QStringLiteral(QEL_BENCH_TEMPLATES));
    world->window.Params.ParamByName(QStringLiteral("SUMAmount"))->SetAsBoolean(true);

    const TOraRowSet rows = world->server.Session->Select(
        QStringLiteral("SELECT ID, WHO, '[' || ID || '] ' || NAME FROM V_QEL_CLIENT ORDER BY ID"), {});
    for (const QVariantList &row : rows.Rows)
        world->clients << TClient{row.at(0).toLongLong(), row.at(1).toInt(), row.at(2).toString().toUtf8()};
    return *world;
}

// The objects data set as the window hands it over: every `step`-th client.
std::unique_ptr<TClientDataSet> Objects(TBenchWorld &world, int step)
{
    return AmountClientObjects(*world.server.Session, [step](qint64 id) { return id % step == 0; });
}

// The client window over every client, all marked, the list filtered to the
// marked rows as a run filters it.
TFrm_Amount &ClientWindow(TBenchWorld &world)
{
    if (world.mainWindow)
        return *world.mainWindow;
    // The form library is loaded from the host folder, the demo server's.
    QFile::link(QStringLiteral(QEL_BENCH_HOST_DIR "/Dastrel.so"), world.server.Dir.filePath(QStringLiteral("Dastrel.so")));
    world.sink.SetDefaultAnswer(IDOK);
    world.sinkScope = std::make_unique<TMessageSinkScope>(&world.sink);
    AddServerConstants(ServeParamsOnly());
    SetRcheckServiceGUID(QLatin1String(kAmountServiceId));
    world.host = std::make_unique<TFakeConsoleHost>(world.server.Session.get(), "QEL");
    world.mainWindow = Create<TFrm_Amount>(QStringLiteral("11"), nullptr, kAmountServiceId, "ICON1");
    world.mainWindow->Show();
    // The window goes at exit before the statics made while it was built (the
    // settings its closing steps read).
    static TBenchWorld *owner = &world;
    std::atexit([] { std::exchange(owner->mainWindow, nullptr)->Free(); });
    TOraQuery *clients = world.mainWindow->OraQuery1;
    TField *mark = clients->FieldByName(QStringLiteral("RCHECK"));
    clients->DisableControls();
    for (clients->First(); !clients->Eof(); clients->Next())
        SetCheckFldValue(mark, true);
    clients->EnableControls();
    clients->SetFilter(GetCheckFilterText(mark));
    clients->SetFiltered(true);
    return *world.mainWindow;
}

void BM_ObjectsOfARun(benchmark::State &state)
{
    TBenchWorld &world = World();
    TFrm_Amount &window = ClientWindow(world);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        TDataSet *objects = window.GetObjectsDataSet(window.OraQuery1, 1);
        state.counters["s"] = double(timer.nsecsElapsed()) / 1e9;
        state.counters["clients"] = objects->RecordCount();
        state.counters["us_per_client"] = double(timer.nsecsElapsed()) / 1e3 / objects->RecordCount();
    }
}

void BM_ClientTurnoverInDetail(benchmark::State &state)
{
    TBenchWorld &world = World();
    const QString out = world.server.Dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    const auto objects = Objects(world, int(state.range(0)));
    state.counters["clients"] = objects->RecordCount();
    for (auto _ : state) {
        MeasureReport(state, out, [&] {
            TDataModulePtr<TEXLQelAmnt_TrnDetails> module(Create<TEXLQelAmnt_TrnDetails>(
                &world.window, objects.get(), QStringLiteral("QEL"), world.server.Session.get()));
            module->ReportParams = &world.window.Params;
            module->SetShowProgress(false);
            module->SetPeriod(PeriodStart(), kTo);
            module->SetTitle(QStringLiteral("Оборот по обслуживанию"));
            return module;
        });
    }
}

void WriteTotals(lxw_worksheet *sheet, lxw_row_t row, const char *label, const double sums[4], lxw_format *money)
{
    worksheet_write_string(sheet, row, 0, label, nullptr);
    const lxw_col_t columns[4] = {9, 11, 14, 15};
    for (int c = 0; c < 4; ++c)
        worksheet_write_number(sheet, row, columns[c], sums[c], money);
}

void BM_DirectSqliteXlsxwriter(benchmark::State &state)
{
    TBenchWorld &world = World();
    const int step = int(state.range(0));
    const QByteArray from = IsoText(PeriodStart()).toUtf8();
    const QByteArray to = IsoText(kTo).toUtf8();
    const QByteArray path = QFile::encodeName(world.server.Dir.filePath(QStringLiteral("direct.xlsx")));
    for (auto _ : state) {
        TDirectSqlite db(world.server.Db);
        // One read transaction over every client's query, as a careful direct reader would.
        sqlite3_exec(db.Db(), "BEGIN", nullptr, nullptr, nullptr);
        db.Prepare(kLinesSql);
        sqlite3_stmt *stmt = db.Stmt();
        TDirectWorkbook book(path, "TrnDetails", "dd.mm.yyyy hh:mm:ss");
        lxw_worksheet *sheet = book.Sheet;
        lxw_format *money = book.Money;
        lxw_row_t row = 8;
        int rows = 0;
        double total[4] = {0, 0, 0, 0};
        for (const TClient &client : world.clients) {
            if (client.Id % step != 0)
                continue;
            sqlite3_reset(stmt);
            sqlite3_bind_int64(stmt, 1, client.Id);
            sqlite3_bind_int(stmt, 2, client.Who);
            sqlite3_bind_text(stmt, 3, from.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 4, to.constData(), -1, SQLITE_STATIC);
            double sums[4] = {0, 0, 0, 0};
            bool any = false;
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                if (!any) {
                    worksheet_write_string(sheet, row++, 0, client.Caption.constData(), nullptr);
                    any = true;
                }
                lxw_datetime dt = DateTimeOf(db.Text(0));
                worksheet_write_datetime(sheet, row, 0, &dt, book.Date);
                worksheet_write_number(sheet, row, 1, sqlite3_column_double(stmt, 1), nullptr);
                worksheet_write_number(sheet, row, 2, sqlite3_column_double(stmt, 13), nullptr);
                worksheet_write_string(sheet, row, 3, db.Text(2), nullptr);
                worksheet_write_string(sheet, row, 5, db.Text(14), nullptr);
                worksheet_write_string(sheet, row, 6, db.Text(3), nullptr);
                worksheet_write_string(sheet, row, 7, db.Text(4), nullptr);
                for (int c = 0; c < 4; ++c)
                    worksheet_write_number(sheet, row, lxw_col_t(9 + c), sqlite3_column_double(stmt, 5 + c), money);
                const QByteArray discount =
                    QByteArray::number(sqlite3_column_double(stmt, 11), 'f', 2) + QByteArray(db.Text(12));
                worksheet_write_string(sheet, row, 13, discount.constData(), nullptr);
                worksheet_write_number(sheet, row, 14, sqlite3_column_double(stmt, 10), money);
                worksheet_write_number(sheet, row, 15, sqlite3_column_double(stmt, 9), money);
                const int sumColumns[4] = {5, 7, 10, 9};
                for (int c = 0; c < 4; ++c) {
                    const double v = sqlite3_column_double(stmt, sumColumns[c]);
                    sums[c] += v;
                    total[c] += v;
                }
                ++row;
                ++rows;
            }
            if (any) {
                WriteTotals(sheet, row, "Итого", sums, money);
                row += 2;
            }
        }
        WriteTotals(sheet, row, "Итого по отчёту", total, money);
        book.Finish(state, rows);
        sqlite3_exec(db.Db(), "COMMIT", nullptr, nullptr, nullptr);
    }
}

} // namespace

// Argument: every n-th client (1: every client).
BENCHMARK(BM_ObjectsOfARun)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DirectSqliteXlsxwriter)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ClientTurnoverInDetail)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
