// "Оборот по обслуживанию" in detail (report 0 of the client plug-in) over
// every client of a cards=100000,days=3 demo database (about 240,000 servicing
// lines, one sheet row each, in one sheet): the client items, GET_CLIENT_TRN
// per client, the rows appended to DS, the band build and the saved workbook.
// Against: the same query per client through the SQLite C API and the same
// cells, frames, merges and row heights written straight through
// libxlsxwriter, in one run.
// Goals: the report within 1.3x of the direct path; its memory linear in the
// rows (counter "heap_bytes_per_row" steady between every second client and
// every client).
// The CPU column of both is the process's, the workbook writer's own thread
// included: on a machine loaded by other work it is steadier than the time.
// The server calls alone: GET_CLIENT_TRN opened once per client through the
// stored procedure as the module opens it (closed, unprepared, parameters set,
// prepared, opened, every value of every row read), against the same statement
// run per client through the SQLite C API, each in a read transaction of its
// own. Counter "us_per_client": what a client costs, the least of the
// iterations (the machine is shared).
// The direct sides read the server file two ways (last argument): 0 through
// a memory map of it, 1 through a page cache of the size the session keeps
// (the session reads so since its memory was bounded: a map keeps every page
// a report read in the resident set; bench/README.md, Memory).
// Also the lookup of a package's procedure as a marking click's server call
// makes it (TEMP_SELECT_PACK.INS_ORDER_LINES_REPORT through a package named
// "QEL.TEMP_SELECT_PACK"): parsed and searched each time (argument 0), or as
// the registry keeps it (1). Counter "ns_per_lookup".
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
#include "ora/OraParam.h"
#include "ora/OraStoredProc.h"
#include "server/ServerPackages.h"
#include "vcl/Dialogs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

namespace {

using namespace QelBench;

const QDateTime kTo = PeriodEnd(3);

// GET_CLIENT_TRN's statement for one client, every service but goods, as the
// module runs it (P_SEPARATE_IBS_TRN 0).
const char *const kLinesSql =
    "SELECT L.DATEOF, L.CARD AS GRAPH_NUM, P.FULLNAME AS POS_FULLNAME, L.ID_SERVICE, S.NAME AS SERVICE, L.AMOUNT, "
    "       L.BASE_PRICE, L.BEFORE_SUMPRICE, L.AFTER_PRICE, L.AFTER_SUMPRICE, L.DISCOUNT, L.DISCOUNT_PERCENT, "
    "       CASE WHEN L.DISCOUNT_TYPE IN (0, 1) THEN '%' ELSE ' ' || IFNULL(?, '') END AS TYPE_DISCOUNT, SV.TERMINAL, "
    "       P.ADDRESS AS POS_ADDRESS "
    "  FROM SERVICING_LINE L JOIN SERVICING SV ON SV.ID = L.ID_SERVICING JOIN CLIENT C ON C.ID = SV.CLIENT_ID "
    "  JOIN SERVICE S ON S.ID = L.ID_SERVICE JOIN V_QEL_POS P ON P.ID = L.ID_POS "
    " WHERE SV.CLIENT_ID = ? AND C.WHO = ? AND (L.DATEOF BETWEEN ? AND ?) AND (S.SERVICE_TYPE <> 'good') "
    " ORDER BY L.DATEOF, L.ID";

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

// The parameters the reports read: the template folder of the build.
TMyParams &ServeBenchParams()
{
    TMyParams &params = ServeParamsOnly();
    params.AddParam(ptString, QStringLiteral("COM_SETTINGS&RepTmpltFldr"))->SetAsString(QStringLiteral(QEL_BENCH_TEMPLATES));
    return params;
}

TBenchWorld &World()
{
    static std::unique_ptr<TBenchWorld> world;
    if (world)
        return *world;
    StartApplication("bench_amount");
    world = std::make_unique<TBenchWorld>();
    ServeBenchParams();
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
    // The reports measured after the window still find their templates.
    AddServerConstants(ServeBenchParams());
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

// The direct side reads the server file as the session does (`pageCache` 1,
// TDirectSqlite's own way) or through a memory map of it (0).
void ReadServerFile(TDirectSqlite &db, int64_t pageCache)
{
    if (pageCache)
        return;
    sqlite3_exec(db.Db(), "PRAGMA mmap_size = 1073741824", nullptr, nullptr, nullptr);
}

// kLinesSql reset and bound for one client of the period from..to.
void BindClientLines(sqlite3_stmt *stmt, const TClient &client, const QByteArray &from, const QByteArray &to)
{
    sqlite3_reset(stmt);
    sqlite3_bind_text(stmt, 1, "руб", -1, SQLITE_STATIC);
    sqlite3_bind_int64(stmt, 2, client.Id);
    sqlite3_bind_int(stmt, 3, client.Who);
    sqlite3_bind_text(stmt, 4, from.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_text(stmt, 5, to.constData(), -1, SQLITE_STATIC);
}

// Runs `each` over every client in each iteration (it counts the rows and the
// non-null values it read); sets those counts and the least time a client took.
template <class TEach>
void PerClient(benchmark::State &state, const QList<TClient> &clients, TEach each)
{
    double best = 1e300;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        qint64 rows = 0;
        double values = 0;
        for (const TClient &client : clients)
            each(client, rows, values);
        state.counters["rows"] = double(rows);
        state.counters["values"] = values;
        best = std::min(best, double(timer.nsecsElapsed()) / 1e3 / clients.size());
    }
    state.counters["us_per_client"] = best;
}

void BM_PackageProcLookup(benchmark::State &state)
{
    RegisterServerPackages();
    const TOraProcRegistry &registry = TOraProcRegistry::Instance();
    const QString package = QStringLiteral("QEL.TEMP_SELECT_PACK");
    const QString schema = QStringLiteral("QEL");
    const QString name = QStringLiteral("INS_ORDER_LINES_REPORT");
    const QString where = QStringLiteral("TOraPackage.CallProcedure");
    constexpr int kLookups = 100000;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kLookups; ++i) {
            const TProcDecl *decl = state.range(0) ? registry.KeptPackageProc(package, schema, name) : nullptr;
            if (!decl) {
                decl = registry.Find(ResolveOraPackage(package, schema, where), name);
                if (state.range(0)) registry.KeepPackageProc(package, schema, name, decl);
            }
            benchmark::DoNotOptimize(decl);
        }
        state.counters["ns_per_lookup"] = double(timer.nsecsElapsed()) / kLookups;
    }
}

void BM_ClientTrnCalls(benchmark::State &state)
{
    TBenchWorld &world = World();
    TOraStoredProc proc;
    proc.SetSession(world.server.Session.get());
    proc.SetStoredProcName(QStringLiteral("QEL.QEL_REPORT_PACK.GET_CLIENT_TRN"));
    const QDateTime from = PeriodStart();
    PerClient(state, world.clients, [&](const TClient &client, qint64 &rows, double &values) {
        proc.Close();
        proc.Unprepare();
        proc.Prepare();
        proc.ParamByName(QStringLiteral("P_ITEM_ID")).SetValue(double(client.Id));
        proc.ParamByName(QStringLiteral("P_CAPTION")).SetValue(QString::fromUtf8(client.Caption));
        proc.ParamByName(QStringLiteral("PID_CLIENT")).SetValue(double(client.Id));
        proc.ParamByName(QStringLiteral("PWHO")).SetValue(double(client.Who));
        proc.ParamByName(QStringLiteral("PDATEOFSTART")).SetValue(from);
        proc.ParamByName(QStringLiteral("PDATEOFEND")).SetValue(kTo);
        proc.ParamByName(QStringLiteral("P_SEPARATE_IBS_TRN")).SetValue(0);
        proc.Open();
        const int fields = proc.FieldCount();
        for (; !proc.Eof(); proc.Next()) {
            for (int f = 0; f < fields; ++f)
                values += proc.Fields().at(f)->IsNull() ? 0 : 1;
            ++rows;
        }
    });
}

void BM_ClientTrnDirectQueries(benchmark::State &state)
{
    TBenchWorld &world = World();
    const QByteArray from = IsoText(PeriodStart()).toUtf8();
    const QByteArray to = IsoText(kTo).toUtf8();
    TDirectSqlite db(world.server.Db);
    ReadServerFile(db, state.range(0));
    db.Prepare(kLinesSql);
    sqlite3_stmt *stmt = db.Stmt();
    PerClient(state, world.clients, [&](const TClient &client, qint64 &rows, double &values) {
        BindClientLines(stmt, client, from, to);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                values += sqlite3_column_type(stmt, c) == SQLITE_NULL ? 0 : 1;
            ++rows;
        }
    });
    sqlite3_reset(stmt);
}

// A totals row: the label over A:I, the four sums in J, L, O and P, the other
// cells framed blanks.
void WriteTotals(lxw_worksheet *sheet, lxw_row_t row, const char *label, const double sums[4], const TTemplateFormats &f)
{
    worksheet_merge_range(sheet, row, 0, row, 8, nullptr, nullptr);
    worksheet_write_string(sheet, row, 0, label, f.total);
    for (lxw_col_t c = 1; c <= 15; ++c)
        worksheet_write_blank(sheet, row, c, f.total);
    const lxw_col_t columns[4] = {9, 11, 14, 15};
    for (int c = 0; c < 4; ++c)
        worksheet_write_number(sheet, row, columns[c], sums[c], f.totalMoney);
}

// The title rows and the column captions, as the sheet's title band holds them.
void WriteTitle(TDirectWorkbook &book, const TTemplateFormats &f)
{
    lxw_worksheet *sheet = book.Sheet;
    book.Layout({18, 11, 8, 24, 2, -24, 6, 22, 2, 10, 10, 12, 10, 9, 11, 12, 2, 3}, 12.75);
    const char *const lines[5] = {"Оборот по обслуживанию", "for the period from 1 Nov 2026 00:00:00 to 3 Nov 2026 23:59:59",
                                  "Note", "Legend", "POS - point of service"};
    lxw_format *const formats[5] = {f.title, f.bold, f.note, f.note, f.note};
    for (lxw_row_t r = 0; r < 5; ++r) {
        book.RowHeight(r, 12.75);
        worksheet_merge_range(sheet, r, 0, r, 15, nullptr, nullptr);
        worksheet_write_string(sheet, r, 0, lines[r], formats[r]);
    }
    book.RowHeight(5, 26);
    worksheet_merge_range(sheet, 5, 7, 5, 8, nullptr, nullptr);
    const char *const captions[16] = {"Service date", "Card print number", "Terminal", "POS", nullptr, "Address", "Code",
                                      "Service", nullptr, "Quantity", "Price", "Cost without discount",
                                      "Discounted price", "Discount percent", "Discount", "Cost with discount"};
    for (lxw_col_t c = 0; c < 16; ++c) {
        if (captions[c])
            worksheet_write_string(sheet, 5, c, captions[c], f.caption);
        else
            worksheet_write_blank(sheet, 5, c, f.caption);
    }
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
        ReadServerFile(db, state.range(1));
        // One read transaction over every client's query, as a careful direct reader would.
        sqlite3_exec(db.Db(), "BEGIN", nullptr, nullptr, nullptr);
        db.Prepare(kLinesSql);
        sqlite3_stmt *stmt = db.Stmt();
        TDirectWorkbook book(path, "TrnDetails", "dd.mm.yyyy hh:mm:ss");
        const TTemplateFormats f(book);
        lxw_worksheet *sheet = book.Sheet;
        WriteTitle(book, f);
        lxw_row_t row = 6;
        int rows = 0;
        double total[4] = {0, 0, 0, 0};
        QByteArray discount;
        for (const TClient &client : world.clients) {
            if (client.Id % step != 0)
                continue;
            BindClientLines(stmt, client, from, to);
            double sums[4] = {0, 0, 0, 0};
            bool any = false;
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                if (!any) {
                    worksheet_merge_range(sheet, row, 0, row, 15, nullptr, nullptr);
                    worksheet_write_string(sheet, row, 0, client.Caption.constData(), f.header);
                    for (lxw_col_t c = 1; c <= 15; ++c)
                        worksheet_write_blank(sheet, row, c, f.header);
                    ++row;
                    any = true;
                }
                worksheet_merge_range(sheet, row, 7, row, 8, nullptr, nullptr);
                lxw_datetime dt = DateTimeOf(db.Text(0));
                worksheet_write_datetime(sheet, row, 0, &dt, f.date);
                worksheet_write_number(sheet, row, 1, db.Number(1), f.cell);
                worksheet_write_number(sheet, row, 2, db.Number(13), f.cell);
                worksheet_write_string(sheet, row, 3, db.Text(2), f.left);
                worksheet_write_blank(sheet, row, 4, f.cell);
                worksheet_write_string(sheet, row, 5, db.Text(14), f.left);
                worksheet_write_string(sheet, row, 6, db.Text(3), f.cell);
                worksheet_write_string(sheet, row, 7, db.Text(4), f.left);
                worksheet_write_blank(sheet, row, 8, f.cell);
                for (int c = 0; c < 4; ++c)
                    worksheet_write_number(sheet, row, lxw_col_t(9 + c), db.Number(5 + c), f.money);
                discount = QByteArray::number(db.Number(11), 'f', 2) + QByteArray(db.Text(12));
                worksheet_write_string(sheet, row, 13, discount.constData(), f.cell);
                worksheet_write_number(sheet, row, 14, db.Number(10), f.money);
                worksheet_write_number(sheet, row, 15, db.Number(9), f.money);
                const int sumColumns[4] = {5, 7, 10, 9};
                for (int c = 0; c < 4; ++c) {
                    const double v = db.Number(sumColumns[c]);
                    sums[c] += v;
                    total[c] += v;
                }
                ++row;
                ++rows;
            }
            if (any)
                WriteTotals(sheet, row++, "Total", sums, f);
        }
        WriteTotals(sheet, row, "Report total", total, f);
        // The summary band's further rows: a money format left in column J, and the build note.
        for (lxw_row_t r = row + 1; r <= row + 12; ++r) {
            if (r == row + 2)
                worksheet_write_string(sheet, r, 0, "Built", f.note);
            worksheet_write_blank(sheet, r, 9, book.Money);
        }
        book.Finish(state, rows);
        sqlite3_exec(db.Db(), "COMMIT", nullptr, nullptr, nullptr);
    }
}

} // namespace

// Argument: every n-th client (1: every client); the direct sides' last, how they read the file.
BENCHMARK(BM_ClientTrnDirectQueries)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PackageProcLookup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ClientTrnCalls)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ObjectsOfARun)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DirectSqliteXlsxwriter)->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(1);
BENCHMARK(BM_ClientTurnoverInDetail)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(1);
