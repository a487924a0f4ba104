// The condition dialog's metrics report of every card of a scaled demo
// database (QEL_BENCH_SCALE, default cards=100000): the server's card figures
// read into the dialog's result table, the report module's rows, the band
// builder and the saved workbook. Against: the same SQL through the SQLite C
// API and the same cells written straight through libxlsxwriter.
// Goals: the report within 1.5x of the direct path; memory linear in the rows
// (counter "heap_bytes_per_row" steady between the half and the whole list).

#include "uEXLQel_Metrics_SelObject.h"

#include "ComDBForm_QEL.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraPackage.h"
#include "ora/OraSession.h"
#include "ora/OraStoredProc.h"
#include "server/ServerDatabase.h"
#include "server/ServerPackages.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <memory>

namespace {

const QDateTime kFrom(QDate(2026, 11, 1), QTime(0, 0));
const QDateTime kTo(QDate(2026, 11, 30), QTime(0, 0));
size_t HeapInUse() { return mallinfo2().uordblks; }

// The card figures as the server computes them, every card of the period.
const char *const kFiguresSql =
    "SELECT CAST(L.CARD AS TEXT), COUNT(DISTINCT L.ID_SERVICING), COUNT(DISTINCT L.ID_SERVICE), "
    "       ROUND(SUM(L.AMOUNT), 3), ROUND(SUM(L.BEFORE_SUMPRICE), 2), ROUND(SUM(L.DISCOUNT), 2), "
    "       ROUND(SUM(L.AFTER_SUMPRICE), 2) "
    "  FROM SERVICING_LINE L WHERE L.DATEOF BETWEEN '2026-11-01 00:00:00' AND '2026-11-30 23:59:59' "
    " GROUP BY L.CARD";

struct TBenchWorld {
    QTemporaryDir dir;
    QString db;
    std::unique_ptr<TOraSession> session;
    std::unique_ptr<TClientDataSet> result;
};

void FillResult(TBenchWorld &world)
{
    TOraPackage pack;
    pack.SetSession(world.session.get());
    pack.SetPackageName(QStringLiteral("QEL.QEL_REPORT_TEMP_PACK"));
    for (const char *list : {"SERVICE", "POSGRPITEM", "CARD", "METRICS"})
        pack.CallProcedure(QStringLiteral("CLEAR_X$%1").arg(QLatin1String(list)));
    pack.CallProcedure(QStringLiteral("INS_X$CARDS_METRICS"), {0, QVariant(), kFrom, kTo});
    TOraStoredProc where;
    where.SetSession(world.session.get());
    where.SetStoredProcName(QStringLiteral("QEL.QEL_REPORT_TEMP_PACK.GET_WHERE_METRICS"));
    where.Prepare();
    where.Open();
    auto &r = world.result;
    r = std::make_unique<TClientDataSet>();
    r->FieldDefs().Add(QStringLiteral("RCHECK"), ftString, 1);
    for (const char *name : {"GROUPID", "GROUPNAME", "SUBGROUPID", "SUBGROUPNAME", "ID", "Caption"})
        r->FieldDefs().Add(QLatin1String(name), ftString, 100);
    for (const char *name : {"TRN_CARD", "COUNT_TYPE_SERVICE", "CARD_COUNT", "SUM_AMOUNT", "SUM_BEFORE_SUMPRICE",
                             "SUM_DISCOUNT", "SUM_AFTER_SUMPRISE"})
        r->FieldDefs().Add(QLatin1String(name), ftFloat);
    r->FieldDefs().Add(QStringLiteral("FIELD_FOR_FIND"), ftString, 100);
    r->CreateDataSet();
    for (where.First(); !where.Eof(); where.Next()) {
        const auto v = [&where](const char *name) { return where.FieldByName(QLatin1String(name))->AsVariant(); };
        r->AppendRecord({QStringLiteral("+"), v("SUB_ID_1"), v("SUB_NAME_1"), v("SUB_ID_2"), v("SUB_NAME_2"), v("ID"),
                         v("NAME"), v("TRN_CARD"), v("COUNT_TYPE_SERVICE"), v("CARD_COUNT"), v("SUM_AMOUNT"),
                         v("SUM_BEFORE_SUMPRICE"), v("SUM_DISCOUNT"), v("SUM_AFTER_SUMPRISE"), v("FIELD_FOR_FIND")});
    }
}

TBenchWorld &World()
{
    static std::unique_ptr<TBenchWorld> world;
    if (world)
        return *world;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_comdbform";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    world = std::make_unique<TBenchWorld>();
    qputenv("QEL_HOST_DIR", world->dir.path().toUtf8());
    QFile::link(QStringLiteral(QEL_REPORT_TEMPLATES), world->dir.filePath(QStringLiteral("ReportTemplates")));
    RegisterServerPackages();
    const QByteArray scale = qgetenv("QEL_BENCH_SCALE");
    world->db = world->dir.filePath(QStringLiteral("bench.db"));
    InitServerDatabase(world->db, true,
                       ParseDemoScale(scale.isEmpty() ? QStringLiteral("cards=100000,pos=20,days=30") : QString::fromLatin1(scale)));
    world->session = std::make_unique<TOraSession>();
    world->session->SetServer(world->db);
    world->session->SetUsername(QStringLiteral("QEL"));
    world->session->Connect();
    FillResult(*world);
    return *world;
}

void BM_MetricsReport(benchmark::State &state)
{
    TGetIntParamDMExport volatile linked = &_GetIntParamDM;
    benchmark::DoNotOptimize(linked);
    TBenchWorld &world = World();
    TClientDataSet *result = world.result.get();
    // The first half or the whole list marked.
    const int marked = int(result->RecordCount() * state.range(0) / 100);
    int row = 0;
    for (result->First(); !result->Eof(); result->Next(), ++row) {
        result->Edit();
        result->FieldByName(QStringLiteral("RCHECK"))->SetAsString(row < marked ? QStringLiteral("+") : QStringLiteral("-"));
        result->Post();
    }
    const QStringList lines{QStringLiteral("Условие")};
    const QString file = world.dir.filePath(QStringLiteral("metrics.xlsx"));
    for (auto _ : state) {
        const size_t heapBefore = HeapInUse();
        QElapsedTimer timer;
        timer.start();
        auto *report = Create<TEXLQel_Metrics_SelObject>(nullptr, &lines, result, QStringLiteral("QEL"), world.session.get());
        report->SetShowProgress(false);
        report->ReportXZ = TReportXZ{QStringLiteral("Активность карт"), QStringLiteral("Карта"), QString(), 0, 0};
        report->SetPeriod(kFrom, kTo);
        report->SetTitle(report->ReportXZ.ReportTitle);
        report->Prepare();
        const size_t heapRows = HeapInUse();
        if (!report->Save(file))
            state.SkipWithError("not saved");
        state.counters["ms"] = double(timer.elapsed());
        state.counters["rows"] = marked;
        state.counters["heap_bytes_per_row"] = double(heapRows - heapBefore) / std::max(marked, 1);
        report->Free();
    }
}

// The same figures through the SQLite C API, the same cells through libxlsxwriter.
void BM_DirectSqliteXlsxwriter(benchmark::State &state)
{
    TBenchWorld &world = World();
    const QByteArray path = QFile::encodeName(world.dir.filePath(QStringLiteral("direct.xlsx")));
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(world.db).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, kFiguresSql, -1, &stmt, nullptr);
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        lxw_workbook *book = workbook_new_opt(path.constData(), &options);
        lxw_worksheet *sheet = workbook_add_worksheet(book, "Metrics_SelObject");
        lxw_format *money = workbook_add_format(book);
        format_set_num_format(money, "#,##0.00");
        worksheet_write_string(sheet, 0, 3, "Активность карт", nullptr);
        lxw_row_t row = 15;
        double totals[5] = {0, 0, 0, 0, 0};
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            worksheet_write_string(sheet, row, 5, reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), nullptr);
            worksheet_write_number(sheet, row, 6, 1, nullptr);
            for (int c = 1; c <= 6; ++c) {
                const double v = sqlite3_column_double(stmt, c);
                worksheet_write_number(sheet, row, lxw_col_t(6 + c), v, c >= 3 ? money : nullptr);
                if (c != 2)
                    totals[c == 1 ? 0 : c - 2] += v;
            }
            ++row;
        }
        for (int c = 0; c < 5; ++c)
            worksheet_write_number(sheet, row, lxw_col_t(c == 0 ? 7 : 8 + c), totals[c], money);
        workbook_close(book);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        state.counters["rows"] = double(row - 15);
    }
}

} // namespace

BENCHMARK(BM_DirectSqliteXlsxwriter)->Unit(benchmark::kMillisecond)->Iterations(3);
// Arguments: the percentage of the result rows marked.
BENCHMARK(BM_MetricsReport)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);
