// Fetching a whole cursor of 200,000 rows shaped as the export's servicing
// lines (whole numbers, a date text column without a declared type, service
// names repeated, a distinct text per row, amounts): the session's Select
// (the row set a procedure hands on as a cursor), a query opened into its
// data set, and the same statement stepped through the SQLite C API reading
// each value once (the floor). Counters: the heap a row holds in the fetched
// row set and in the opened data set, and, for the open, the peak of the
// heap while it runs.

#include "ora/OraDataSet.h"
#include "ora/OraSession.h"
#include "rtl/LongWork.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>

namespace {

constexpr int kRows = 200000;

size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

struct TWorld {
    QTemporaryDir Dir;
    QString Path;
    std::unique_ptr<TOraSession> Session;

    TWorld()
    {
        Path = Dir.filePath(QStringLiteral("server.db"));
        sqlite3 *db = nullptr;
        sqlite3_open(Path.toUtf8().constData(), &db);
        sqlite3_exec(db,
                     "CREATE TABLE SERVICE(ID INTEGER PRIMARY KEY, NAME VARCHAR2(60));"
                     "INSERT INTO SERVICE VALUES (1, 'Дизельное топливо'), (2, 'АИ-95'), (3, 'АИ-92'), (4, 'Мойка');"
                     "CREATE TABLE LINE(ID INTEGER PRIMARY KEY, CARD INTEGER, DATEOF TEXT, POS INTEGER,"
                     " ID_SERVICE INTEGER, AMOUNT REAL, PRICE REAL, NOTE VARCHAR2(40));"
                     "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 200000) "
                     "INSERT INTO LINE SELECT I, 7000000000 + I * 7 % 100000, "
                     " strftime('%Y-%m-%d %H:%M:%S', '2026-11-01', '+' || (I * 3 / 2) || ' seconds'),"
                     " I % 97, 1 + I % 4, (I % 50) * 1.25, 50.5 + I % 3, 'line ' || I FROM N;",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        Session = std::make_unique<TOraSession>();
        Session->SetServer(Path);
        Session->SetUsername(QStringLiteral("bench"));
        Session->SetSchema(QStringLiteral("QEL"));
        Session->Connect();
    }
};

TWorld &World()
{
    static TWorld world;
    return world;
}

const QString &Sql()
{
    static const QString sql = QStringLiteral(
        "SELECT L.CARD, L.DATEOF, L.POS, S.NAME AS SERVICE, L.AMOUNT, L.PRICE, L.AMOUNT * L.PRICE AS SUMPRICE, L.NOTE"
        "  FROM LINE L JOIN SERVICE S ON S.ID = L.ID_SERVICE ORDER BY L.ID");
    return sql;
}

void BM_SelectRowSet(benchmark::State &state)
{
    TWorld &world = World();
    for (auto _ : state) {
        const size_t before = HeapInUse();
        TOraRowSet rows = world.Session->Select(Sql(), {});
        state.counters["heap_bytes_per_row"] = double(HeapInUse() - before) / double(rows.Rows.size());
        if (rows.Rows.size() != kRows) state.SkipWithError("wrong number of rows");
    }
}
BENCHMARK(BM_SelectRowSet)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenQuery(benchmark::State &state)
{
    TWorld &world = World();
    TOraQuery query;
    query.SetSession(world.Session.get());
    query.SetSQLText(Sql());
    size_t peak = 0;
    // The heap is read at each beat of the long work (fetch, conversion, fill),
    // outside the timing: the read walks the heap's free lists.
    const TLongWorkBeat kept = SetLongWorkBeat([&] {
        state.PauseTiming();
        peak = std::max(peak, HeapInUse());
        state.ResumeTiming();
    });
    for (auto _ : state) {
        malloc_trim(0);
        const size_t before = HeapInUse();
        peak = before;
        query.Open();
        const size_t after = HeapInUse();
        state.counters["heap_bytes_per_row"] = double(after - before) / kRows;
        state.counters["peak_heap_bytes_per_row"] = double(std::max(peak, after) - before) / kRows;
        if (query.RecordCount() != kRows) state.SkipWithError("wrong number of records");
        query.Close();
    }
    SetLongWorkBeat(kept);
}
BENCHMARK(BM_OpenQuery)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DirectStep(benchmark::State &state)
{
    TWorld &world = World();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(world.Path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray sql = Sql().toUtf8();
    for (auto _ : state) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr);
        double sum = 0;
        qsizetype chars = 0;
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            sum += double(sqlite3_column_int64(stmt, 0)) + double(sqlite3_column_int64(stmt, 2))
                   + sqlite3_column_double(stmt, 4) + sqlite3_column_double(stmt, 5) + sqlite3_column_double(stmt, 6);
            chars += sqlite3_column_bytes(stmt, 1) + sqlite3_column_bytes(stmt, 3) + sqlite3_column_bytes(stmt, 7);
            ++rows;
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(chars);
        if (rows != kRows) state.SkipWithError("wrong number of rows");
    }
    sqlite3_close(db);
}
BENCHMARK(BM_DirectStep)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
