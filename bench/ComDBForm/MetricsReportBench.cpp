// The condition dialog's metrics report of every card of a scaled demo
// database (QEL_BENCH_SCALE, default cards=100000): the server's card figures
// read into the dialog's result table, the report module's rows, the band
// builder and the saved workbook. Against: the same SQL through the SQLite C
// API and the same cells written straight through libxlsxwriter.
// Goals: the report within 1.5x of the direct path; memory linear in the rows
// (counter "heap_bytes_per_row" steady between the half and the whole list).

#include "uEXLQel_Metrics_SelObject.h"

#include "ComDBForm_QEL.h"

#include "BenchWorld.h"
#include "DirectPath.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraPackage.h"
#include "ora/OraSession.h"
#include "ora/OraStoredProc.h"

#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace QelBench;

const QDateTime kFrom = PeriodStart();
const QDateTime kTo(QDate(2026, 11, 30), QTime(0, 0));

// The card figures as the server computes them, every card of the period.
const char *const kFiguresSql =
    "SELECT CAST(L.CARD AS TEXT), COUNT(DISTINCT L.ID_SERVICING), COUNT(DISTINCT L.ID_SERVICE), "
    "       ROUND(SUM(L.AMOUNT), 3), ROUND(SUM(L.BEFORE_SUMPRICE), 2), ROUND(SUM(L.DISCOUNT), 2), "
    "       ROUND(SUM(L.AFTER_SUMPRICE), 2) "
    "  FROM SERVICING_LINE L WHERE L.DATEOF BETWEEN '2026-11-01 00:00:00' AND '2026-11-30 23:59:59' "
    " GROUP BY L.CARD";

// The scale of the demo database: QEL_BENCH_SCALE, by default 100,000 cards.
QString Scale()
{
    const QByteArray scale = qgetenv("QEL_BENCH_SCALE");
    return scale.isEmpty() ? QStringLiteral("cards=100000,pos=20,days=30") : QString::fromLatin1(scale);
}

struct TBenchWorld {
    TDemoServer server{Scale()};
    std::unique_ptr<TClientDataSet> result;
};

void FillResult(TBenchWorld &world)
{
    TOraPackage pack;
    pack.SetSession(world.server.Session.get());
    pack.SetPackageName(QStringLiteral("QEL.QEL_REPORT_TEMP_PACK"));
    for (const char *list : {"SERVICE", "POSGRPITEM", "CARD", "METRICS"})
        pack.CallProcedure(QStringLiteral("CLEAR_X$%1").arg(QLatin1String(list)));
    pack.CallProcedure(QStringLiteral("INS_X$CARDS_METRICS"), {0, QVariant(), kFrom, kTo});
    TOraStoredProc where;
    where.SetSession(world.server.Session.get());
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
    StartApplication("bench_comdbform");
    world = std::make_unique<TBenchWorld>();
    QFile::link(QStringLiteral(QEL_REPORT_TEMPLATES), world->server.Dir.filePath(QStringLiteral("ReportTemplates")));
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
    const QString file = world.server.Dir.filePath(QStringLiteral("metrics.xlsx"));
    for (auto _ : state) {
        const size_t heapBefore = HeapInUse();
        QElapsedTimer timer;
        timer.start();
        auto *report = Create<TEXLQel_Metrics_SelObject>(nullptr, &lines, result, QStringLiteral("QEL"),
                                                         world.server.Session.get());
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
    const QByteArray path = QFile::encodeName(world.server.Dir.filePath(QStringLiteral("direct.xlsx")));
    for (auto _ : state) {
        TDirectSqlite db(world.server.Db);
        db.Prepare(kFiguresSql);
        sqlite3_stmt *stmt = db.Stmt();
        TDirectWorkbook book(path, "Metrics_SelObject");
        lxw_worksheet *sheet = book.Sheet;
        lxw_format *money = book.Money;
        worksheet_write_string(sheet, 0, 3, "Активность карт", nullptr);
        lxw_row_t row = 15;
        double totals[5] = {0, 0, 0, 0, 0};
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            worksheet_write_string(sheet, row, 5, db.Text(0), nullptr);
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
        book.Close();
        state.counters["rows"] = double(row - 15);
    }
}

} // namespace

BENCHMARK(BM_DirectSqliteXlsxwriter)->Unit(benchmark::kMillisecond)->Iterations(3);
// Arguments: the percentage of the result rows marked.
BENCHMARK(BM_MetricsReport)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);
