// Card transactions (entry 6 of the point-of-service plug-in) over every point
// of service of a cards=20000,pos=50,days=31 demo database, over a week and two
// weeks of it, with the day
// interval and a count of one servicing, so that every servicing line is a
// sheet row under three nested groups (point of service, card, day): the
// items, GET_POS_CARD_TRN_ITEMS per point of service, the rows appended to DS,
// the band build and the saved workbook. Against: the statement the server
// runs per point of service through the SQLite C API and the same cells,
// formats, frames, merges and row heights (title, point-of-service, card and
// interval headers, lines, the footers with their sums, the report's total)
// written straight through libxlsxwriter, in one run.
// Goals: the report within 1.3x of the direct path; its memory linear in the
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
#include <QLocale>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

using namespace QelBench;

// GET_POS_CARD_TRN_ITEMS's statement for one point of service, the day interval,
// every service but goods, no amount or sum bound, ordered by card (a count of
// one holds for every card with a line, so the lines are not grouped), as the
// server builds it.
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
    "   WHERE L.ID_POS = ? AND (L.DATEOF BETWEEN ? AND ?) "
    "     AND (NOT EXISTS (SELECT 1 FROM X$ARRAY WHERE DATA_TYPE = 'SERVICE') "
    "          OR L.ID_SERVICE IN (SELECT ID FROM X$ARRAY WHERE DATA_TYPE = 'SERVICE')) "
    "     AND (S.SERVICE_TYPE <> 'good') AND (? <= 0 OR L.AMOUNT >= ?) AND (? <= 0 OR L.AFTER_SUMPRICE >= ?)) "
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
            // As the window's run: the lines go once the sheet is built.
            module->FReleaseLinesAfterBuild = true;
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

// The formats of the sheet: those of the report templates, the card row's plain
// text and the interval's date.
struct TCardTrnFormats : TTemplateFormats {
    explicit TCardTrnFormats(TDirectWorkbook &book)
        : TTemplateFormats(book),
          condition(book.Add({.TopWrapped = true})),
          plain(book.Add({})),
          interval(book.Add({.NumFormat = "dd.mm.yyyy hh:mm", .Align = LXW_ALIGN_LEFT}))
    {
    }
    lxw_format *condition, *plain, *interval;
};

// The title rows and the column captions, as the sheet's title band holds them.
void WriteTitle(TDirectWorkbook &book, const QByteArray &period, const TCardTrnFormats &f)
{
    lxw_worksheet *sheet = book.Sheet;
    book.Layout({17, 9, 6, 22, 2, 2, 2, 10, 10, 12, 10, 10, 11, 12, -10, 8, 3}, 12.75);
    const char *const lines[5] = {"Транзакции карт", period.constData(), "Note", "Legend", "POS - point of service"};
    lxw_format *const formats[5] = {f.title, f.bold, f.note, f.note, f.note};
    for (lxw_row_t r = 0; r < 5; ++r) {
        book.RowHeight(r, 12.75);
        if (r < 2)
            worksheet_merge_range(sheet, r, 0, r, 15, nullptr, nullptr);
        worksheet_write_string(sheet, r, 0, lines[r], formats[r]);
    }
    book.RowHeight(5, 25.5);
    worksheet_merge_range(sheet, 5, 0, 5, 15, nullptr, nullptr);
    worksheet_write_string(sheet, 5, 0, "Within a day\nNumber of servicings at least: 1", f.condition);
    book.RowHeight(7, 49);
    worksheet_merge_range(sheet, 7, 3, 7, 6, nullptr, nullptr);
    const char *const captions[16] = {"Date", "Terminal", "Code", "Service", nullptr, nullptr, nullptr, "Quantity",
                                      "Price", "Cost without discount", "Discounted price", "Discount type",
                                      "Discount", "Cost with discount", "Bonuses", "Number of transactions"};
    for (lxw_col_t c = 0; c < 16; ++c) {
        if (captions[c])
            worksheet_write_string(sheet, 7, c, captions[c], f.caption);
        else
            worksheet_write_blank(sheet, 7, c, f.caption);
    }
}

// "yyyy-MM-dd HH:mm:ss" as "dd.MM.yy HH:mm:ss".
void ShortDateTime(const char *iso, char out[18])
{
    const char shape[18] = {iso[8], iso[9], '.', iso[5], iso[6], '.', iso[2], iso[3], ' ', iso[11], iso[12], ':',
                            iso[14], iso[15], ':', iso[17], iso[18], '\0'};
    std::copy(shape, shape + 18, out);
}

void BM_DirectSqliteXlsxwriter(benchmark::State &state)
{
    TBenchWorld &world = World();
    const QDateTime end = PeriodEnd(int(state.range(0)));
    const QByteArray from = IsoText(PeriodStart()).toUtf8();
    const QByteArray to = IsoText(end).toUtf8();
    const QString shown = QStringLiteral("d MMM yyyy HH:mm:ss");
    const QByteArray period = QStringLiteral("for the period from %1 to %2")
                                  .arg(QLocale::c().toString(PeriodStart(), shown), QLocale::c().toString(end, shown))
                                  .toUtf8();
    const QByteArray path = QFile::encodeName(world.server.Dir.filePath(QStringLiteral("direct.xlsx")));
    for (auto _ : state) {
        state.PauseTiming();
        TDirectSqlite db(world.server.Db);
        db.CreateEmptyServiceList();
        state.ResumeTiming();
        // One read transaction over every query, as a careful direct reader would.
        sqlite3_exec(db.Db(), "BEGIN", nullptr, nullptr, nullptr);
        if (!db.Prepare(kLinesSql)) {
            state.SkipWithError(db.Error());
            return;
        }
        sqlite3_stmt *stmt = db.Stmt();
        TDirectWorkbook book(path, "GivenCountTrnCards");
        const TCardTrnFormats f(book);
        lxw_worksheet *sheet = book.Sheet;
        WriteTitle(book, period, f);
        lxw_row_t row = 8;
        int rows = 0;
        TSums total;
        // A footer row: the label over A:G, B to G framed blanks, the sums under
        // H, J, M, N, the bonus in O and the line count in P.
        const auto footer = [&](const char *label, const TSums &sums) {
            worksheet_merge_range(sheet, row, 0, row, 6, nullptr, nullptr);
            worksheet_write_string(sheet, row, 0, label, f.total);
            for (lxw_col_t c = 1; c <= 6; ++c)
                worksheet_write_blank(sheet, row, c, f.total);
            const lxw_col_t cols[] = {7, 9, 12, 13};
            for (int c = 0; c < 4; ++c)
                worksheet_write_number(sheet, row, cols[c], sums.v[c], f.totalMoney);
            worksheet_write_number(sheet, row, 14, 0, f.totalMoney);
            worksheet_write_number(sheet, row, 15, sums.v[4], f.total);
            ++row;
        };
        char when[18];
        for (const auto &[pos, name] : world.pos) {
            sqlite3_reset(stmt);
            int bind = 1;
            sqlite3_bind_text(stmt, bind++, "руб", -1, SQLITE_STATIC);
            sqlite3_bind_int(stmt, bind++, pos);
            sqlite3_bind_text(stmt, bind++, from.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, bind++, to.constData(), -1, SQLITE_STATIC);
            for (int i = 0; i < 4; ++i)
                sqlite3_bind_double(stmt, bind++, 0.0);
            TSums posSums, cardSums, daySums;
            QByteArray card;
            double day = -1;
            bool any = false;
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                if (!any) {
                    worksheet_merge_range(sheet, row, 0, row, 15, nullptr, nullptr);
                    worksheet_write_string(sheet, row++, 0, name.constData(), f.header);
                    any = true;
                }
                const char *rowCard = db.Text(11);
                const double rowDay = sqlite3_column_double(stmt, 0);
                const bool newCard = card != rowCard;
                if (newCard || rowDay != day) {
                    if (day >= 0)
                        footer("Total", daySums);
                    daySums = {};
                }
                if (newCard) {
                    if (!card.isEmpty())
                        footer("Card total", cardSums);
                    cardSums = {};
                    card = rowCard;
                    worksheet_merge_range(sheet, row, 2, row, 6, nullptr, nullptr);
                    worksheet_write_string(sheet, row, 0, "Card", f.plain);
                    worksheet_write_string(sheet, row, 1, rowCard, f.plain);
                    worksheet_write_string(sheet, row++, 2, db.Text(12), f.plain);
                }
                if (newCard || rowDay != day) {
                    worksheet_merge_range(sheet, row, 0, row, 15, nullptr, nullptr);
                    worksheet_write_number(sheet, row++, 0, rowDay, f.interval);
                }
                day = rowDay;
                // The cells of a line row: A to P framed, as the sheet's detail row.
                ShortDateTime(db.Text(2), when);
                worksheet_merge_range(sheet, row, 3, row, 6, nullptr, nullptr);
                worksheet_write_string(sheet, row, 0, when, f.cell);
                worksheet_write_number(sheet, row, 1, sqlite3_column_double(stmt, 1), f.cell);
                worksheet_write_string(sheet, row, 2, db.Text(3), f.cell);
                worksheet_write_string(sheet, row, 3, db.Text(4), f.left);
                for (lxw_col_t c = 4; c <= 6; ++c)
                    worksheet_write_blank(sheet, row, c, f.left);
                for (int c = 0; c < 4; ++c)
                    worksheet_write_number(sheet, row, lxw_col_t(7 + c), sqlite3_column_double(stmt, 5 + c), f.money);
                worksheet_write_string(sheet, row, 11, db.Text(13), f.cell);
                worksheet_write_number(sheet, row, 12, sqlite3_column_double(stmt, 10), f.money);
                worksheet_write_number(sheet, row, 13, sqlite3_column_double(stmt, 9), f.money);
                worksheet_write_number(sheet, row, 14, 0, f.cell);
                worksheet_write_number(sheet, row, 15, 1, f.cell);
                posSums.Add(stmt);
                cardSums.Add(stmt);
                daySums.Add(stmt);
                total.Add(stmt);
                ++row;
                ++rows;
            }
            if (!any)
                continue;
            footer("Total", daySums);
            footer("Card total", cardSums);
            footer("Total for the point of service", posSums);
        }
        // The summary band: a money format left in J, M and N, the report's total and the build note.
        for (const lxw_col_t c : {9, 12, 13})
            worksheet_write_blank(sheet, row, c, book.Money);
        ++row;
        footer("Report total", total);
        worksheet_write_string(sheet, row + 1, 0, "Built", f.note);
        book.Finish(state, rows);
        sqlite3_exec(db.Db(), "COMMIT", nullptr, nullptr, nullptr);
    }
}

} // namespace

// Arguments: days of the period.
// Every line under its point of service, card and day takes about four sheet
// rows, so a period of 14 days (about 165,000 lines) stays within a sheet's
// 1,048,576 rows; the whole demo period would not.
BENCHMARK(BM_DirectSqliteXlsxwriter)->Arg(14)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CardTransactions)->Arg(7)->Arg(14)->Unit(benchmark::kMillisecond)->Iterations(1);
