// Workbooks whose few bytes name huge areas: the reader's memory and time
// follow the cells and merged areas the file holds, not the ranges they name.

#include "xls/Workbook.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

namespace {

// A one-sheet workbook ("S") whose sheet part is `sheetBody` inside <worksheet>.
QString WriteWorkbook(const QString &path, const QByteArray &sheetBody)
{
    // Only four parts are written: the root relationships pointing to the workbook, the workbook's
    // relationships pointing to the sheet, the workbook naming sheet S, and the sheet itself.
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
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // This uses EXPECT rather than ASSERT, since gtest's ASSERT macros need a function returning
    // void.
    EXPECT_NE(archive, nullptr);
    const std::pair<const char *, const QByteArray *> entries[] = {
        {"_rels/.rels", &rels}, {"xl/_rels/workbook.xml.rels", &wbRels}, {"xl/workbook.xml", &workbook},
        {"xl/worksheets/sheet1.xml", &sheet}};
    for (const auto &[name, data] : entries)
        zip_file_add(archive, name, zip_source_buffer(archive, data->constData(), zip_uint64_t(data->size()), 0), 0);
    EXPECT_EQ(zip_close(archive), 0);
    return path;
}

QByteArray ColumnName(int col)
{
    return ColumnLetters(col).toLatin1();
}

// A few kilobytes of refs like A:A name XlsMaxColumns whole-column areas, which together cover
// every cell of the sheet. Reading must keep them as ranges, still find the area covering column C
// on the last row, and keep C1's value.
TEST(XlsxReaderLimits, WholeColumnMergesOnEveryColumn)
{
    QTemporaryDir dir;
    QByteArray merges = "<sheetData><row r=\"1\"><c r=\"C1\"><v>7</v></c></row></sheetData><mergeCells>";
    for (int col = 1; col <= XlsMaxColumns; ++col)
        merges += "<mergeCell ref=\"" + ColumnName(col) + ':' + ColumnName(col) + "\"/>";
    merges += "</mergeCells>";
    const auto book = TWorkbook::Load(WriteWorkbook(dir.filePath(QStringLiteral("merges.xlsx")), merges));
    const TWorksheet *sheet = book->Sheet(0);
    EXPECT_EQ(sheet->MergedRanges().size(), size_t(XlsMaxColumns));
    TCellRange area;
    ASSERT_TRUE(sheet->MergeArea(XlsMaxRows, 3, &area));
    EXPECT_EQ(area, ParseRange(QStringLiteral("C:C")));
    EXPECT_EQ(sheet->Value(1, 3).toDouble(), 7);
}

// UnMerge on A1 drops the whole A:A area, and deleting rows 1 to 4 moves B5:C9 to B1:C5 and D7:E7
// to D3:E3. UnMerge over B1:E5 then removes both, leaving no area on column D.
TEST(XlsxReaderLimits, MergedAreasFollowUnmergingAndRowChanges)
{
    // Tall and short areas over shared rows: the rows each covers stay known.
    TWorkbook book;
    TWorksheet *sheet = book.AddSheet(QStringLiteral("S"));
    sheet->Merge(QStringLiteral("A:A"));
    sheet->Merge(QStringLiteral("B5:C9"));
    sheet->Merge(QStringLiteral("D7:E7"));
    TCellRange area;
    EXPECT_TRUE(sheet->MergeArea(7, 5, &area));
    sheet->UnMerge(QStringLiteral("A1"));
    EXPECT_FALSE(sheet->MergeArea(100, 1, &area));
    EXPECT_TRUE(sheet->MergeArea(9, 2, &area));
    EXPECT_EQ(area, ParseRange(QStringLiteral("B5:C9")));
    sheet->DeleteRows(1, 4);
    EXPECT_TRUE(sheet->MergeArea(1, 3, &area));
    EXPECT_EQ(area, ParseRange(QStringLiteral("B1:C5")));
    EXPECT_FALSE(sheet->MergeArea(6, 2, &area));
    sheet->UnMerge(QStringLiteral("B1:E5"));
    EXPECT_TRUE(sheet->MergedRanges().empty());
    for (int row = 1; row <= 10; ++row)
        EXPECT_FALSE(sheet->MergeArea(row, 4, nullptr)) << row;
}

TEST(XlsxReaderLimits, FarCellsOnManyRowsAreRefused)
{
    QTemporaryDir dir;
    // Builds rows 1 to the given count, each holding a single cell in the given column.
    auto rowsAt = [](const char *column, int rows) {
        QByteArray data = "<sheetData>";
        for (int row = 1; row <= rows; ++row)
            data += "<row r=\"" + QByteArray::number(row) + "\"><c r=\"" + column + QByteArray::number(row)
                    + "\"><v>1</v></c></row>";
        return data + "</sheetData>";
    };
    // A few far cells read as they are.
    const auto few = TWorkbook::Load(WriteWorkbook(dir.filePath(QStringLiteral("few.xlsx")), rowsAt("XFD", 10)));
    // Ten far cells load normally, and the XFD cells sit at column XlsMaxColumns.
    EXPECT_EQ(few->Sheet(0)->Value(10, XlsMaxColumns).toDouble(), 1);
    // Many rows, one far cell each: 4,000 cells would take a gigabyte.
    try {
        // XFD is column 16384, so 4000 rows span 65,536,000 cell positions while holding only 4000
        // cells. The load must throw EWorkbookError naming both the cause and the file.
        TWorkbook::Load(WriteWorkbook(dir.filePath(QStringLiteral("far.xlsx")), rowsAt("XFD", 4000)));
        // This is reached only if Load returns instead of throwing.
        FAIL() << "a sheet of far cells was read";
    } catch (const EWorkbookError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("the cells lie too far apart"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("far.xlsx"))) << e.what();
    }
    // Many rows of near cells are no problem.
    const auto near = TWorkbook::Load(WriteWorkbook(dir.filePath(QStringLiteral("near.xlsx")), rowsAt("Z", 20000)));
    EXPECT_EQ(near->Sheet(0)->RowCount(), 20000);
}

} // namespace
