// Reading workbooks whose few bytes name huge areas. Goal: time linear in the
// cells and merged areas the file holds: 16,384 whole-column merges read
// about as fast as 16,384 small ones (counter "merges").

#include "xls/Workbook.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>
#include <zip.h>

namespace {

// Builds a minimal .xlsx in the temp folder and returns its path. Package rels point to the
// workbook, workbook rels point to sheet1, and there is one sheet, "S", whose inner XML is
// sheetBody. There are no styles or shared-string parts.
QString WriteWorkbook(const char *name, const QByteArray &sheetBody)
{
    const QByteArray rels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    const QByteArray wbRels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
    const QByteArray workbook =
        "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const QByteArray sheet =
        "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        + sheetBody + "</worksheet>";
    const QString path = QDir::temp().filePath(QString::fromLatin1(name));
    int error = 0;
    // ZIP_TRUNCATE replaces an earlier file of that name. The buffer sources are not copied and
    // are read at zip_close, so the local arrays must outlive it, which they do until the return.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    const std::pair<const char *, const QByteArray *> entries[] = {
        {"_rels/.rels", &rels}, {"xl/_rels/workbook.xml.rels", &wbRels}, {"xl/workbook.xml", &workbook},
        {"xl/worksheets/sheet1.xml", &sheet}};
    for (const auto &[entry, data] : entries)
        zip_file_add(archive, entry, zip_source_buffer(archive, data->constData(), zip_uint64_t(data->size()), 0), 0);
    zip_close(archive);
    return path;
}

// Writes one mergeCell per column from 1 to XlsMaxColumns, either whole columns or two-row areas.
// The count is the same either way, so the two times compare directly.
void ReadMerges(benchmark::State &state, const char *name, bool wholeColumns)
{
    QByteArray body = "<sheetData/><mergeCells>";
    for (int col = 1; col <= XlsMaxColumns; ++col) {
        const QByteArray letters = ColumnLetters(col).toLatin1();
        // With L as the column's letters, ref becomes "L:L" for whole columns or "L1:L2" for small
        // areas.
        body += "<mergeCell ref=\"" + letters + (wholeColumns ? ":" : "1:") + letters
                + (wholeColumns ? QByteArray() : QByteArray("2")) + "\"/>";
    }
    body += "</mergeCells>";
    // The file is written once, before the timed loop, so only Load is timed.
    const QString path = WriteWorkbook(name, body);
    for (auto _ : state) {
        const auto book = TWorkbook::Load(path);
        benchmark::DoNotOptimize(book->Sheet(0)->MergedRanges().size());
    }
    // The counter is the number of areas written to the file, not the count read back. The file is
    // removed after the runs.
    state.counters["merges"] = XlsMaxColumns;
    QFile::remove(path);
}

void BM_ReadWholeColumnMerges(benchmark::State &state)
{
    ReadMerges(state, "bench_xls_column_merges.xlsx", true);
}

void BM_ReadSmallMerges(benchmark::State &state)
{
    ReadMerges(state, "bench_xls_small_merges.xlsx", false);
}

} // namespace

BENCHMARK(BM_ReadWholeColumnMerges)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSmallMerges)->Unit(benchmark::kMillisecond);
