// The card plug-in on a cards=100000,days=3 demo database (about 225,000
// servicing lines over 87,000 served cards).
// - Turnover by servicing in detail (entry 1 without "only totals": the card
//   list's GET_CARD_TRN, one sheet row per line under a header and a footer per
//   card) over the first N cards: the rows appended to DS, the band build and
//   the saved workbook. Against: the same statement through the SQLite C API
//   and the same cells written straight through libxlsxwriter, in one run.
//   Goals: the report within 1.5x of the direct path over all cards; its heap
//   and file bytes per row steady from 50,000 to 100,000 cards.
// - The objects of a run (TFrm_Cards.GetObjectsDataSet over N cards: the
//   objects table and the "card_sel" list on the server). Goal: linear, the
//   time per card at 100,000 within 1.2x of that at 10,000.

#include "uBaseDM.h"
#include "uEXLQelCrd_TrnNotFlat.h"
#include "uFrm_Cards.h"
#include "uParams.h"
#include "uRcheckObjectsDM.h"

#include "BenchWorld.h"
#include "DirectPath.h"
#include "FakeConsoleHost.h"
#include "ParamsOnlyDM.h"
#include "ReportRun.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "vcl/Dialogs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>

namespace {

using namespace QelBench;

const QDateTime kTo = PeriodEnd(3);

// GET_CARD_TRN's statement for every point of service ("ALL_EM"), all services.
const char *const kLinesSql =
    "SELECT K.CLIENT_ID, C.WHO, C.WHO || '-' || C.ID AS CLNT_FIELD_FOR_FIND, C.NAME AS CLIENT_NAME, K.NAME AS GRAPH_NUM, "
    "       L.DATEOF, P.FULLNAME AS POS_FULLNAME, L.ID_SERVICE, S.NAME AS SERVICE, L.AMOUNT, L.BASE_PRICE, "
    "       L.BEFORE_SUMPRICE, L.AFTER_PRICE, L.AFTER_SUMPRICE, L.DISCOUNT, L.DISCOUNT_PERCENT, "
    "       CASE WHEN L.DISCOUNT_TYPE IN (0, 1) THEN '%' ELSE ' ' || IFNULL(?, '') END AS TYPE_DISCOUNT, V.TERMINAL, "
    "       L.BONUS_ACCRUED AS bonus, K.CURRENT_BONUS, K.CARRIER AS owner, IFNULL(P.ADDRESS, '') AS POS_ADDRESS "
    "  FROM SERVICING_LINE L JOIN SERVICING V ON V.ID = L.ID_SERVICING "
    "  JOIN SERVICE S ON S.ID = L.ID_SERVICE JOIN V_QEL_POS P ON P.ID = L.ID_POS "
    "  JOIN CARD K ON K.NAME = L.CARD JOIN CLIENT C ON C.ID = K.CLIENT_ID "
    "  JOIN QEL_TYPE T ON T.ID = K.QEL_TYPE "
    " WHERE L.CARD IN (SELECT ID FROM X$ARRAY WHERE DATA_TYPE = ?) AND L.DATEOF BETWEEN ? AND ? AND 1 = 1 "
    " ORDER BY L.CARD, L.DATEOF, L.ID";

struct TBenchWorld {
    ~TBenchWorld()
    {
        if (window)
            window->Free();
    }
    TDemoServer server{QStringLiteral("cards=100000,days=3")};
    TRecordingMessageSink sink;
    std::unique_ptr<TMessageSinkScope> sinkScope;
    std::unique_ptr<TFakeConsoleHost> host;
    TFrm_Cards *window = nullptr;
    // The first N cards of the card list, as the card list gives them.
    std::map<int, std::unique_ptr<TClientDataSet>> cards;
    QList<qint64> cardNumbers;
};

TBenchWorld &World()
{
    static std::unique_ptr<TBenchWorld> world;
    if (world)
        return *world;
    StartApplication("bench_cards");
    world = std::make_unique<TBenchWorld>();
    QDir::setCurrent(world->server.Dir.path());
    QFile::link(QStringLiteral(QEL_BENCH_HOST_DIR "/Dastrel.so"),
                world->server.Dir.filePath(QStringLiteral("Dastrel.so")));
    world->sink.SetDefaultAnswer(IDOK);
    world->sinkScope = std::make_unique<TMessageSinkScope>(&world->sink);
    TMyParams &params = ServeParamsOnly();
    AddServerConstants(params);
    params.AddParam(ptString, QStringLiteral("COM_SETTINGS&RepTmpltFldr"))
        ->SetAsString(QStringLiteral(QEL_BENCH_HOST_DIR "/ReportTemplates"));

    SetRcheckServiceGUID(QStringLiteral("{0EF61559-3F5C-47D1-8B69-6641EC49CD58}"));
    world->host = std::make_unique<TFakeConsoleHost>(world->server.Session.get(), "QEL");
    world->window = Create<TFrm_Cards>(QStringLiteral("1"), nullptr, "0EF61559-3F5C-47D1-8B69-6641EC49CD58", "ICON1");
    world->window->Show();
    // Turnover by servicing in detail.
    world->window->ChBoxTurnOverTotal->SetChecked(false);

    const TOraRowSet rows = world->server.Session->Select(
        QStringLiteral(
            "SELECT NAME, CARRIER, DESCRIPTION, CLIENT_ID, QEL_TYPE, QEL_TYPE_NAME, QEL_TYPE_DESCRIPTION, "
            "ID_CARD_STATE, MAX_BONUS, CURRENT_BONUS, OLD_BONUS, DISCONT_PERCENT, EXPIRY_DATE, CARD_STATE, WHO "
            "FROM V_QEL_CARD ORDER BY NAME"),
        {});
    for (const int count : {10000, 50000, 100000}) {
        auto cards = std::make_unique<TClientDataSet>();
        for (int i = 0; i < rows.Columns.size(); ++i) {
            const QString column = rows.Columns.at(i).Name;
            const bool text = column.contains(QLatin1String("NAME_")) || column == QLatin1String("CARRIER")
                              || column == QLatin1String("DESCRIPTION") || column == QLatin1String("QEL_TYPE_NAME")
                              || column == QLatin1String("QEL_TYPE_DESCRIPTION") || column == QLatin1String("EXPIRY_DATE")
                              || column == QLatin1String("CARD_STATE");
            cards->FieldDefs().Add(column, text ? ftString : ftFloat, text ? 100 : 0);
        }
        cards->CreateDataSet();
        for (int r = 0; r < count && r < rows.Rows.size(); ++r)
            cards->AppendRecord(rows.Rows.at(r));
        world->cards[count] = std::move(cards);
    }
    for (const QVariantList &row : rows.Rows)
        world->cardNumbers << row.at(0).toLongLong();
    // The window goes at exit before the statics made while it was built (the
    // settings cache its closing steps read); left to the world's own static
    // it went after them and crashed the run's exit.
    std::atexit([] { world.reset(); });
    return *world;
}

void BM_ObjectsOfARun(benchmark::State &state)
{
    TBenchWorld &world = World();
    TClientDataSet *cards = world.cards.at(int(state.range(0))).get();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        TDataSet *objects = world.window->GetObjectsDataSet(cards, 1);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.counters["cards"] = objects->RecordCount();
        state.counters["us_per_card"] = ms * 1000.0 / objects->RecordCount();
    }
}

void BM_TurnoverByServicing(benchmark::State &state)
{
    TBenchWorld &world = World();
    const QString out = world.server.Dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    TClientDataSet *cards = world.cards.at(int(state.range(0))).get();
    for (auto _ : state) {
        state.PauseTiming();
        TDataSet *objects = world.window->GetObjectsDataSet(cards, 1);
        state.ResumeTiming();
        MeasureReport(state, out, [&] {
            TDataModulePtr<TEXLQelCrd_TrnNotFlat> module(Create<TEXLQelCrd_TrnNotFlat>(
                world.window, objects, QStringLiteral("QEL"), world.server.Session.get()));
            module->ReportParams = world.window->Params();
            module->SetShowProgress(false);
            module->SetPeriod(PeriodStart(), kTo);
            module->SetTitle(QStringLiteral("Оборот по обслуживанию"));
            return module;
        });
    }
}

void BM_DirectSqliteXlsxwriter(benchmark::State &state)
{
    TBenchWorld &world = World();
    const QByteArray from = IsoText(PeriodStart()).toUtf8();
    const QByteArray to = IsoText(kTo).toUtf8();
    const QByteArray path = QFile::encodeName(world.server.Dir.filePath(QStringLiteral("direct.xlsx")));
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TDirectSqlite direct(world.server.Db);
        sqlite3 *db = direct.Db();
        sqlite3_exec(db,
                     "CREATE TEMP TABLE X$ARRAY (DATA_TYPE TEXT NOT NULL, ID REAL NOT NULL, SUB_ID REAL, NAME TEXT, "
                     "CAPTION TEXT, FIELD_FOR_FIND TEXT NOT NULL); "
                     "CREATE INDEX temp.X$ARRAY_TYPE ON X$ARRAY(DATA_TYPE, ID); BEGIN",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO X$ARRAY (DATA_TYPE, ID, FIELD_FOR_FIND) VALUES ('card_sel', ?, '')", -1, &insert,
                           nullptr);
        for (int i = 0; i < count && i < world.cardNumbers.size(); ++i) {
            sqlite3_reset(insert);
            sqlite3_bind_double(insert, 1, double(world.cardNumbers.at(i)));
            sqlite3_step(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        state.ResumeTiming();

        if (!direct.Prepare(kLinesSql)) {
            state.SkipWithError(direct.Error());
            return;
        }
        sqlite3_stmt *stmt = direct.Stmt();
        sqlite3_bind_text(stmt, 1, "руб", -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, "card_sel", -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 3, from.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 4, to.constData(), -1, SQLITE_STATIC);
        TDirectWorkbook book(path, "TrnDetail", "dd.mm.yyyy hh:mm:ss");
        lxw_worksheet *sheet = book.Sheet;
        lxw_format *money = book.Money;
        lxw_format *date = book.Date;
        // The sheet frames every cell of its detail and footer rows and puts a
        // rule above and below the card header: the same here.
        lxw_format *cell = workbook_add_format(book.Book);
        format_set_border(cell, LXW_BORDER_THIN);
        format_set_border(money, LXW_BORDER_THIN);
        format_set_border(date, LXW_BORDER_THIN);
        lxw_format *group = workbook_add_format(book.Book);
        format_set_top(group, LXW_BORDER_THIN);
        format_set_bottom(group, LXW_BORDER_THIN);
        lxw_row_t row = 6;
        const auto blanks = [&](std::initializer_list<lxw_col_t> columns) {
            for (const lxw_col_t c : columns)
                worksheet_write_blank(sheet, row, c, cell);
        };
        int rows = 0;
        double card = -1;
        // Sums per card and overall: AMOUNT, BEFORE_SUMPRICE, DISCOUNT, AFTER_SUMPRICE, bonus.
        double sums[5] = {}, total[5] = {};
        const int sumColumns[5] = {10, 12, 15, 16, 17};
        const auto footer = [&] {
            worksheet_write_string(sheet, row, 0, "Итого по карте", cell);
            blanks({1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 14, 18});
            for (int c = 0; c < 5; ++c) {
                worksheet_write_number(sheet, row, lxw_col_t(sumColumns[c]), sums[c], money);
                sums[c] = 0;
            }
            row += 2;
        };
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto text = [&direct](int c) { return direct.Text(c); };
            if (sqlite3_column_double(stmt, 4) != card) {
                if (card >= 0)
                    footer();
                card = sqlite3_column_double(stmt, 4);
                worksheet_write_string(sheet, row, 0, "Карта", group);
                worksheet_write_number(sheet, row, 1, card, group);
                worksheet_write_string(sheet, row, 14, "Держатель", group);
                worksheet_write_string(sheet, row, 15, text(20) ? text(20) : "", group);
                row += 2;
            }
            lxw_datetime dt = DateTimeOf(text(5));
            worksheet_write_datetime(sheet, row, 0, &dt, date);
            worksheet_write_string(sheet, row, 1, text(6), cell);
            worksheet_write_number(sheet, row, 2, sqlite3_column_double(stmt, 17), cell);
            worksheet_write_string(sheet, row, 3, text(7), cell);
            worksheet_write_string(sheet, row, 4, text(8), cell);
            blanks({5, 6, 8, 9});
            worksheet_write_string(sheet, row, 7, text(21), cell);
            for (int c = 0; c < 6; ++c)
                worksheet_write_number(sheet, row, lxw_col_t(c < 4 ? 10 + c : 11 + c), sqlite3_column_double(stmt, 9 + c),
                                       money);
            const QByteArray discount = QByteArray::number(sqlite3_column_double(stmt, 15), 'f', 2) + text(16);
            worksheet_write_string(sheet, row, 14, discount.constData(), cell);
            worksheet_write_number(sheet, row, 17, sqlite3_column_double(stmt, 18), money);
            worksheet_write_number(sheet, row, 18, sqlite3_column_double(stmt, 19), money);
            const double values[5] = {sqlite3_column_double(stmt, 9), sqlite3_column_double(stmt, 11),
                                      sqlite3_column_double(stmt, 14), sqlite3_column_double(stmt, 13),
                                      sqlite3_column_double(stmt, 18)};
            for (int c = 0; c < 5; ++c) {
                sums[c] += values[c];
                total[c] += values[c];
            }
            ++row;
            ++rows;
        }
        if (card >= 0)
            footer();
        worksheet_write_string(sheet, row, 0, "Итого по отчёту", nullptr);
        for (int c = 0; c < 5; ++c)
            worksheet_write_number(sheet, row, lxw_col_t(sumColumns[c]), total[c], money);
        book.Finish(state, rows);
    }
}

} // namespace

// Arguments: the number of cards (the first N of the card list).
BENCHMARK(BM_ObjectsOfARun)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DirectSqliteXlsxwriter)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TurnoverByServicing)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
