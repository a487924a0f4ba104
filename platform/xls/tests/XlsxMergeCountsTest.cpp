// A sheet of more merged areas than libxlsxwriter counts in 16 bits says how
// many it holds, whoever writes its rows: the count past 65,535 (where the
// library writes it modulo 65,536) and at 65,536 (where it writes no list).

#include "xls/Workbook.h"
#include "xls/XlsxWriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

namespace {

// Returns the bytes of one archive entry. It returns an empty array when the archive will not
// open, the entry is absent, or fewer bytes are read than its recorded size. The archive is
// discarded, never rewritten.
QByteArray Part(const QString &path, const char *name)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    QByteArray bytes;
    zip_stat_t stat;
    if (zip_stat(archive, name, 0, &stat) == 0) {
        bytes.resize(qsizetype(stat.size));
        if (zip_file_t *file = zip_fopen(archive, name, 0)) {
            if (zip_fread(file, bytes.data(), stat.size) != zip_int64_t(stat.size))
                bytes.clear();
            zip_fclose(file);
        }
    }
    zip_discard(archive);
    return bytes;
}

// Pairs a merge count with the way TXlsxWriter is told to write rows.
struct TCase {
    int merges;
    TXlsxWriter::TRows rows;
};

class XlsxMergeCounts : public testing::TestWithParam<TCase> {};

// Row r holds value r and merges Ar:Br, so the last area is A{count}:B{count}. A second sheet with
// its own merge checks that the long list leaves the following sheet intact.
TEST_P(XlsxMergeCounts, TheTrueCountAndEveryArea)
{
    const int count = GetParam().merges;
    QTemporaryDir dir;
    TWorkbook book;
    TWorksheet *sheet = book.AddSheet(QStringLiteral("Merges"));
    for (int row = 1; row <= count; ++row) {
        sheet->SetValue(row, 1, row);
        sheet->Merge(TCellRange(row, 1, row, 2));
    }
    TWorksheet *second = book.AddSheet(QStringLiteral("After"));
    second->SetValue(1, 1, QStringLiteral("the next sheet"));
    second->Merge(TCellRange(1, 1, 1, 3));
    const QString path = dir.filePath(QStringLiteral("merges.xlsx"));
    TXlsxWriter(book, GetParam().rows).Write(path);

    const QByteArray xml = Part(path, "xl/worksheets/sheet1.xml");
    ASSERT_FALSE(xml.isEmpty());
    EXPECT_EQ(xml.count("<mergeCells "), 1);
    // For 70000 merges the attribute must read 70000, not 70000 modulo 65536 = 4464.
    EXPECT_TRUE(xml.contains("<mergeCells count=\"" + QByteArray::number(count) + "\">"));
    EXPECT_EQ(xml.count("<mergeCell ref="), count);
    // The last area must come directly before the closing tag, so no entry is dropped from the end
    // of the list.
    EXPECT_TRUE(xml.contains("<mergeCell ref=\"A" + QByteArray::number(count) + ":B" + QByteArray::number(count)
                             + "\"/></mergeCells>"));
    EXPECT_TRUE(xml.endsWith("</worksheet>"));
    EXPECT_TRUE(Part(path, "xl/worksheets/sheet2.xml").contains("<mergeCells count=\"1\"><mergeCell ref=\"A1:C1\"/>"));

    // Reading the file back must also give every area and the last row's value.
    const std::unique_ptr<TWorkbook> back = TWorkbook::Load(path);
    EXPECT_EQ(back->Sheet(0)->MergedRanges().size(), size_t(count));
    EXPECT_EQ(back->Sheet(0)->Value(count, 1).toInt(), count);
    EXPECT_EQ(back->Sheet(1)->MergedRanges().size(), 1u);
}

// Each case is named from its fields, e.g. 70000Own or 70000Library.
INSTANTIATE_TEST_SUITE_P(Counts, XlsxMergeCounts,
                         testing::Values(TCase{70000, TXlsxWriter::TRows::Own},
                                         TCase{70000, TXlsxWriter::TRows::Library},
                                         TCase{65536, TXlsxWriter::TRows::Own}),
                         [](const testing::TestParamInfo<TCase> &info) {
                             return std::to_string(info.param.merges)
                                    + (info.param.rows == TXlsxWriter::TRows::Own ? "Own" : "Library");
                         });

} // namespace
