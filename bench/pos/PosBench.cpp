// Turnover by service (entry 1 of the point-of-service plug-in) over every
// point of service of a cards=20000,pos=50,days=31 demo database (about 465,000
// servicing lines, one sheet row each): the items, GET_POS_TRN per point of
// service, the rows appended to DS, the band build and the saved workbook.
// Against: the same query per point of service through the SQLite C API and
// the same cells written straight through libxlsxwriter, in one run.
// Goals: the report within 1.5x of the direct path; its memory linear in the
// rows (counter "heap_bytes_per_row" steady between half and whole period).

#include "uBaseDM.h"
#include "uEXLQel_TrnDetails.h"
#include "uParams.h"

#include "BenchWorld.h"
#include "DirectPath.h"
#include "PosObjectsList.h"
#include "PosTestSupport.h"
#include "ReportRun.h"

#include "data/Field.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace QelBench;

// GET_POS_TRN's statement for one point of service, every card, every service.
const char *const kLinesSql =
    "SELECT '%' AS TYPE_DISCOUNT, L.DISCOUNT_PERCENT, L.DATEOF, L.ID_SERVICE, S.NAME AS SERVICE, L.AMOUNT, "
    "       L.BASE_PRICE, L.BEFORE_SUMPRICE, L.AFTER_PRICE, L.AFTER_SUMPRICE, L.DISCOUNT, L.CARD AS GRAPH_NUM "
    "  FROM SERVICING_LINE L JOIN SERVICE S ON S.ID = L.ID_SERVICE JOIN POS P ON P.ID = L.ID_POS "
    "  JOIN CARD K ON K.NAME = L.CARD "
    " WHERE L.ID_POS = ? AND L.DATEOF BETWEEN ? AND ? ORDER BY L.ID_POS, L.DATEOF, L.ID";

struct TBenchWorld {
    TDemoServer server{QStringLiteral("cards=20000,pos=50,days=31")};
    std::unique_ptr<TClientDataSet> objects;
    QList<int> pos;
    TFakePosWindow window;
};

TBenchWorld &World()
{
    static std::unique_ptr<TBenchWorld> world;
    if (world)
        return *world;
    StartApplication("bench_pos");
    world = std::make_unique<TBenchWorld>();
    ServeParamsOnly()
        .AddParam(ptString, QStringLiteral("COM_SETTINGS&RepTmpltFldr"))
        ->SetAsString(QStringLiteral(QEL_BENCH_TEMPLATES));
    world->window.Set("SRVTotal", true);
    world->window.Set("SUMAmount", true);

    world->objects = PosObjectsList(*world->server.Session, [](int) { return true; });
    for (world->objects->First(); !world->objects->Eof(); world->objects->Next())
        world->pos << world->objects->FieldByName(QStringLiteral("ID"))->AsInteger();
    return *world;
}

void BM_TurnoverByService(benchmark::State &state)
{
    TBenchWorld &world = World();
    const QString out = world.server.Dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    for (auto _ : state) {
        MeasureReport(state, out, [&] {
            TDataModulePtr<TEXLQelRep_TrnDetails> module(Create<TEXLQelRep_TrnDetails>(
                &world.window, world.objects.get(), QStringLiteral("QEL"), world.server.Session.get()));
            module->ReportParams = &world.window.Params;
            module->SetShowProgress(false);
            module->SetPeriod(PeriodStart(), PeriodEnd(int(state.range(0))));
            module->SetTitle(QStringLiteral("Оборот по обслуживанию"));
            return module;
        });
    }
}

void BM_DirectSqliteXlsxwriter(benchmark::State &state)
{
    TBenchWorld &world = World();
    const QByteArray from = IsoText(PeriodStart()).toUtf8();
    const QByteArray to = IsoText(PeriodEnd(int(state.range(0)))).toUtf8();
    const QByteArray path = QFile::encodeName(world.server.Dir.filePath(QStringLiteral("direct.xlsx")));
    for (auto _ : state) {
        TDirectSqlite db(world.server.Db);
        db.Prepare(kLinesSql);
        sqlite3_stmt *stmt = db.Stmt();
        TDirectWorkbook book(path, "TrnDetails", "dd.mm.yyyy hh:mm:ss");
        lxw_worksheet *sheet = book.Sheet;
        lxw_format *money = book.Money;
        lxw_row_t row = 7;
        int rows = 0;
        double total[4] = {0, 0, 0, 0};
        for (const int pos : world.pos) {
            sqlite3_reset(stmt);
            sqlite3_bind_int(stmt, 1, pos);
            sqlite3_bind_text(stmt, 2, from.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 3, to.constData(), -1, SQLITE_STATIC);
            double sums[4] = {0, 0, 0, 0};
            worksheet_write_number(sheet, row++, 0, pos, nullptr);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                lxw_datetime dt = DateTimeOf(db.Text(2));
                worksheet_write_datetime(sheet, row, 0, &dt, book.Date);
                worksheet_write_number(sheet, row, 1, db.Number(11), nullptr);
                worksheet_write_number(sheet, row, 2, db.Number(3), nullptr);
                worksheet_write_string(sheet, row, 6, db.Text(4), nullptr);
                for (int c = 0; c < 6; ++c)
                    worksheet_write_number(sheet, row, lxw_col_t(7 + c + (c >= 4 ? 1 : 0)), db.Number(5 + c), money);
                worksheet_write_string(sheet, row, 11, "0.00%", nullptr);
                worksheet_write_number(sheet, row, 14, 0, money);
                for (int c = 0; c < 4; ++c) {
                    const double v = db.Number(c == 0 ? 5 : c == 1 ? 7 : c == 2 ? 10 : 9);
                    sums[c] += v;
                    total[c] += v;
                }
                ++row;
                ++rows;
            }
            worksheet_write_string(sheet, row, 0, "Итого", nullptr);
            for (int c = 0; c < 4; ++c)
                worksheet_write_number(sheet, row, lxw_col_t(7 + c * 2), sums[c], money);
            row += 2;
        }
        worksheet_write_string(sheet, row, 0, "Итого по отчёту", nullptr);
        for (int c = 0; c < 4; ++c)
            worksheet_write_number(sheet, row, lxw_col_t(7 + c * 2), total[c], money);
        book.Finish(state, rows);
    }
}

} // namespace

// Arguments: days of the period (31: the whole demo period).
BENCHMARK(BM_DirectSqliteXlsxwriter)->Arg(31)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TurnoverByService)->Arg(15)->Arg(31)->Unit(benchmark::kMillisecond)->Iterations(1);
