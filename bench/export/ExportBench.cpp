// The export "Транзакции и бонусы" over a demo database of 100,000 cards and 7
// days (about 500,000 servicing lines): the export module's Prepare (layout,
// procedure cursor, dBase IV table) against the same SQL through the SQLite C
// API and a raw write of the same DBF bytes with stdio, in one run.
// Goals: the module within 1.3x of the direct path; its memory linear in the
// rows (counter "heap_bytes_per_row" steady between the half and the full
// period: the session holds the cursor's rows, the module none of its own).

#include "uDBFExports_QEL.h"

#include "uBaseDM.h"

#include "BenchWorld.h"
#include "DirectPath.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace QelBench;

const QString kGuidTrn = QStringLiteral("6063A77D-6710-49B2-8C32-47AAA330D0C4");

// The procedure's query for the seeded layout of the export and empty lists,
// as GET_BONUS_TRN builds it: the lines read off the table between the lowest
// and the highest number of a line of the period (which the procedure reads off
// the point-of-service index first, and this one statement reads in its
// subqueries), the period and the lists bound as the procedure binds them
// (start, end, then each list's data type twice: points of service, services,
// clients).
const char *const kTrnSql =
    "SELECT L.CARD AS CARD_NUM, L.DATEOF AS DATEOF, L.ID_POS AS POS, S.NAME AS SERVICE, L.AMOUNT AS AMOUNT,"
    "       L.BASE_PRICE AS PRICE, L.AFTER_SUMPRICE AS SUMPRICE, L.DISCOUNT AS DISCOUNT,"
    "       L.BONUS_ACCRUED AS BONUS_ACC, L.BONUS_WRITTEN_OFF AS BNS_WROFF"
    "  FROM SERVICING_LINE L NOT INDEXED JOIN SERVICE S ON S.ID = L.ID_SERVICE JOIN CARD K ON K.NAME = L.CARD"
    "  JOIN CLIENT C ON C.ID = K.CLIENT_ID"
    " WHERE L.ID BETWEEN"
    "   (SELECT MIN(IL.ID) FROM SERVICING_LINE IL WHERE IL.DATEOF BETWEEN ?1 AND ?2"
    "     AND (NOT EXISTS (SELECT 1 FROM X$ARRAY WHERE DATA_TYPE = ?3) OR IL.ID_POS IN (SELECT ID FROM X$ARRAY WHERE DATA_TYPE = ?4))"
    "     AND (NOT EXISTS (SELECT 1 FROM X$ARRAY WHERE DATA_TYPE = ?5) OR IL.ID_SERVICE IN (SELECT ID FROM X$ARRAY WHERE DATA_TYPE = ?6)))"
    "   AND (SELECT MAX(IL.ID) FROM SERVICING_LINE IL WHERE IL.DATEOF BETWEEN ?1 AND ?2"
    "     AND (NOT EXISTS (SELECT 1 FROM X$ARRAY WHERE DATA_TYPE = ?3) OR IL.ID_POS IN (SELECT ID FROM X$ARRAY WHERE DATA_TYPE = ?4))"
    "     AND (NOT EXISTS (SELECT 1 FROM X$ARRAY WHERE DATA_TYPE = ?5) OR IL.ID_SERVICE IN (SELECT ID FROM X$ARRAY WHERE DATA_TYPE = ?6)))"
    "   AND L.DATEOF BETWEEN ?1 AND ?2"
    "   AND (NOT EXISTS (SELECT 1 FROM X$ARRAY WHERE DATA_TYPE = ?3) OR L.ID_POS IN (SELECT ID FROM X$ARRAY WHERE DATA_TYPE = ?4))"
    "   AND (NOT EXISTS (SELECT 1 FROM X$ARRAY WHERE DATA_TYPE = ?5) OR L.ID_SERVICE IN (SELECT ID FROM X$ARRAY WHERE DATA_TYPE = ?6))"
    "   AND (NOT EXISTS (SELECT 1 FROM X$ARRAY WHERE DATA_TYPE = ?7) OR K.CLIENT_ID IN (SELECT ID FROM X$ARRAY WHERE DATA_TYPE = ?8))"
    " ORDER BY L.DATEOF, L.ID";

struct TBenchWorld {
    TDemoServer server{QStringLiteral("cards=100000,days=7")};
};

TBenchWorld &World()
{
    static std::unique_ptr<TBenchWorld> world;
    if (world)
        return *world;
    StartApplication("bench_export");
    world = std::make_unique<TBenchWorld>();
    // The export writes every column of the layout.
    TOraSession &session = *world->server.Session;
    session.Execute(QStringLiteral("UPDATE EXPORT_DATA_FIELD SET TO_EXPORT = 1 WHERE GUID_REPORT = ?"), {kGuidTrn});
    session.Commit();
    ServeParamsOnly();
    return *world;
}

void BM_ExportModule(benchmark::State &state)
{
    TBenchWorld &world = World();
    const QString out = world.server.Dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    for (auto _ : state) {
        const size_t heapBefore = HeapInUse();
        size_t heapPeak = 0;
        qint64 openMs = 0;
        QElapsedTimer clock;
        clock.start();
        TDataModulePtr<TDBFCardBonusTrn> module(
            Create<TDBFCardBonusTrn>(nullptr, QStringLiteral("QEL"), world.server.Session.get()));
        module->SetShowProgress(false);
        module->FExportFolder = out + u'/';
        module->FExportFileName = QStringLiteral("qel_exp_trn_bns.dbf");
        module->FReportGuid = kGuidTrn;
        module->SetTitle(QStringLiteral("Транзакции и бонусы"));
        module->SetPeriod(PeriodStart(), PeriodEnd(int(state.range(0))));
        qint64 heapMs = 0;
        // The heap is read outside the timing: the read walks every chunk.
        module->ExportProc->AfterOpen = TEvent<TDataSet *>(&heapPeak, [&](TDataSet *) {
            openMs = clock.elapsed();
            state.PauseTiming();
            QElapsedTimer heapClock;
            heapClock.start();
            heapPeak = HeapInUse();
            heapMs = heapClock.elapsed();
            state.ResumeTiming();
        });
        module->Prepare();
        // The cursor's SQL and fetch, then the table written from it.
        state.counters["open_ms"] = double(openMs);
        state.counters["write_ms"] = double(clock.elapsed() - openMs - heapMs);
        const QString file = out + QStringLiteral("/qel_exp_trn_bns.dbf");
        // Header 32 + 32 per column + 1, records of 203 bytes, the end marker.
        const double rows = double((QFileInfo(file).size() - (32 + 32 * 10 + 1) - 1) / 203);
        state.counters["rows"] = rows;
        state.counters["heap_bytes_per_row"] = double(heapPeak - heapBefore) / rows;
    }
}

// dBase IV bytes of the same table, written with stdio.
void PutNumber(std::vector<char> &record, size_t &at, int width, int decimals, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%*.*f", width, decimals, decimals == 0 ? std::round(value) : value);
    std::memcpy(record.data() + at, text, size_t(width));
    at += size_t(width);
}

void BM_DirectSqliteRawDbf(benchmark::State &state)
{
    TBenchWorld &world = World();
    const QByteArray from = IsoText(PeriodStart()).toUtf8();
    const QByteArray to = IsoText(PeriodEnd(int(state.range(0)))).toUtf8();
    const QByteArray path = QFile::encodeName(world.server.Dir.filePath(QStringLiteral("direct.dbf")));
    struct TCol {
        const char *Name;
        char Type;
        int Width;
        int Decimals;
    };
    const TCol cols[] = {{"CARD_NUM", 'N', 18, 0}, {"DATEOF", 'D', 8, 0},     {"POS", 'N', 18, 0},
                         {"SERVICE", 'C', 60, 0},  {"AMOUNT", 'N', 18, 9},    {"PRICE", 'N', 16, 2},
                         {"SUMPRICE", 'N', 16, 2}, {"DISCOUNT", 'N', 16, 2},  {"BONUS_ACC", 'N', 16, 2},
                         {"BNS_WROFF", 'N', 16, 2}};
    for (auto _ : state) {
        TDirectSqlite db(world.server.Db);
        db.CreateEmptyServiceList();
        if (!db.Prepare(kTrnSql)) {
            state.SkipWithError(db.Error());
            return;
        }
        sqlite3_stmt *stmt = db.Stmt();
        sqlite3_bind_text(stmt, 1, from.constData(), int(from.size()), SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, to.constData(), int(to.size()), SQLITE_STATIC);
        const char *const lists[] = {"POS", "POS", "SERVICE", "SERVICE", "CLIENT", "CLIENT"};
        for (int i = 0; i < int(std::size(lists)); ++i)
            sqlite3_bind_text(stmt, 3 + i, lists[i], -1, SQLITE_STATIC);
        FILE *file = std::fopen(path.constData(), "wb");
        int recordLength = 1;
        for (const TCol &c : cols)
            recordLength += c.Width;
        std::vector<char> header(32 + 32 * std::size(cols) + 1, 0);
        header[0] = 3;
        header[8] = char((header.size()) & 0xFF);
        header[9] = char(header.size() >> 8);
        header[10] = char(recordLength & 0xFF);
        header[11] = char(recordLength >> 8);
        header[29] = char(0xC9);
        for (size_t i = 0; i < std::size(cols); ++i) {
            char *d = header.data() + 32 + 32 * i;
            std::strncpy(d, cols[i].Name, 10);
            d[11] = cols[i].Type;
            d[16] = char(cols[i].Width);
            d[17] = char(cols[i].Decimals);
        }
        header.back() = 0x0D;
        std::fwrite(header.data(), 1, header.size(), file);
        QStringEncoder encoder("windows-1251");
        std::vector<char> record(size_t(recordLength), ' ');
        quint32 count = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::fill(record.begin(), record.end(), ' ');
            size_t at = 1;
            PutNumber(record, at, 18, 0, sqlite3_column_double(stmt, 0));
            const char *day = db.Text(1);
            const char ymd[8] = {day[0], day[1], day[2], day[3], day[5], day[6], day[8], day[9]};
            std::memcpy(record.data() + at, ymd, 8);
            at += 8;
            PutNumber(record, at, 18, 0, sqlite3_column_double(stmt, 2));
            const QByteArray service = encoder.encode(QString::fromUtf8(db.Text(3), sqlite3_column_bytes(stmt, 3)));
            std::memcpy(record.data() + at, service.constData(), size_t(std::min<qsizetype>(service.size(), 60)));
            at += 60;
            PutNumber(record, at, 18, 9, sqlite3_column_double(stmt, 4));
            for (int c = 5; c <= 9; ++c)
                PutNumber(record, at, 16, 2, sqlite3_column_double(stmt, c));
            std::fwrite(record.data(), 1, record.size(), file);
            ++count;
        }
        std::fputc(0x1A, file);
        std::fseek(file, 4, SEEK_SET);
        const unsigned char n[4] = {quint8(count), quint8(count >> 8), quint8(count >> 16), quint8(count >> 24)};
        std::fwrite(n, 1, 4, file);
        std::fclose(file);
        state.counters["rows"] = count;
    }
}

// The half and the full period, the module and the direct path taking turns.
BENCHMARK(BM_ExportModule)->Arg(4)->Arg(7)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DirectSqliteRawDbf)->Arg(4)->Arg(7)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
