// Writing 100,000 rows x 20 columns of mixed values with styles: through the
// workbook model and its writer, and straight through libxlsxwriter's
// constant-memory mode. Goals: the model's time within 2x of the direct write,
// its memory within 100 bytes per cell (counter "model_bytes_per_cell").

#include "xls/Workbook.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <xlsxwriter.h>

namespace {

// Rows x Columns gives the 2,000,000 cells that both write benchmarks fill and that every per-cell
// counter divides by.
constexpr int Rows = 100000;
constexpr int Columns = 20;

// The cell (row, col): a repeated name, a unique card text, an amount, a date
// or a count, by column.
enum class TKind { Name, Card, Amount, Date, Count };
// Kinds repeat every five columns: column 0 is Name, 1 Card, 2 Amount, 3 Date, 4 Count, and column
// 5 is Name again. The model benchmark passes c - 1, so its 1-based column 1 is a Name too.
TKind KindOf(int col) { return TKind(col % 5); }

// Only 500 distinct names exist, because rows 0 and 500 give the same text, so many cells repeat a
// string.
QString NameText(int row) { return QStringLiteral("Клиент %1").arg(row % 500); }
// The row is zero-padded to seven digits and followed by the column: row 42, column 1 gives
// "7800-0000042-1", which no other cell shares.
QString CardText(int row, int col) { return QStringLiteral("7800-%1-%2").arg(row, 7, 10, QChar(u'0')).arg(col); }
// Row 3, column 2 gives 0.03 + 2 = 2.03.
double Amount(int row, int col) { return row * 0.01 + col; }
// Dates cycle through 365 days from the first day of 2024, so row 365 repeats row 0's date.
QDate DateOf(int row) { return QDate(2024, 1, 1).addDays(row % 365); }

QString OutputPath(const char *name)
{
    return QDir::temp().filePath(QString::fromLatin1(name));
}

// Bytes currently handed out by malloc, as glibc's mallinfo2 reports them. Only the difference
// around building the model is used.
size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

// The baseline uses libxlsxwriter in constant-memory mode, which needs cells written in row order.
// The loops go row by row to meet that.
void BM_DirectConstantMemory(benchmark::State &state)
{
    // The encoded path is built once, outside the timed loop.
    const QByteArray path = QFile::encodeName(OutputPath("bench_xls_direct.xlsx"));
    for (auto _ : state) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        lxw_workbook *book = workbook_new_opt(path.constData(), &options);
        lxw_worksheet *sheet = workbook_add_worksheet(book, "Report");
        lxw_format *text = workbook_add_format(book);
        format_set_border(text, LXW_BORDER_THIN);
        lxw_format *amount = workbook_add_format(book);
        format_set_num_format(amount, "#,##0.00");
        format_set_border(amount, LXW_BORDER_THIN);
        lxw_format *date = workbook_add_format(book);
        format_set_num_format(date, "dd.mm.yyyy");
        lxw_format *count = workbook_add_format(book);
        format_set_bold(count);
        // This is the serial of midnight on the first day of 2024. Since spreadsheet serials count
        // one per day, base + r % 365 is the same day that DateOf(r) gives the model.
        const double base = DateTimeToSerial(QDate(2024, 1, 1).startOfDay());
        for (int r = 0; r < Rows; ++r) {
            for (int c = 0; c < Columns; ++c) {
                switch (KindOf(c)) {
                case TKind::Name:
                    // The toUtf8() temporary lives to the end of the full expression, so constData
                    // stays valid for the call.
                    worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), NameText(r).toUtf8().constData(), text);
                    break;
                case TKind::Card:
                    worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), CardText(r, c).toUtf8().constData(), text);
                    break;
                case TKind::Amount:
                    worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), Amount(r, c), amount);
                    break;
                case TKind::Date:
                    worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), base + r % 365, date);
                    break;
                case TKind::Count:
                    worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), r % 17, count);
                    break;
                }
            }
        }
        // Closing writes out the file and frees the workbook. It runs inside the timed loop, so
        // saving counts toward the time.
        workbook_close(book);
    }
    state.counters["cells"] = double(Rows) * Columns;
}

void BM_ModelAndWriter(benchmark::State &state)
{
    const QString path = OutputPath("bench_xls_model.xlsx");
    for (auto _ : state) {
        // The heap is sampled before the workbook exists, so the difference covers the workbook,
        // its sheet, its styles and every cell, but not the save.
        const size_t heapBefore = HeapInUse();
        TWorkbook book;
        TWorksheet *sheet = book.AddSheet(QStringLiteral("Report"));
        // One style object is reused: text gets thin borders on every edge, and amount adds the
        // number format to those borders, like the direct benchmark's amount format.
        TCellStyle style;
        for (TBorderLine &edge : style.borders)
            edge.style = TBorderStyle::Thin;
        const int text = book.Styles().Intern(style);
        style.numberFormat = QStringLiteral("#,##0.00");
        const int amount = book.Styles().Intern(style);
        // Date and count start from default styles, without borders, like their direct
        // counterparts.
        TCellStyle dated;
        dated.numberFormat = QStringLiteral("dd.mm.yyyy");
        const int date = book.Styles().Intern(dated);
        TCellStyle bold;
        bold.bold = true;
        const int count = book.Styles().Intern(bold);
        // Rows and columns are 1-based here. The value functions get r - 1 and c - 1, so the data
        // equal the direct benchmark's.
        for (int r = 1; r <= Rows; ++r) {
            for (int c = 1; c <= Columns; ++c) {
                switch (KindOf(c - 1)) {
                case TKind::Name:
                    sheet->SetStyleIndex(r, c, text);
                    sheet->SetValue(r, c, NameText(r - 1));
                    break;
                case TKind::Card:
                    sheet->SetStyleIndex(r, c, text);
                    sheet->SetValue(r, c, CardText(r - 1, c - 1));
                    break;
                case TKind::Amount:
                    sheet->SetStyleIndex(r, c, amount);
                    sheet->SetValue(r, c, Amount(r - 1, c - 1));
                    break;
                case TKind::Date:
                    sheet->SetStyleIndex(r, c, date);
                    sheet->SetValue(r, c, DateOf(r - 1));
                    break;
                case TKind::Count:
                    sheet->SetStyleIndex(r, c, count);
                    sheet->SetValue(r, c, (r - 1) % 17);
                    break;
                }
            }
        }
        const size_t heapAfter = HeapInUse();
        // A growth of 160,000,000 bytes over 2,000,000 cells reports 80. The counter is
        // overwritten on each iteration, so the last iteration's value is reported.
        state.counters["model_bytes_per_cell"] = double(heapAfter - heapBefore) / (double(Rows) * Columns);
        // The save comes after the heap is sampled, so the writer's buffers do not count toward
        // memory but do count toward time.
        book.SaveToFile(path);
    }
    state.counters["cells"] = double(Rows) * Columns;
}

// Merged areas of a banded sheet: two one-row areas on every row and a
// three-row area every third row, as a band report merges them band after
// band. Adding an area that meets none should not cost more as the sheet grows:
// the time should grow with the rows, not with their square.
void BM_BandedMerges(benchmark::State &state)
{
    const int rows = int(state.range(0));
    size_t merges = 0;
    for (auto _ : state) {
        TWorkbook book;
        TWorksheet *sheet = book.AddSheet(QStringLiteral("Merges"));
        for (int r = 1; r <= rows; ++r) {
            // Each row gets areas over columns 1–2 and 4–6. Rows 1, 4, 7 and so on also get rows
            // r..r+2 over columns 8–9, and the next such area starts at r + 3, so no areas meet.
            // For 10,000 rows this makes 2 x 10,000 + 3,334 = 23,334 areas.
            sheet->Merge(TCellRange(r, 1, r, 2));
            sheet->Merge(TCellRange(r, 4, r, 6));
            if (r % 3 == 1)
                sheet->Merge(TCellRange(r, 8, r + 2, 9));
        }
        // DoNotOptimize keeps the count, and so the merges, from being discarded.
        merges = sheet->MergedRanges().size();
        benchmark::DoNotOptimize(merges);
    }
    state.counters["merges"] = double(merges);
}

} // namespace

// The two sizes are 4x apart, so linear cost shows about 4x the time and quadratic cost about 16x.
// Each benchmark runs exactly three iterations.
BENCHMARK(BM_BandedMerges)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DirectConstantMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ModelAndWriter)->Unit(benchmark::kMillisecond)->Iterations(3);
