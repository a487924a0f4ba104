// A band report of N detail rows x 15 columns in two group levels (headers
// and footers with sums) and a summary, built by the band report builder and
// saved, against the same cells written straight through libxlsxwriter's
// constant-memory mode by a hand-written walk over the same data set, and
// from plain arrays made beforehand.
// Goals: the builder with save within 1.3x of the write from plain arrays,
// side by side in one run (BM_SideBySide, counter "ratio"); its memory at
// most 60 bytes a cell and growing linearly with the output (counter
// "bytes_per_cell" steady across N).

#include "data/ClientDataSet.h"
#include "xls/BandReport.h"
#include "xls/Workbook.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <xlsxwriter.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Produces one two-level grouped report three ways from a single generated data set, and reports
// times, heap use and rows written. DataFor builds and caches the data set for each row count, and
// PlainFor converts it once into TPlainData. TemplatePath and SetUpReport give the band builder
// the same layout that BM_DirectWrite and WriteFromArrays write by hand. Both hand-written walks
// keep three running sum vectors (inner group, outer group, grand total) and decide on footers by
// looking one record ahead. Inner groups nest inside outer ones because GroupOneSize is a whole
// multiple of GroupTwoSize.
constexpr int Columns = 15;
constexpr int GroupOneSize = 10000;   // records per outer group
constexpr int GroupTwoSize = 100;     // records per inner group

// Column c (0-based) of the detail: a repeated name, a unique card text, an
// amount, a date or a count.
enum class TKind { Name, Card, Amount, Date, Count };
// Columns cycle through the five kinds in enum order, so c = 0 is Name, c = 2 is Amount and c = 7
// is Amount again.
TKind KindOf(int c) { return TKind(c % 5); }
// Names are 1-based, so column 0 is "F1" and column 14 is "F15".
QString FieldName(int c) { return QStringLiteral("F%1").arg(c + 1); }

// glibc's count of bytes in in-use heap allocations; callers take the difference of two readings.
size_t HeapInUse() { return mallinfo2().uordblks; }
// Every benchmark writes to a fixed name in the temp directory, so each run overwrites the
// previous file.
QString OutputPath(const char *name) { return QDir::temp().filePath(QString::fromLatin1(name)); }

TClientDataSet &DataFor(int rows)
{
    // The cache lives for the whole program, so each row count is generated once and the same data
    // set is shared by every benchmark that asks for it.
    static std::map<int, std::unique_ptr<TClientDataSet>> cache;
    // operator[] inserts an empty pointer on first use; that empty pointer is what marks the set
    // as not yet built.
    std::unique_ptr<TClientDataSet> &ds = cache[rows];
    if (ds)
        return *ds;
    ds = std::make_unique<TClientDataSet>();
    ds->SetName(QStringLiteral("DS"));
    ds->FieldDefs().Add(QStringLiteral("G1"), ftString, 20);
    ds->FieldDefs().Add(QStringLiteral("G2"), ftString, 20);
    for (int c = 0; c < Columns; ++c) {
        // The type table follows the TKind order, so each field's type matches what KindOf(c) says
        // the column holds.
        static const TFieldType types[] = {ftString, ftString, ftFloat, ftDate, ftInteger};
        ds->FieldDefs().Add(FieldName(c), types[c % 5], 40);
    }
    ds->CreateDataSet();
    QVariantList values;
    for (int r = 0; r < rows; ++r) {
        values.clear();
        // Group texts come from integer division, e.g. r = 12345 gives "Region 1" and "Point 123",
        // so each outer group spans 100 inner groups.
        values << QStringLiteral("Region %1").arg(r / GroupOneSize) << QStringLiteral("Point %1").arg(r / GroupTwoSize);
        for (int c = 0; c < Columns; ++c) {
            switch (KindOf(c)) {
            case TKind::Name: values << QStringLiteral("Client %1").arg(r % 500); break;
            // The row number is zero-padded to seven digits and followed by the column, which
            // makes every card text distinct across rows and columns.
            case TKind::Card: values << QStringLiteral("7800-%1-%2").arg(r, 7, 10, QChar(u'0')).arg(c); break;
            // For example, r = 250 and c = 7 give 9.5.
            case TKind::Amount: values << r * 0.01 + c; break;
            // The date cycles through 365 consecutive days, repeating every 365 rows.
            case TKind::Date: values << QDate(2024, 1, 1).addDays(r % 365); break;
            case TKind::Count: values << r % 17; break;
            }
        }
        ds->AppendRecord(values);
    }
    // The cursor is reset so any caller starts at the first record.
    ds->First();
    return *ds;
}

// Title rows 1-2, headers 3 and 4, detail 5, footers 6 and 7, summary 8.
QString TemplatePath()
{
    // The template is rewritten on every call, and SetUpReport calls this for each report it sets
    // up.
    const QString path = OutputPath("bench_band_template.xlsx");
    TWorkbook book;
    TWorksheet *s = book.AddSheet(QStringLiteral("Band"));
    TCellStyle framed;
    for (TBorderLine &edge : framed.borders)
        edge.style = TBorderStyle::Thin;
    const int text = book.Styles().Intern(framed);
    // The framed style is modified only after its first Intern, so text gets borders alone and
    // amount gets borders plus the number format.
    framed.numberFormat = QStringLiteral("#,##0.00");
    const int amount = book.Styles().Intern(framed);
    TCellStyle dated;
    dated.numberFormat = QStringLiteral("dd.mm.yyyy");
    const int date = book.Styles().Intern(dated);
    TCellStyle bold;
    bold.bold = true;
    const int strong = book.Styles().Intern(bold);
    // The names after "#" match the dictionary entries that SetUpReport adds.
    s->SetValue(1, 1, QStringLiteral("#Title"));
    s->Merge(QStringLiteral("A1:O1"));
    s->SetValue(2, 1, QStringLiteral("Period #Period"));
    s->SetValue(3, 1, QStringLiteral("#DS.G1"));
    s->SetStyleIndex(3, 1, strong);
    s->SetValue(4, 1, QStringLiteral("#DS.G2"));
    for (int c = 0; c < Columns; ++c) {
        // The table is indexed by c % 5 in TKind order, so Date columns get the date format
        // without borders and Count columns get bold.
        const int styles[] = {text, text, amount, date, strong};
        s->SetStyleIndex(5, c + 1, styles[c % 5]);
        s->SetValue(5, c + 1, QStringLiteral("#DS.") + FieldName(c));
        // Only columns 2, 7 and 12 (F3, F8, F13) are amounts. They get the same sum formula in
        // rows 6, 7 and 8, and the bands in SetUpReport make those rows the inner footer, the
        // outer footer and the summary.
        if (KindOf(c) == TKind::Amount)
            for (int row = 6; row <= 8; ++row) {
                s->SetStyleIndex(row, c + 1, amount);
                s->SetValue(row, c + 1, QStringLiteral("#SUM(DS.%1)").arg(FieldName(c)));
            }
    }
    s->SetValue(6, 1, QStringLiteral("Point total"));
    s->SetValue(7, 1, QStringLiteral("Region total"));
    s->SetValue(8, 1, QStringLiteral("Total"));
    book.SaveToFile(path);
    return path;
}

void SetUpReport(TEXLReport &report, TDataSet &data)
{
    report.SetTemplate(TemplatePath());
    report.SetTemplSheet(QStringLiteral("Band"));
    report.SetDataSet(&data);
    report.Dictionary().Add(QStringLiteral("Title"), QStringLiteral("Turnover"));
    report.Dictionary().Add(QStringLiteral("Period"), QStringLiteral("01.01.2024 - 31.12.2024"));
    TEXLReportBands &b = report.Bands();
    // Every band range spans A to O, the 15 columns of Columns.
    b.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:O2"));
    TEXLReportBand *h1 = b.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A3:O3"));
    h1->SetGroupNumber(1);
    h1->SetGroupField(QStringLiteral("G1"));
    // The footer is linked by name, so this string must equal the name given to the matching
    // xlrbtGroupFooter band below.
    h1->SetFooterBand(QStringLiteral("GroupFooter1"));
    TEXLReportBand *h2 = b.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader2"), QStringLiteral("A4:O4"));
    h2->SetGroupNumber(2);
    h2->SetGroupField(QStringLiteral("G2"));
    h2->SetFooterBand(QStringLiteral("GroupFooter2"));
    b.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A5:O5"));
    // The outer footer is template row 7 and the inner footer row 6, the same order in which the
    // direct writers emit "Point total" before "Region total".
    b.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A7:O7"))->SetGroupNumber(1);
    b.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter2"), QStringLiteral("A6:O6"))->SetGroupNumber(2);
    b.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A8:O8"));
}

double CellCount(int rows)
{
    // Each group has one header row and one footer row, and the extra 3 rows are the two title
    // rows and the summary. For rows = 100000 that gives 1000 + 10 groups, 100000 + 2020 + 3 =
    // 102023 rows, and 1530345 cells, counting every row at full width.
    const int groups = rows / GroupTwoSize + rows / GroupOneSize;
    return double(rows + 2 * groups + 3) * Columns;
}

void BM_BandReport(benchmark::State &state)
{
    const int rows = int(state.range(0));
    TDataSet &data = DataFor(rows);
    const QString path = OutputPath("bench_band_report.xlsx");
    for (auto _ : state) {
        TEXLReport report;
        SetUpReport(report, data);
        // The heap is read after setup, so template writing and band setup stay out of
        // bytes_per_cell, and SaveAs runs after the second reading.
        const size_t heapBefore = HeapInUse();
        QElapsedTimer timer;
        timer.start();
        report.Build();
        // restart() returns the elapsed milliseconds and restarts the timer, so save_ms below
        // covers SaveAs alone. Each iteration overwrites the counters, so the last iteration's
        // values are the ones reported.
        state.counters["build_ms"] = double(timer.restart());
        state.counters["bytes_per_cell"] = double(HeapInUse() - heapBefore) / CellCount(rows);
        report.SaveAs(path);
        state.counters["save_ms"] = double(timer.elapsed());
        state.counters["rows_written"] = report.RowCount();
    }
}

// The hand-written report: the same walk, sums and cells through libxlsxwriter.
void BM_DirectWrite(benchmark::State &state)
{
    const int rows = int(state.range(0));
    TDataSet &data = DataFor(rows);
    const QByteArray path = QFile::encodeName(OutputPath("bench_band_direct.xlsx"));
    // Field pointers are looked up once, outside the timed loop.
    TField *g1 = data.FieldByName(QStringLiteral("G1"));
    TField *g2 = data.FieldByName(QStringLiteral("G2"));
    std::vector<TField *> fields;
    for (int c = 0; c < Columns; ++c)
        fields.push_back(data.FieldByName(FieldName(c)));
    for (auto _ : state) {
        lxw_workbook_options options{};
        // In constant-memory mode libxlsxwriter streams rows to disk in order, so rows must be
        // written in increasing order; row is therefore only ever incremented. Rows are 0-based
        // here, so row 0 is template row 1.
        options.constant_memory = LXW_TRUE;
        lxw_workbook *book = workbook_new_opt(path.constData(), &options);
        lxw_worksheet *sheet = workbook_add_worksheet(book, "Band");
        lxw_format *text = workbook_add_format(book);
        format_set_border(text, LXW_BORDER_THIN);
        lxw_format *amount = workbook_add_format(book);
        format_set_num_format(amount, "#,##0.00");
        format_set_border(amount, LXW_BORDER_THIN);
        lxw_format *date = workbook_add_format(book);
        format_set_num_format(date, "dd.mm.yyyy");
        lxw_format *strong = workbook_add_format(book);
        format_set_bold(strong);
        lxw_format *styles[] = {text, text, amount, date, strong};
        lxw_row_t row = 0;
        worksheet_merge_range(sheet, 0, 0, 0, Columns - 1, "Turnover", nullptr);
        worksheet_write_string(sheet, 1, 0, "Period 01.01.2024 - 31.12.2024", nullptr);
        row = 2;
        std::vector<double> sums1(Columns), sums2(Columns), total(Columns);
        // Writes a caption and the three amount sums on the current row, then moves to the next
        // row.
        const auto footer = [&](const char *caption, std::vector<double> &sums) {
            worksheet_write_string(sheet, row, 0, caption, nullptr);
            for (int c = 0; c < Columns; ++c)
                if (KindOf(c) == TKind::Amount)
                    worksheet_write_number(sheet, row, lxw_col_t(c), sums[size_t(c)], amount);
            ++row;
        };
        // Both values start as null variants, so the first record differs from both and opens both
        // headers.
        QVariant last1, last2;
        data.First();
        while (!data.Eof()) {
            const QVariant v1 = g1->AsVariant();
            const QVariant v2 = g2->AsVariant();
            // A change in either group opens a new inner group, and a change in the outer group
            // also writes its bold header first, which matches template rows 3 and 4.
            if (v1 != last1 || v2 != last2) {
                if (v1 != last1) {
                    std::fill(sums1.begin(), sums1.end(), 0.0);
                    worksheet_write_string(sheet, row++, 0, v1.toString().toUtf8().constData(), strong);
                }
                std::fill(sums2.begin(), sums2.end(), 0.0);
                worksheet_write_string(sheet, row++, 0, v2.toString().toUtf8().constData(), nullptr);
                last1 = v1;
                last2 = v2;
            }
            for (int c = 0; c < Columns; ++c) {
                const TField *f = fields[size_t(c)];
                switch (KindOf(c)) {
                case TKind::Name:
                case TKind::Card:
                    worksheet_write_string(sheet, row, lxw_col_t(c), f->AsString().toUtf8().constData(), styles[c % 5]);
                    break;
                case TKind::Amount: {
                    const double v = f->AsFloat();
                    sums1[size_t(c)] += v;
                    sums2[size_t(c)] += v;
                    total[size_t(c)] += v;
                    worksheet_write_number(sheet, row, lxw_col_t(c), v, amount);
                    break;
                }
                case TKind::Date:
                    worksheet_write_number(sheet, row, lxw_col_t(c),
                                           DateTimeToSerial(f->AsDateTime()), date);
                    break;
                case TKind::Count:
                    // Count values use the bold format, like styles[4] in the template.
                    worksheet_write_number(sheet, row, lxw_col_t(c), f->AsInteger(), strong);
                    break;
                }
            }
            ++row;
            data.Next();
            // The cursor has already moved on, so this looks at the next record. The Eof test
            // comes first so the fields are not compared past the end. For example, after record
            // 99 only G2 changes, so only "Point total" is written; after record 9999 both footers
            // are written.
            if (data.Eof() || g2->AsVariant() != last2 || g1->AsVariant() != last1) {
                const bool outer = data.Eof() || g1->AsVariant() != last1;
                footer("Point total", sums2);
                if (outer)
                    footer("Region total", sums1);
            }
        }
        footer("Total", total);
        workbook_close(book);
        // row is the next free 0-based row, so it equals the number of rows written, 102023 for
        // 100000 records.
        state.counters["rows_written"] = row;
    }
}

// The same cells from plain arrays made beforehand (texts already UTF-8,
// dates already day numbers): the cost of writing the file alone.
struct TPlainData {
    std::vector<std::string> group1, group2;        // per row
    // Each row holds the six Name and Card texts (columns 0, 1, 5, 6, 10, 11) in column order.
    std::vector<std::vector<std::string>> texts;     // per row: the Name and Card columns
    // Each row holds the other nine columns in column order: amounts, day numbers for dates, and
    // counts stored as doubles.
    std::vector<std::vector<double>> numbers;        // per row: the other columns
};

const TPlainData &PlainFor(int rows)
{
    static std::map<int, TPlainData> cache;
    // find is used instead of operator[], so an entry exists only once it is complete. References
    // into a std::map stay valid after later insertions.
    auto found = cache.find(rows);
    if (found != cache.end())
        return found->second;
    TDataSet &data = DataFor(rows);
    TPlainData plain;
    TField *g1 = data.FieldByName(QStringLiteral("G1"));
    TField *g2 = data.FieldByName(QStringLiteral("G2"));
    for (data.First(); !data.Eof(); data.Next()) {
        plain.group1.push_back(g1->AsString().toStdString());
        plain.group2.push_back(g2->AsString().toStdString());
        std::vector<std::string> texts;
        std::vector<double> numbers;
        for (int c = 0; c < Columns; ++c) {
            const TField *f = data.FieldByName(FieldName(c));
            switch (KindOf(c)) {
            case TKind::Name:
            case TKind::Card: texts.push_back(f->AsString().toStdString()); break;
            // Only the date part is converted, which gives a whole day number.
            case TKind::Date: numbers.push_back(DateToSerial(f->AsDateTime().date())); break;
            // This branch covers Amount and Count, so counts are stored through AsFloat.
            default: numbers.push_back(f->AsFloat()); break;
            }
        }
        plain.texts.push_back(std::move(texts));
        plain.numbers.push_back(std::move(numbers));
    }
    // The cursor of the shared data set is reset for later users.
    data.First();
    return cache.emplace(rows, std::move(plain)).first->second;
}

// Answers the rows written.
lxw_row_t WriteFromArrays(const TPlainData &plain)
{
    const QByteArray path = QFile::encodeName(OutputPath("bench_band_arrays.xlsx"));
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        lxw_workbook *book = workbook_new_opt(path.constData(), &options);
        lxw_worksheet *sheet = workbook_add_worksheet(book, "Band");
        lxw_format *text = workbook_add_format(book);
        format_set_border(text, LXW_BORDER_THIN);
        lxw_format *amount = workbook_add_format(book);
        format_set_num_format(amount, "#,##0.00");
        format_set_border(amount, LXW_BORDER_THIN);
        lxw_format *date = workbook_add_format(book);
        format_set_num_format(date, "dd.mm.yyyy");
        lxw_format *strong = workbook_add_format(book);
        format_set_bold(strong);
        lxw_format *styles[] = {text, text, amount, date, strong};
        worksheet_merge_range(sheet, 0, 0, 0, Columns - 1, "Turnover", nullptr);
        worksheet_write_string(sheet, 1, 0, "Period 01.01.2024 - 31.12.2024", nullptr);
        lxw_row_t row = 2;
        std::vector<double> sums1(Columns), sums2(Columns), total(Columns);
        const auto footer = [&](const char *caption, std::vector<double> &sums) {
            worksheet_write_string(sheet, row, 0, caption, nullptr);
            for (int c = 0; c < Columns; ++c)
                if (KindOf(c) == TKind::Amount)
                    worksheet_write_number(sheet, row, lxw_col_t(c), sums[size_t(c)], amount);
            ++row;
        };
        const size_t count = plain.group1.size();
        for (size_t r = 0; r < count; ++r) {
            // outer is true at r = 0, so the r - 1 comparisons below are only reached when r > 0.
            const bool outer = r == 0 || plain.group1[r] != plain.group1[r - 1];
            if (outer || plain.group2[r] != plain.group2[r - 1]) {
                if (outer) {
                    std::fill(sums1.begin(), sums1.end(), 0.0);
                    worksheet_write_string(sheet, row++, 0, plain.group1[r].c_str(), strong);
                }
                std::fill(sums2.begin(), sums2.end(), 0.0);
                worksheet_write_string(sheet, row++, 0, plain.group2[r].c_str(), nullptr);
            }
            // t and n walk the texts and numbers in the same column order in which PlainFor pushed
            // them, so the two loops must agree on which kinds are text.
            size_t t = 0, n = 0;
            for (int c = 0; c < Columns; ++c) {
                if (KindOf(c) == TKind::Name || KindOf(c) == TKind::Card) {
                    worksheet_write_string(sheet, row, lxw_col_t(c), plain.texts[r][t++].c_str(), styles[c % 5]);
                    continue;
                }
                const double v = plain.numbers[r][n++];
                if (KindOf(c) == TKind::Amount) {
                    sums1[size_t(c)] += v;
                    sums2[size_t(c)] += v;
                    total[size_t(c)] += v;
                }
                worksheet_write_number(sheet, row, lxw_col_t(c), v, styles[c % 5]);
            }
            ++row;
            const bool last = r + 1 == count;
            // The last test short-circuits before r + 1 would index past the end. With no rows,
            // the loop is skipped and only the Total row is written.
            if (last || plain.group2[r + 1] != plain.group2[r] || plain.group1[r + 1] != plain.group1[r]) {
                footer("Point total", sums2);
                if (last || plain.group1[r + 1] != plain.group1[r])
                    footer("Region total", sums1);
            }
        }
        footer("Total", total);
        workbook_close(book);
        return row;
    }
}

void BM_DirectWriteFromArrays(benchmark::State &state)
{
    // The conversion happens before the loop, so each iteration times only the file write.
    const TPlainData &plain = PlainFor(int(state.range(0)));
    for (auto _ : state)
        state.counters["rows_written"] = WriteFromArrays(plain);
}

// Side by side in one iteration: the same report written from plain arrays
// through libxlsxwriter, then built and saved by the band builder; the
// counter "ratio" is the builder's time over the direct write's.
void BM_SideBySide(benchmark::State &state)
{
    const int rows = int(state.range(0));
    TDataSet &data = DataFor(rows);
    // This primes the cache, so the call inside the timed part is only a map lookup.
    PlainFor(rows);
    const QString path = OutputPath("bench_band_side.xlsx");
    double direct = 0, builder = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        WriteFromArrays(PlainFor(rows));
        direct += double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        // The builder's time includes constructing the report, writing the template in
        // SetUpReport, Build and SaveAs. The report is destroyed after the timer is read, so its
        // destructor is not counted.
        TEXLReport report;
        SetUpReport(report, data);
        report.Build();
        report.SaveAs(path);
        builder += double(timer.nsecsElapsed()) / 1e6;
    }
    state.counters["direct_ms"] = direct / double(state.iterations());
    state.counters["builder_ms"] = builder / double(state.iterations());
    // The ratio is taken from the sums, which equals the ratio of the two means.
    state.counters["ratio"] = builder / direct;
}

} // namespace

// Fixed iteration counts replace Google Benchmark's calibration, so every benchmark runs a known
// number of times.
BENCHMARK(BM_SideBySide)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DirectWriteFromArrays)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DirectWrite)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
// The three sizes double each time. At 25000 rows there are 250 inner groups and three outer
// groups, the last one partial.
BENCHMARK(BM_BandReport)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
