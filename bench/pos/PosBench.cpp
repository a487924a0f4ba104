// Turnover by service (entry 1 of the point-of-service plug-in) over every
// point of service of a cards=20000,pos=50,days=31 demo database (about 465,000
// servicing lines, one sheet row each): the items, GET_POS_TRN per point of
// service, the rows appended to DS, the band build and the saved workbook.
// Against: the same query per point of service through the SQLite C API and
// the same cells, frames, merges and row heights written straight through
// libxlsxwriter, in one run.
// The CPU column of both is the process's, the workbook writer's own thread
// included: on a machine loaded by other work it is steadier than the time.
// Goals: the report within 1.3x of the direct path; its memory linear in the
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

#include <initializer_list>
#include <map>
#include <memory>
#include <utility>

namespace {

using namespace QelBench;

// GET_POS_TRN's statement for one point of service, every card, every service
// but goods, every discount from 0 to 100, with the contract discount of the
// point of service applied to each line, as the module runs it.
const char *const kLinesSql =
    "SELECT CASE WHEN L.DISCOUNT_TYPE IN (0, 1) THEN '%' ELSE ' ' || IFNULL(?, '') END AS TYPE_DISCOUNT, "
    "       L.DISCOUNT_PERCENT, L.DATEOF, L.ID_SERVICE, S.NAME AS SERVICE, L.AMOUNT, "
    "       L.BASE_PRICE, L.BEFORE_SUMPRICE, L.AFTER_PRICE, L.AFTER_SUMPRICE, L.DISCOUNT, L.CARD AS GRAPH_NUM, "
    "       ROUND(CASE ? WHEN 0 THEN L.AMOUNT * L.BASE_PRICE * ? WHEN 1 THEN L.BEFORE_SUMPRICE * ? "
    "       WHEN 2 THEN L.AMOUNT * ? WHEN 3 THEN ? ELSE 0 END, 2) AS FULL_DISCOUNT "
    "  FROM SERVICING_LINE L JOIN SERVICE S ON S.ID = L.ID_SERVICE JOIN V_QEL_POS P ON P.ID = L.ID_POS "
    "  JOIN CARD K ON K.NAME = L.CARD "
    " WHERE L.ID_POS = ? AND (L.DATEOF BETWEEN ? AND ?) "
    "   AND (NOT EXISTS (SELECT 1 FROM X$ARRAY WHERE DATA_TYPE = 'SERVICE') "
    "        OR L.ID_SERVICE IN (SELECT ID FROM X$ARRAY WHERE DATA_TYPE = 'SERVICE')) "
    "   AND (1 = 1) AND (S.SERVICE_TYPE <> 'good') "
    "   AND ((? IS NULL OR L.DISCOUNT_PERCENT >= ?) AND (? IS NULL OR L.DISCOUNT_PERCENT <= ?)) "
    " ORDER BY L.ID_POS, L.DATEOF, L.ID";

// A point of service as the module takes it: its caption and contract discount.
struct TPos {
    int Id;
    QByteArray Caption;
    int DiscountType;
    double Percent;
};

struct TBenchWorld {
    TDemoServer server{QStringLiteral("cards=20000,pos=50,days=31")};
    std::unique_ptr<TClientDataSet> objects;
    QList<TPos> pos;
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
        world->pos << TPos{world->objects->FieldByName(QStringLiteral("ID"))->AsInteger(),
                           world->objects->FieldByName(QStringLiteral("FULLNAME"))->AsString().toUtf8(),
                           world->objects->FieldByName(QStringLiteral("DISCOUNT_TYPE"))->AsInteger(),
                           world->objects->FieldByName(QStringLiteral("DISCOUNT_PERSENT"))->AsFloat()};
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

// The formats of the sheet: those of the report templates and the cells of
// the service table.
struct TPosFormats : TTemplateFormats {
    explicit TPosFormats(TDirectWorkbook &book)
        : TTemplateFormats(book),
          tableCell(book.Add({.Lines = TDirectStyle::Frame, .TopWrapped = true})),
          tableMoney(book.Add({.NumFormat = "#,##0.00", .Lines = TDirectStyle::Frame, .TopWrapped = true}))
    {
    }
    lxw_format *tableCell, *tableMoney;
};

// Sums of a group or of the report: AMOUNT, BEFORE_SUMPRICE, DISCOUNT,
// AFTER_SUMPRICE and the contract discount, in H, J, M, N and O.
struct TPosSums {
    double Values[5] = {};
    void Add(const double values[5])
    {
        for (int c = 0; c < 5; ++c)
            Values[c] += values[c];
    }
};

void WriteTotals(lxw_worksheet *sheet, lxw_row_t row, const char *label, const TPosSums &sums, const TPosFormats &f)
{
    worksheet_write_string(sheet, row, 0, label, f.total);
    const lxw_col_t columns[5] = {7, 9, 12, 13, 14};
    for (lxw_col_t c = 1; c <= 14; ++c)
        worksheet_write_blank(sheet, row, c, f.total);
    for (int c = 0; c < 5; ++c)
        worksheet_write_number(sheet, row, columns[c], sums.Values[c], f.totalMoney);
}

// Column captions of the detail table from column `first` on (nullptr: a blank).
void WriteCaptions(TDirectWorkbook &book, lxw_row_t row, lxw_col_t first, std::initializer_list<const char *> texts,
                   const TPosFormats &f)
{
    book.RowHeight(row, 26);
    lxw_col_t c = first;
    for (const char *text : texts) {
        if (text)
            worksheet_write_string(book.Sheet, row, c, text, f.caption);
        else
            worksheet_write_blank(book.Sheet, row, c, f.caption);
        ++c;
    }
}

void WriteTitle(TDirectWorkbook &book, const TPosFormats &f)
{
    book.Layout({19, 11, 6, 2, -30, 2, 24, 11, 10, 12, 10, 12, 11, 12, -12, 2, 3}, 12.75);
    const char *const lines[7] = {"Оборот по обслуживанию", "for the period from 1 Nov 2026 00:00:00 to 1 Dec 2026 23:59:59",
                                  "POS", "Note", "Legend", "POS - point of service", nullptr};
    lxw_format *const formats[7] = {f.title, f.bold, f.bold, f.note, f.note, f.note, f.note};
    for (lxw_row_t r = 0; r < 7; ++r) {
        book.RowHeight(r, 12.75);
        if (r < 3)
            worksheet_merge_range(book.Sheet, r, 0, r, 14, nullptr, nullptr);
        if (lines[r])
            worksheet_write_string(book.Sheet, r, 0, lines[r], formats[r]);
        else
            worksheet_write_blank(book.Sheet, r, 0, formats[r]);
    }
}

// Totals per service, by name and then code, as the summary table lists them.
struct TServiceTotals {
    int Lines = 0;
    double Amount = 0, BasePrice = 0, BeforeSum = 0, AfterPrice = 0, Discount = 0, AfterSum = 0;
};
using TServiceMap = std::map<std::pair<QByteArray, int>, TServiceTotals>;

// The service table under the groups: its sixteen rows, those not used hidden,
// and the overflow row.
lxw_row_t WriteServiceTable(TDirectWorkbook &book, lxw_row_t row, const TServiceMap &services, const TPosFormats &f)
{
    lxw_worksheet *sheet = book.Sheet;
    worksheet_merge_range(sheet, row, 0, row, 5, nullptr, nullptr);
    worksheet_write_string(sheet, row++, 0, "Service total", f.bold);
    WriteCaptions(book, row++, 6,
                  {"Service", "Quantity", "Price", "Cost without discount", "Discounted price", nullptr, "Discount",
                   "Cost with discount", nullptr},
                  f);
    auto next = services.begin();
    for (int i = 0; i < 17; ++i, ++row) {
        const bool overflow = i == 16;
        if (next == services.end() || overflow)
            book.RowHeight(row, 12.75, true);
        lxw_format *const cell = f.tableCell, *const money = f.tableMoney;
        lxw_format *const formats[9] = {cell, money, money, money, money, cell, money, money, cell};
        if (next == services.end() || overflow) {
            for (lxw_col_t c = 0; c < 9; ++c)
                worksheet_write_blank(sheet, row, 6 + c, overflow ? cell : formats[c]);
            continue;
        }
        const TServiceTotals &t = next->second;
        worksheet_write_string(sheet, row, 6, next->first.first.constData(), cell);
        const double values[4] = {t.Amount, t.BasePrice / t.Lines, t.BeforeSum, t.AfterPrice / t.Lines};
        for (int c = 0; c < 4; ++c)
            worksheet_write_number(sheet, row, lxw_col_t(7 + c), values[c], money);
        worksheet_write_blank(sheet, row, 11, cell);
        worksheet_write_number(sheet, row, 12, t.Discount, money);
        worksheet_write_number(sheet, row, 13, t.AfterSum, money);
        worksheet_write_blank(sheet, row, 14, cell);
        ++next;
    }
    return row;
}

void BM_DirectSqliteXlsxwriter(benchmark::State &state)
{
    TBenchWorld &world = World();
    const QByteArray from = IsoText(PeriodStart()).toUtf8();
    const QByteArray to = IsoText(PeriodEnd(int(state.range(0)))).toUtf8();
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
        TDirectWorkbook book(path, "TrnDetails", "dd.mm.yyyy hh:mm:ss");
        const TPosFormats f(book);
        lxw_worksheet *sheet = book.Sheet;
        WriteTitle(book, f);
        lxw_row_t row = 7;
        int rows = 0;
        TPosSums total;
        TServiceMap services;
        QByteArray discount;
        for (const TPos &pos : world.pos) {
            const bool contract = pos.Percent != 0;
            const double share = pos.DiscountType <= 1 ? pos.Percent / 100.0 : pos.Percent;
            sqlite3_reset(stmt);
            int bind = 1;
            sqlite3_bind_text(stmt, bind++, "руб", -1, SQLITE_STATIC);
            sqlite3_bind_int(stmt, bind++, pos.DiscountType);
            for (int i = 0; i < 4; ++i)
                sqlite3_bind_double(stmt, bind++, share);
            sqlite3_bind_int(stmt, bind++, pos.Id);
            sqlite3_bind_text(stmt, bind++, from.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, bind++, to.constData(), -1, SQLITE_STATIC);
            for (const double bound : {0.0, 0.0, 100.0, 100.0})
                sqlite3_bind_double(stmt, bind++, bound);
            // The group header and the column captions.
            book.RowHeight(row, 12.75);
            for (const auto &[first, last] : {std::pair<lxw_col_t, lxw_col_t>{0, 6}, {7, 10}, {11, 14}})
                worksheet_merge_range(sheet, row, first, row, last, nullptr, nullptr);
            worksheet_write_string(sheet, row, 0, pos.Caption.constData(), f.header);
            worksheet_write_blank(sheet, row, 7, f.header);
            worksheet_write_blank(sheet, row, 11, f.header);
            WriteCaptions(book, ++row, 0,
                          {"Service date", "Card print number", "Code", nullptr, "POS", nullptr, "Service", "Quantity",
                           "Price", "Cost without discount", "Discounted price", "Discount percent", "Discount",
                           "Cost with discount", "Contract service"},
                          f);
            ++row;
            TPosSums sums;
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                lxw_datetime dt = DateTimeOf(db.Text(2));
                worksheet_write_datetime(sheet, row, 0, &dt, f.date);
                worksheet_write_number(sheet, row, 1, db.Number(11), f.cell);
                worksheet_write_string(sheet, row, 2, db.Text(3), f.cell);
                worksheet_write_blank(sheet, row, 3, f.cell);
                worksheet_write_blank(sheet, row, 4, f.left);
                worksheet_write_blank(sheet, row, 5, f.cell);
                worksheet_write_string(sheet, row, 6, db.Text(4), f.left);
                for (int c = 0; c < 4; ++c)
                    worksheet_write_number(sheet, row, lxw_col_t(7 + c), db.Number(5 + c), f.money);
                discount = QByteArray::number(db.Number(1), 'f', 2) + QByteArray(db.Text(0));
                worksheet_write_string(sheet, row, 11, discount.constData(), f.cell);
                worksheet_write_number(sheet, row, 12, db.Number(10), f.money);
                worksheet_write_number(sheet, row, 13, db.Number(9), f.money);
                const double full = contract ? db.Number(12) : 0.0;
                worksheet_write_number(sheet, row, 14, full, f.cell);
                const double values[5] = {db.Number(5), db.Number(7), db.Number(10), db.Number(9), full};
                sums.Add(values);
                total.Add(values);
                TServiceTotals &t = services[{QByteArray(db.Text(4)), sqlite3_column_int(stmt, 3)}];
                ++t.Lines;
                t.Amount += db.Number(5);
                t.BasePrice += db.Number(6);
                t.BeforeSum += db.Number(7);
                t.AfterPrice += db.Number(8);
                t.Discount += db.Number(10);
                t.AfterSum += db.Number(9);
                ++row;
                ++rows;
            }
            WriteTotals(sheet, row++, "Total", sums, f);
        }
        row = WriteServiceTable(book, row, services, f);
        WriteTotals(sheet, row, "Report total", total, f);
        worksheet_write_string(sheet, row + 2, 0, "Built", f.note);
        book.Finish(state, rows);
        sqlite3_exec(db.Db(), "COMMIT", nullptr, nullptr, nullptr);
    }
}

} // namespace

// Arguments: days of the period (31: the whole demo period).
BENCHMARK(BM_DirectSqliteXlsxwriter)->Arg(31)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(1);
BENCHMARK(BM_TurnoverByService)->Arg(15)->Arg(31)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(1);
