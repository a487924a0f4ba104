// The card plug-in on a cards=100000,days=3 demo database (about 225,000
// servicing lines over 87,000 served cards).
// - Turnover by servicing in detail (entry 1 without "only totals": the card
//   list's GET_CARD_TRN, one sheet row per line under a header and a footer per
//   card) over the first N cards: the rows appended to DS, the band build and
//   the saved workbook. Against: the same statement through the SQLite C API
//   and the same cells, frames, row heights and column widths written straight
//   through libxlsxwriter, in one run (the saved workbooks compare equal with
//   bench/peer/compare.py). Goals: the report within 1.3x of the direct path
//   over all cards (prepare_ms + build_save_ms against its time); its heap
//   and file bytes per row steady from 50,000 to 100,000 cards.
// - The objects of a run (TFrm_Cards.GetObjectsDataSet over N cards: the
//   objects table and the "card_sel" list on the server). Goal: linear, the
//   time per card at 100,000 within 1.2x of that at 10,000.
// - Marking on the window's card list (every card), through the input path:
//   the select-all tool's button clicked, and single clicks on the mark cells
//   of successive rows sent to the grid's viewport, each with the events it
//   causes processed (mean and median per click). Goals: the tool under 1 s,
//   a click under 2 ms.
// - A whole run from the window ("Отчет по обслуживаниям" in detail over every
//   card, saved): when the progress window is up, the longest time it stands
//   still, the longest gap between processed events in all and in each phase
//   (when it began and what the window showed as it ended: the run probe,
//   bench/common/RunProbe.h, which bench/runs uses for the other plug-ins' long
//   reports), and in a second run the
//   time from a press of its cancel button to the run's end. Goals: up within
//   0.5 s, moving at least once a second, gaps under 200 ms, a cancel within 1 s.

#include "uBaseDM.h"
#include "uEXLQelCrd_TrnNotFlat.h"
#include "uFrm_Cards.h"
#include "uINIConfig.h"
#include "uParams.h"
#include "uRcheckObjectsDM.h"

#include "BenchWorld.h"
#include "DirectPath.h"
#include "FakeConsoleHost.h"
#include "ParamsOnlyDM.h"
#include "ReportRun.h"
#include "RunProbe.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "OvxComponents/ReportSettings.h"
#include "vcl/CheckLst.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QToolButton>

#include <benchmark/benchmark.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using namespace QelBench;

const QDateTime kTo = PeriodEnd(3);

// GET_CARD_TRN's statement for every point of service ("ALL_EM") without the
// goods lines (P_SEPARATE_IBS_TRN 0), as turnover by servicing calls it.
const char *const kLinesSql =
    "WITH POS_SHOWN AS MATERIALIZED (SELECT ID, EMITENT_ID, FILIAL_ID, FULLNAME, ADDRESS FROM V_QEL_POS) "
    "SELECT K.CLIENT_ID, C.WHO, C.WHO || '-' || C.ID AS CLNT_FIELD_FOR_FIND, C.NAME AS CLIENT_NAME, K.NAME AS GRAPH_NUM, "
    "       L.DATEOF, P.FULLNAME AS POS_FULLNAME, L.ID_SERVICE, S.NAME AS SERVICE, L.AMOUNT, L.BASE_PRICE, "
    "       L.BEFORE_SUMPRICE, L.AFTER_PRICE, L.AFTER_SUMPRICE, L.DISCOUNT, L.DISCOUNT_PERCENT, "
    "       CASE WHEN L.DISCOUNT_TYPE IN (0, 1) THEN '%' ELSE ' ' || IFNULL(?, '') END AS TYPE_DISCOUNT, V.TERMINAL, "
    "       L.BONUS_ACCRUED AS bonus, K.CURRENT_BONUS, K.CARRIER AS owner, IFNULL(P.ADDRESS, '') AS POS_ADDRESS "
    "  FROM SERVICING_LINE L JOIN SERVICING V ON V.ID = L.ID_SERVICING "
    "  JOIN SERVICE S ON S.ID = L.ID_SERVICE JOIN POS_SHOWN P ON P.ID = L.ID_POS "
    "  JOIN CARD K ON K.NAME = L.CARD JOIN CLIENT C ON C.ID = K.CLIENT_ID "
    "  JOIN QEL_TYPE T ON T.ID = K.QEL_TYPE "
    " WHERE (L.CARD IN (SELECT ID FROM X$ARRAY WHERE DATA_TYPE = ?)) AND (L.DATEOF BETWEEN ? AND ?) AND (1 = 1) "
    "   AND (S.SERVICE_TYPE <> 'good') "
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

// Made by the first benchmark that needs it; main frees it after the last,
// while Qt is still whole, and with it the demo folder.
std::unique_ptr<TBenchWorld> world;

TBenchWorld &World()
{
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

// The window opened as the host opens it (made, shown, its lists fetched),
// then its two lists fetched again alone: the cards (every card with its mark)
// and the clients.
void BM_WindowOpen(benchmark::State &state)
{
    World();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        TFrm_Cards *window =
            Create<TFrm_Cards>(QStringLiteral("1"), nullptr, "0EF61559-3F5C-47D1-8B69-6641EC49CD58", "ICON1");
        window->Show();
        QApplication::processEvents();
        state.counters["open_ms"] = double(timer.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        const auto reopened = [&timer](TOraQuery *query) {
            query->Close();
            timer.start();
            query->Open();
            return double(timer.nsecsElapsed()) / 1e6;
        };
        state.counters["cards_ms"] = reopened(window->OraQuery1);
        state.counters["clients_ms"] = reopened(window->OraQueryClient);
        state.counters["cards"] = window->OraQuery1->RecordCount();
        window->Free();
        state.ResumeTiming();
    }
}

// Clicks the tool button of the card list's tool bar named `suffix` as a user does.
void ClickCardsTool(TBenchWorld &world, const char *suffix)
{
    auto *tool = world.window->findChild<TToolButton *>(QStringLiteral("tbCrd") + QLatin1String(suffix));
    auto *button = tool ? qobject_cast<QToolButton *>(tool->Widget()) : nullptr;
    if (!button)
        throw std::runtime_error("the card list has no mark tool");
    button->click();
    QApplication::processEvents();
}

int MarkedCards(TBenchWorld &world)
{
    TDataSet *cards = world.window->DBGridCards->DataSet();
    TField *mark = cards->FieldByName(QStringLiteral("RCHECK"));
    int marked = 0;
    for (int recNo = 1; recNo <= cards->RecordCount(); ++recNo)
        marked += cards->FieldValueAt(recNo, mark).toString() == QLatin1String("+") ? 1 : 0;
    return marked;
}

void BM_SelectAllTool(benchmark::State &state)
{
    TBenchWorld &world = World();
    for (auto _ : state) {
        state.PauseTiming();
        ClickCardsTool(world, "UnCheckAll");
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        ClickCardsTool(world, "CheckAll");
        state.counters["s"] = double(timer.nsecsElapsed()) / 1e9;
        state.PauseTiming();
        state.counters["cards"] = world.window->DBGridCards->DataSet()->RecordCount();
        state.counters["marked"] = MarkedCards(world);
        ClickCardsTool(world, "UnCheckAll");
        state.ResumeTiming();
    }
}

// A press and a release on the mark cell of `row`, the way the window system
// hands a click to the grid, then the events it caused.
void ClickMarkCell(QTableView *view, int row, int column)
{
    const QPoint at = view->visualRect(view->model()->index(row, column)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &release);
    QApplication::processEvents();
}

void BM_MarkingClick(benchmark::State &state)
{
    TBenchWorld &world = World();
    TCustomDBGrid *grid = world.window->DBGridCards;
    QTableView *view = grid->View();
    const int column = grid->ViewColumnOf(grid->Columns()->FindByFieldName(QStringLiteral("RCHECK")));
    const int clicks = int(state.range(0));
    const bool rowByRow = state.range(1) != 0;
    // Under callgrind --instr-atstart=no --collect-atstart=no: instructions
    // counted from here, and only while a click is handled.
    CALLGRIND_START_INSTRUMENTATION;
    for (auto _ : state) {
        state.PauseTiming();
        ClickCardsTool(world, "UnCheckAll");
        state.ResumeTiming();
        qint64 ns = 0;
        std::vector<qint64> each;
        each.reserve(size_t(clicks));
        for (int row = 0; row < clicks; ++row) {
            // Scrolling is the user's own move, not part of the click: the
            // rows it brings in are painted before the click (a repaint left
            // for the next pass of the event loop was counted in the click).
            // A user clicking down the list turns a page when the next row is
            // below the view; row by row, the list moves one row before each
            // click once the clicks reach the view's bottom, and the scroll's
            // repaint leaves the processor's caches cold for the click.
            const QModelIndex next = view->model()->index(row, column);
            if (rowByRow)
                view->scrollTo(next);
            else if (!view->viewport()->rect().contains(view->visualRect(next)))
                view->scrollTo(next, QAbstractItemView::PositionAtTop);
            for (int pass = 0; pass < 3; ++pass)
                QApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            CALLGRIND_TOGGLE_COLLECT;
            ClickMarkCell(view, row, column);
            CALLGRIND_TOGGLE_COLLECT;
            each.push_back(timer.nsecsElapsed());
            ns += each.back();
        }
        state.counters["us_per_click"] = double(ns) / 1e3 / clicks;
        // The median click: a shared machine's stalls move the mean more.
        std::nth_element(each.begin(), each.begin() + clicks / 2, each.end());
        state.counters["us_median"] = double(each[size_t(clicks / 2)]) / 1e3;
        state.PauseTiming();
        state.counters["marked"] = MarkedCards(world);
        state.counters["cards"] = grid->DataSet()->RecordCount();
        ClickCardsTool(world, "UnCheckAll");
        state.ResumeTiming();
    }
}

// How long each phase took in the last run without a cancel (seconds); a
// cancelled run presses "Отменить" that share of it after the phase began.
double g_phaseS[rpPhases] = {};

// Argument: 0 runs to the end and times the phases; P*100+S presses
// "Отменить" S% into phase P (1 gathering, 2 counting, 3 building, 4 saving)
// as the last run without a cancel timed it. A cancelled run counts the files
// it left in the report's temporary and output folders.
void BM_ResponsiveRun(benchmark::State &state)
{
    TBenchWorld &world = World();
    TFrm_Cards *w = world.window;
    const QString out = world.server.Dir.filePath(QStringLiteral("run"));
    QDir().mkpath(out);
    const TModalHookScope summary([](TCustomForm &) { return mrOk; });
    const int phase = int(state.range(0) / 100);
    const double share = double(state.range(0) % 100) / 100.0;
    if (phase > 0 && g_phaseS[phase] <= 0) {
        state.SkipWithError("no timed run before (run with the argument 0 first)");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        ClickCardsTool(world, "CheckAll");
        w->ReportSettings1->SetMode(rmdSave);
        w->ReportSettings1->SetSaveFolder(out);
        w->MainPageControl->SetActivePageIndex(1);
        for (int i = 0; i < w->RepItemBox->Count(); ++i)
            w->RepItemBox->SetChecked(i, i == 1);
        // Each run well after the one before (the clock the click guard reads
        // goes on from run to run).
        static QDateTime clock = QDateTime::currentDateTime();
        w->Now = [] { return clock = clock.addSecs(3600); };
        state.ResumeTiming();
        const QString temp = GetRepTempFldr();
        const auto files = [&] {
            return QDir(out).entryList(QDir::Files | QDir::Hidden).size() + QDir(temp).entryList(QDir::Files | QDir::Hidden).size();
        };
        const qsizetype filesBefore = files();
        TRunProbe probe({out, temp});
        if (phase > 0) {
            probe.cancelIn = TRunPhase(phase);
            probe.cancelAfterS = share * g_phaseS[phase];
        }
        QElapsedTimer timer;
        timer.start();
        w->RunReports();
        const double total = double(timer.nsecsElapsed()) / 1e9;
        probe.Finish();
        const QString label = probe.Report(state, total);
        if (phase == 0) {
            for (int p = rpGather; p < rpPhases; ++p)
                g_phaseS[p] = probe.PhaseSeconds(p, total);
        } else {
            // A save cancelled while its file was packed leaves the packing to
            // end alone; the files are counted once it has.
            state.PauseTiming();
            for (int wait = 0; wait < 300 && files() > filesBefore; ++wait)
                QThread::msleep(100);
            state.counters["files_left"] = double(files() - filesBefore);
            state.ResumeTiming();
        }
        state.SetLabel(label.toStdString());
        state.PauseTiming();
        ClickCardsTool(world, "UnCheckAll");
        state.ResumeTiming();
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

// The title band of turnover by servicing as the saved sheet holds it: the
// title, the period, three empty note rows and the column captions; the address
// column (H) hidden.
void WriteTurnoverTitle(TDirectWorkbook &book, const TTemplateFormats &f)
{
    lxw_worksheet *sheet = book.Sheet;
    book.Layout({17, 24, 8, 7, 24, 1, 1, -24, 1, 1, 10, 10, 12, 10, 9, 11, 12, 9, 10, 1, 3}, 12.75);
    const QByteArray period = QStringLiteral("for the period from %1 to %2")
                                  .arg(QLocale::c().toString(PeriodStart(), QStringLiteral("d MMM yyyy hh:mm:ss")),
                                       QLocale::c().toString(kTo, QStringLiteral("d MMM yyyy hh:mm:ss")))
                                  .toUtf8();
    // Rows go out in order (constant memory): each row's height, then its cells.
    for (lxw_row_t r = 0; r < 5; ++r) {
        book.RowHeight(r, 12.75);
        if (r == 0)
            worksheet_write_string(sheet, r, 0, "Оборот по обслуживанию", f.title);
        else if (r == 1)
            worksheet_write_string(sheet, r, 0, period.constData(), f.bold);
        else
            worksheet_write_blank(sheet, r, 0, f.note);
    }
    book.RowHeight(5, 26);
    const char *const captions[19] = {"Service date", "POS", "Terminal", "Code", "Service", nullptr, nullptr,
                                      "Address", nullptr, nullptr, "Quantity", "Price", "Cost without discount",
                                      "Discounted price", "Discount percent", "Discount", "Cost with discount",
                                      "Bonus", "Current bonus"};
    for (lxw_col_t c = 0; c < 19; ++c) {
        if (captions[c])
            worksheet_write_string(sheet, 5, c, captions[c], f.caption);
        else
            worksheet_write_blank(sheet, 5, c, f.caption);
    }
}

// A card's footer or the report's total: the caption, the sums of
// BEFORE_SUMPRICE, DISCOUNT, AFTER_SUMPRICE and bonus in M, P, Q and R, the
// other cells framed blanks (K keeps the quantity's money format).
void WriteTurnoverFooter(lxw_worksheet *sheet, lxw_row_t row, const char *caption, const double (&sums)[4],
                         const TTemplateFormats &f)
{
    worksheet_write_string(sheet, row, 0, caption, f.total);
    for (const lxw_col_t c : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 14, 18})
        worksheet_write_blank(sheet, row, c, f.total);
    worksheet_write_blank(sheet, row, 10, f.totalMoney);
    const lxw_col_t columns[4] = {12, 15, 16, 17};
    for (int c = 0; c < 4; ++c)
        worksheet_write_number(sheet, row, columns[c], std::round(sums[c] * 100) / 100, f.totalMoney);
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
        TDirectWorkbook book(path, "TrnDetail");
        const TTemplateFormats f(book);
        lxw_worksheet *sheet = book.Sheet;
        WriteTurnoverTitle(book, f);
        lxw_row_t row = 6;
        int rows = 0;
        double card = -1;
        // Sums per card and overall: BEFORE_SUMPRICE (M), DISCOUNT (P), AFTER_SUMPRICE (Q), bonus (R).
        double sums[4] = {}, total[4] = {};
        const auto footer = [&](const char *caption, double (&values)[4]) {
            WriteTurnoverFooter(sheet, row, caption, values, f);
            std::fill(std::begin(values), std::end(values), 0.0);
            ++row;
        };
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto text = [&direct](int c) { return direct.Text(c); };
            const auto number = [stmt](int c) { return sqlite3_column_double(stmt, c); };
            if (number(4) != card) {
                if (card >= 0)
                    footer("Card total", sums);
                card = number(4);
                worksheet_write_string(sheet, row, 0, "Card print number", f.header);
                worksheet_write_number(sheet, row, 1, card, f.header);
                worksheet_write_string(sheet, row, 14, "Holder", f.header);
                worksheet_write_blank(sheet, row, 15, f.header);
                ++row;
            }
            lxw_datetime dt = DateTimeOf(text(5));
            worksheet_write_datetime(sheet, row, 0, &dt, f.date);
            worksheet_write_string(sheet, row, 1, text(6), f.left);
            worksheet_write_number(sheet, row, 2, number(17), f.cell);
            worksheet_write_string(sheet, row, 3, text(7), f.cell);
            worksheet_write_string(sheet, row, 4, text(8), f.left);
            for (const lxw_col_t c : {5, 6, 8, 9})
                worksheet_write_blank(sheet, row, c, f.cell);
            worksheet_write_string(sheet, row, 7, text(21), f.left);
            // AMOUNT, BASE_PRICE, BEFORE_SUMPRICE, AFTER_PRICE in K to N.
            for (int c = 0; c < 4; ++c)
                worksheet_write_number(sheet, row, lxw_col_t(10 + c), number(9 + c), f.money);
            const QByteArray discount = QByteArray::number(number(15), 'f', 2) + text(16);
            worksheet_write_string(sheet, row, 14, discount.constData(), f.cell);
            worksheet_write_number(sheet, row, 15, number(14), f.money);
            worksheet_write_number(sheet, row, 16, number(13), f.money);
            worksheet_write_number(sheet, row, 17, number(18), f.cell);
            worksheet_write_number(sheet, row, 18, number(19), f.cell);
            const double values[4] = {number(11), number(14), number(13), number(18)};
            for (int c = 0; c < 4; ++c) {
                sums[c] += values[c];
                total[c] += values[c];
            }
            ++row;
            ++rows;
        }
        if (card >= 0)
            footer("Card total", sums);
        footer("Report total", total);
        worksheet_write_string(sheet, row + 1, 0, "Built", f.note);
        worksheet_write_string(sheet, row + 2, 0, "Администратор отчётов", f.note);
        book.Finish(state, rows);
    }
}

} // namespace

// Arguments: the number of cards (the first N of the card list).
BENCHMARK(BM_SelectAllTool)->Unit(benchmark::kMillisecond)->Iterations(1);
// Arguments: the number of clicks, one a row from the first; 0 the list turned
// a page at a time (the user's way), 1 moved one row before every click.
BENCHMARK(BM_MarkingClick)->Args({2000, 0})->Args({2000, 1})->Unit(benchmark::kMillisecond)->Iterations(1);
// Argument: 0 a whole run; P*100+S a run cancelled S% into phase P (see the function).
BENCHMARK(BM_ResponsiveRun)
    ->Arg(0)
    ->Arg(150)
    ->Arg(240)
    ->Arg(285)
    ->Arg(295)
    ->Arg(350)
    ->Arg(430)
    ->Arg(470)
    ->Arg(490)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_WindowOpen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ObjectsOfARun)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DirectSqliteXlsxwriter)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TurnoverByServicing)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The world (its window first, then the demo database's folder of 120-170 MB
// in TMPDIR) goes before main returns: at exit, Qt's own statics are partly
// gone and freeing the window there crashed before the folder was removed.
int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    world.reset();
    return 0;
}
