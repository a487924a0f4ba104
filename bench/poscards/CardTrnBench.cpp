// Card transactions (entry 6 of the point-of-service plug-in) over every point
// of service of a cards=20000,pos=50,days=31 demo database, over a week and two
// weeks of it, with the day
// interval and a count of one servicing, so that every servicing line is a
// sheet row under three nested groups (point of service, card, day): the
// items, GET_POS_CARD_TRN_ITEMS per point of service, the rows appended to DS,
// the band build and the saved workbook. Against: the same statement per point
// of service through the SQLite C API and the same cells (group headers, lines,
// group footers with their sums, the report's total) written straight through
// libxlsxwriter, in one run.
// Goals: the report within 1.5x of the direct path; its memory linear in the
// rows (counter "heap_bytes_per_row" steady between half and whole period).

#include "uBaseDM.h"
#include "uEXLQelRep_GivenCountTrnCards.h"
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

// GET_POS_CARD_TRN_ITEMS's statement for one point of service, the day interval,
// every service, no amount or sum bound, ordered by card (a count of one holds
// for every card with a line, so the lines are not grouped).
const char *const kLinesSql =
    "WITH N AS ("
    "  SELECT L.ID, L.ID_SERVICING, L.DATEOF, L.CARD, L.ID_SERVICE, S.NAME AS SERVICE, L.AMOUNT, L.BASE_PRICE, "
    "         L.BEFORE_SUMPRICE, L.AFTER_PRICE, L.AFTER_SUMPRICE, L.DISCOUNT, L.BONUS_ACCRUED, SV.TERMINAL, "
    "         strftime('%Y-%m-%d 00:00:00', L.DATEOF) AS ISTART, '' AS SHIFT_KEY, "
    "         printf('%.2f', L.DISCOUNT_PERCENT) || "
    "           CASE WHEN L.DISCOUNT_TYPE IN (0, 1) THEN '%' ELSE ' ' || IFNULL(?, '') END AS TYPE_DISCOUNT "
    "    FROM SERVICING_LINE L "
    "    JOIN SERVICING SV ON SV.ID = L.ID_SERVICING "
    "    JOIN SERVICE S ON S.ID = L.ID_SERVICE "
    "   WHERE L.ID_POS = ? AND L.DATEOF BETWEEN ? AND ?) "
    "SELECT (julianday(N.ISTART) - 2415018.5) AS TIME_INTERVAL, N.TERMINAL AS ID_TERMINAL, N.DATEOF, N.ID_SERVICE, "
    "       N.SERVICE, N.AMOUNT, N.BASE_PRICE, N.BEFORE_SUMPRICE, N.AFTER_PRICE, N.AFTER_SUMPRICE, N.DISCOUNT, "
    "       N.CARD AS GRAPH_NUM, C.NAME AS CARD_HOLDER, N.TYPE_DISCOUNT "
    "  FROM N JOIN CARD K ON K.NAME = N.CARD "
    "  JOIN CLIENT C ON C.ID = K.CLIENT_ID "
    " ORDER BY N.CARD, N.ISTART, N.SHIFT_KEY, N.DATEOF, N.ID";

struct TBenchWorld {
    TDemoServer server{QStringLiteral("cards=20000,pos=50,days=31")};
    std::unique_ptr<TClientDataSet> objects;
    QList<QPair<int, QByteArray>> pos;
    TFakePosWindow window;
};

TBenchWorld &World()
{
    static std::unique_ptr<TBenchWorld> world;
    if (world)
        return *world;
    StartApplication("bench_pos_cards");
    world = std::make_unique<TBenchWorld>();
    TMyParams &params = ServeParamsOnly();
    params.AddParam(ptString, QStringLiteral("COM_SETTINGS&RepTmpltFldr"))
        ->SetAsString(QStringLiteral(QEL_BENCH_TEMPLATES));
    params.AddParam(ptString, QStringLiteral("CURRENCY_MEASURE"))->SetAsString(QStringLiteral("руб"));
    // Page 6 of the window: the day interval, at least one servicing, by card.
    world->window.Checked << QStringLiteral("chkTrnCount6");
    world->window.Values = {{QStringLiteral("ComBoxTypeInterval6"), QStringLiteral("DAY")},
                            {QStringLiteral("sedtTrnCount6"), 1},
                            {QStringLiteral("rgrOrdBy6"), 0}};

    world->objects = PosObjectsList(*world->server.Session, [](int) { return true; });
    TClientDataSet &objects = *world->objects;
    for (objects.First(); !objects.Eof(); objects.Next())
        world->pos << qMakePair(objects.FieldByName(QStringLiteral("ID"))->AsInteger(),
                                objects.FieldByName(QStringLiteral("FULLNAME"))->AsString().toUtf8());
    return *world;
}

void BM_CardTransactions(benchmark::State &state)
{
    TBenchWorld &world = World();
    const QString out = world.server.Dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    for (auto _ : state) {
        MeasureReport(state, out, [&] {
            TDataModulePtr<TEXLQelRep_GivenCountTrnCards> module(Create<TEXLQelRep_GivenCountTrnCards>(
                &world.window, world.objects.get(), QStringLiteral("QEL"), world.server.Session.get()));
            module->ReportParams = &world.window.Params;
            module->SetShowProgress(false);
            module->SetSilent(true);
            module->SetPeriod(PeriodStart(), PeriodEnd(int(state.range(0))));
            module->SetTitle(QStringLiteral("Транзакции карт"));
            return module;
        });
    }
}

// Group footer sums: amount, sum before, discount, sum after, lines.
struct TSums {
    double v[5] = {0, 0, 0, 0, 0};
    void Add(sqlite3_stmt *stmt)
    {
        v[0] += sqlite3_column_double(stmt, 5);
        v[1] += sqlite3_column_double(stmt, 7);
        v[2] += sqlite3_column_double(stmt, 10);
        v[3] += sqlite3_column_double(stmt, 9);
        v[4] += 1;
    }
};

void BM_DirectSqliteXlsxwriter(benchmark::State &state)
{
    TBenchWorld &world = World();
    const QByteArray from = IsoText(PeriodStart()).toUtf8();
    const QByteArray to = IsoText(PeriodEnd(int(state.range(0)))).toUtf8();
    const QByteArray path = QFile::encodeName(world.server.Dir.filePath(QStringLiteral("direct.xlsx")));
    for (auto _ : state) {
        TDirectSqlite db(world.server.Db);
        if (!db.Prepare(kLinesSql)) {
            state.SkipWithError(db.Error());
            return;
        }
        sqlite3_stmt *stmt = db.Stmt();
        TDirectWorkbook book(path, "GivenCountTrnCards", "dd.mm.yyyy");
        lxw_worksheet *sheet = book.Sheet;
        lxw_format *money = book.Money;
        lxw_format *date = book.Date;
        lxw_row_t row = 9;
        int rows = 0;
        TSums total;
        lxw_format *cell = workbook_add_format(book.Book);
        format_set_border(cell, LXW_BORDER_THIN);
        format_set_border(money, LXW_BORDER_THIN);
        // The cells of the sheet's footer rows: the label, B to G framed, the sums
        // under H, J, M, N, the bonus and the line count.
        const auto footer = [&](const char *label, const TSums &sums) {
            worksheet_write_string(sheet, row, 0, label, cell);
            for (lxw_col_t c = 1; c <= 6; ++c)
                worksheet_write_blank(sheet, row, c, cell);
            const lxw_col_t cols[] = {7, 9, 12, 13, 15};
            for (int c = 0; c < 5; ++c)
                worksheet_write_number(sheet, row, cols[c], sums.v[c], money);
            worksheet_write_number(sheet, row, 14, 0, money);
            ++row;
        };
        for (const auto &[pos, name] : world.pos) {
            sqlite3_reset(stmt);
            sqlite3_bind_text(stmt, 1, "руб", -1, SQLITE_STATIC);
            sqlite3_bind_int(stmt, 2, pos);
            sqlite3_bind_text(stmt, 3, from.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 4, to.constData(), -1, SQLITE_STATIC);
            TSums posSums, cardSums, daySums;
            sqlite3_int64 card = -1;
            double day = -1;
            bool any = false;
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                if (!any) {
                    worksheet_write_string(sheet, row++, 0, name.constData(), nullptr);
                    any = true;
                }
                const sqlite3_int64 rowCard = sqlite3_column_int64(stmt, 11);
                const double rowDay = sqlite3_column_double(stmt, 0);
                if (rowCard != card || rowDay != day) {
                    if (day >= 0)
                        footer("Итого за интервал", daySums);
                    daySums = {};
                }
                if (rowCard != card) {
                    if (card >= 0)
                        footer("Итого по карте", cardSums);
                    cardSums = {};
                    worksheet_write_number(sheet, row, 0, double(rowCard), nullptr);
                    worksheet_write_string(sheet, row++, 2, db.Text(12), nullptr);
                }
                if (rowCard != card || rowDay != day)
                    worksheet_write_number(sheet, row++, 0, rowDay, date);
                card = rowCard;
                day = rowDay;
                const QDateTime when =
                    QDateTime::fromString(QString::fromLatin1(db.Text(2)), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                // The cells of a line row: A to P framed, as the sheet's detail row.
                worksheet_write_string(sheet, row, 0, when.toString(QStringLiteral("dd.MM.yy HH:mm:ss")).toLatin1().constData(),
                                       cell);
                worksheet_write_number(sheet, row, 1, sqlite3_column_double(stmt, 1), cell);
                worksheet_write_string(sheet, row, 2, db.Text(3), cell);
                worksheet_write_string(sheet, row, 3, db.Text(4), cell);
                for (lxw_col_t c = 4; c <= 6; ++c)
                    worksheet_write_blank(sheet, row, c, cell);
                const int sources[] = {5, 6, 7, 8};
                for (int c = 0; c < 4; ++c)
                    worksheet_write_number(sheet, row, lxw_col_t(7 + c), sqlite3_column_double(stmt, sources[c]), money);
                worksheet_write_string(sheet, row, 11, db.Text(13), cell);
                worksheet_write_number(sheet, row, 12, sqlite3_column_double(stmt, 10), money);
                worksheet_write_number(sheet, row, 13, sqlite3_column_double(stmt, 9), money);
                worksheet_write_number(sheet, row, 14, 0, money);
                worksheet_write_number(sheet, row, 15, 1, cell);
                posSums.Add(stmt);
                cardSums.Add(stmt);
                daySums.Add(stmt);
                total.Add(stmt);
                ++row;
                ++rows;
            }
            if (!any)
                continue;
            footer("Итого за интервал", daySums);
            footer("Итого по карте", cardSums);
            footer("Итого", posSums);
        }
        footer("Итого по отчёту", total);
        book.Finish(state, rows);
    }
}

} // namespace

// Arguments: days of the period.
// Every line under its point of service, card and day takes about four sheet
// rows, so a period of 14 days (about 210,000 lines) stays within a sheet's
// 1,048,576 rows; the whole demo period would not.
BENCHMARK(BM_DirectSqliteXlsxwriter)->Arg(14)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CardTransactions)->Arg(7)->Arg(14)->Unit(benchmark::kMillisecond)->Iterations(1);
