// The rows a save writes itself are the very bytes libxlsxwriter writes for
// the same cells: each workbook is saved both ways and the files' parts
// compared.

#include "xls/CNumericLocale.h"
#include "xls/Workbook.h"
#include "xls/XlsxSheetRows.h"
#include "xls/XlsxWriter.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <random>

namespace {

// The parts of the saved file by name, but the document properties, which
// hold the time of the save.
std::map<std::string, QByteArray> Saved(const TWorkbook &book, const QString &path, TXlsxWriter::TRows rows)
{
    TXlsxWriter(book, rows).Write(path);
    std::map<std::string, QByteArray> parts;
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0 || std::strcmp(stat.name, "docProps/core.xml") == 0)
            continue;
        QByteArray bytes(qsizetype(stat.size), '\0');
        if (zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0)) {
            if (zip_fread(file, bytes.data(), stat.size) != zip_int64_t(stat.size))
                bytes = "(unreadable)";
            zip_fclose(file);
        }
        parts[stat.name] = bytes;
    }
    zip_discard(archive);
    return parts;
}

int Style(TWorkbook &book, const std::function<void(TCellStyle &)> &change)
{
    TCellStyle style;
    change(style);
    return book.Styles().Intern(style);
}

struct TSheetCase {
    const char *name;
    std::function<void(TWorkbook &)> fill;
};

void PrintTo(const TSheetCase &c, std::ostream *os)
{
    *os << c.name;
}

class XlsxSheetRows : public testing::TestWithParam<TSheetCase> {};

TEST_P(XlsxSheetRows, SameBytesAsTheLibrary)
{
    QTemporaryDir dir;
    TWorkbook book;
    GetParam().fill(book);
    const auto own = Saved(book, dir.filePath(QStringLiteral("own.xlsx")), TXlsxWriter::TRows::Own);
    const auto library = Saved(book, dir.filePath(QStringLiteral("library.xlsx")), TXlsxWriter::TRows::Library);
    ASSERT_TRUE(library.count("xl/worksheets/sheet1.xml"));
    ASSERT_EQ(own.size(), library.size());
    for (const auto &[name, bytes] : library) {
        const QByteArray &ours = own.count(name) ? own.at(name) : QByteArray();
        EXPECT_TRUE(ours == bytes) << name << " differs (" << ours.size() << " and " << bytes.size() << " bytes)";
    }
}

void Numbers(TWorkbook &book)
{
    TWorksheet *sheet = book.AddSheet(QStringLiteral("Numbers"));
    const double values[] = {0.0, -0.0, 1.5, -2.25, 0.1 + 0.2, 1e20, 1.234e-7, 0.0001, 0.00001, 123456789012345678.0,
                             46327.541666666664, 1.0 / 3.0, 2.0 / 3.0 * 1e-300, 5e-324,
                             std::numeric_limits<double>::max(), 2147483647.0, -2147483648.0, 99999999999.995};
    int row = 1;
    for (const double value : values)
        sheet->SetValue(row++, 1, value);
    std::mt19937_64 random(29);
    for (int i = 0; i < 2000; ++i) {
        double value;
        const uint64_t bits = random();
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value))
            sheet->SetValue(row + i / 10, 2 + i % 10, value);
    }
    sheet->SetValue(row + 300, 1, QDateTime(QDate(2026, 11, 3), QTime(13, 45, 7)));
    sheet->SetValue(row + 300, 2, QDate(1900, 1, 1));
    sheet->SetValue(row + 300, 3, true);
    sheet->SetValue(row + 300, 4, false);
}

void Texts(TWorkbook &book)
{
    TWorksheet *sheet = book.AddSheet(QStringLiteral("Texts"));
    const int bold = Style(book, [](TCellStyle &s) { s.bold = true; });
    const QString texts[] = {
        QStringLiteral("plain"), QStringLiteral(" lead & <x> \"q\" 'a'"), QStringLiteral("tab\there\x01x\r\n"),
        QStringLiteral("\v x\f"), QStringLiteral("\rx\x7f\x1b"), QStringLiteral("a_x0001_b"), QStringLiteral("trail "),
        QStringLiteral("\tlead"), QStringLiteral("Оборот по обслуживанию"), QStringLiteral("€ ≥ 漢字"),
        QString::fromUcs4(U"emoji \U0001F600 pair"), QString(QChar(0xD83D)) + QStringLiteral(" lone"),
        QStringLiteral("lone ") + QChar(0xDE00), QStringLiteral("cut") + QChar(0) + QStringLiteral("here"),
        QString(QChar(0)) + QStringLiteral("all cut"), QString(32767, QChar(u'я')), QStringLiteral(" "),
        QStringLiteral("="), QString(),
    };
    int row = 1;
    for (const QString &text : texts) {
        sheet->SetText(row, 1, text);
        sheet->SetText(row, 2, text);
        sheet->SetStyleIndex(row, 2, bold);
        ++row;
    }
}

void Styles(TWorkbook &book)
{
    TWorksheet *sheet = book.AddSheet(QStringLiteral("Styles"));
    const int money = Style(book, [](TCellStyle &s) { s.numberFormat = QStringLiteral("#,##0.00"); });
    const int framed = Style(book, [](TCellStyle &s) {
        for (TBorderLine &line : s.borders)
            line.style = TBorderStyle::Thin;
    });
    const int grey = Style(book, [](TCellStyle &s) { s.fillColor = 0xF2F2F2; });
    // Unstyled cells of a styled column take the column's style; blank ones
    // are no cells.
    sheet->SetColumnStyleIndex(3, grey);
    sheet->SetColumnWidth(2, 20);
    sheet->SetColumnHidden(5, true);
    for (int row = 1; row <= 40; ++row) {
        sheet->SetValue(row, 1, row * 1.25);
        sheet->SetStyleIndex(row, 1, row % 3 == 0 ? money : framed);
        sheet->SetValue(row, 3, QStringLiteral("in a grey column"));
        if (row % 4 == 0)
            sheet->SetStyleIndex(row, 3, 0);    // a cell of its own style 0 takes the column's
        sheet->SetStyleIndex(row, 4, framed);   // a framed blank
        if (row % 5 == 0)
            sheet->SetValue(row, 6, QStringLiteral("far"));
    }
    sheet->SetStyleIndex(41, 3, framed);
}

void Rows(TWorkbook &book)
{
    const double heights[] = {15, 12.75, 20, 0, 13.2, 10.123456789, 409};
    for (const double defaultHeight : {15.0, 12.75}) {
        // Rows of cells only, first before any row of a height of its own
        // and then after.
        TWorksheet *sheet = book.AddSheet(QStringLiteral("Rows %1").arg(defaultHeight));
        sheet->SetDefaultRowHeight(defaultHeight);
        sheet->SetValue(1, 1, QStringLiteral("first"));
        sheet->SetRowHeight(2, defaultHeight);
        sheet->SetValue(3, 1, QStringLiteral("third"));
        int row = 4;
        for (const double height : heights) {
            sheet->SetRowHeight(row, height);        // a row with a height and no cells
            sheet->SetRowHeight(row + 1, height);    // and with cells
            sheet->SetValue(row + 1, 2, height);
            sheet->SetValue(row + 2, 2, QStringLiteral("after"));
            row += 3;
        }
        sheet->SetRowHidden(row, true);
        sheet->SetRowHidden(row + 1, true);
        sheet->SetValue(row + 1, 1, QStringLiteral("hidden"));
        sheet->SetRowHeight(row + 2, 30);
        sheet->SetRowHidden(row + 2, true);
        sheet->SetValue(row + 40, 3, 1);
        // Only hidden rows and rows of the default height.
        TWorksheet *plain = book.AddSheet(QStringLiteral("Default %1").arg(defaultHeight));
        plain->SetDefaultRowHeight(defaultHeight);
        for (int r = 1; r <= 6; ++r) {
            plain->SetValue(r, 1, r);
            if (r % 2 == 0)
                plain->SetRowHeight(r, defaultHeight);
            if (r % 3 == 0)
                plain->SetRowHidden(r, true);
        }
    }
}

// Rows with formulas and errors are the library's, between rows written here.
void Mixed(TWorkbook &book)
{
    TWorksheet *sheet = book.AddSheet(QStringLiteral("Mixed"));
    const int framed = Style(book, [](TCellStyle &s) {
        for (TBorderLine &line : s.borders)
            line.style = TBorderStyle::Thin;
    });
    for (int row = 1; row <= 60; ++row) {
        sheet->SetValue(row, 1, row);
        sheet->SetValue(row, 2, QStringLiteral("line %1").arg(row));
        sheet->SetStyleIndex(row, 3, framed);
        if (row % 7 == 0)
            sheet->SetFormula(row, 4, QStringLiteral("=SUM(A1:A%1)").arg(row));
        if (row % 11 == 0)
            sheet->SetValue(row, 5, std::nan(""));
        if (row % 13 == 0) {
            sheet->SetRowHeight(row, 25);
            sheet->SetFormula(row, 6, QStringLiteral("=B%1&\"x\"").arg(row));
        }
        if (row % 9 == 0)
            sheet->Merge(TCellRange{row, 7, row + 1, 9});
    }
    sheet->Merge(TCellRange{61, 1, 61, 3});
    sheet->SetValue(61, 1, QStringLiteral("Total"));
    TWorksheet *second = book.AddSheet(QStringLiteral("Second"));
    second->SetValue(1, 1, QStringLiteral("the second sheet"));
    second->SetFormula(2, 1, QStringLiteral("=1+1"));
    second->SetValue(3, 1, 3.5);
}

void Empty(TWorkbook &book)
{
    book.AddSheet(QStringLiteral("Empty"));
    TWorksheet *heights = book.AddSheet(QStringLiteral("Heights only"));
    heights->SetRowHeight(3, 30);
    heights->Merge(TCellRange{10, 1, 11, 2});   // an area below the last row
}

INSTANTIATE_TEST_SUITE_P(Sheets, XlsxSheetRows,
                         testing::Values(TSheetCase{"Numbers", Numbers}, TSheetCase{"Texts", Texts},
                                         TSheetCase{"Styles", Styles}, TSheetCase{"Rows", Rows},
                                         TSheetCase{"Mixed", Mixed}, TSheetCase{"Empty", Empty}),
                         [](const testing::TestParamInfo<TSheetCase> &info) { return std::string(info.param.name); });

// Numbers are printed as printf's "%.16G" prints them, without its cost.
TEST(XlsxSheetRowsNumber, AsPrintf)
{
    std::mt19937_64 random(7);
    std::vector<double> values = {0.0, -0.0, 1.0, 0.1, 1e15, 1e16, 1e17, 9999999999999998.0, 1e-5, 1e-4,
                                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max()};
    for (int i = 0; i < 100000; ++i) {
        double value;
        const uint64_t bits = random();
        std::memcpy(&value, &bits, sizeof value);
        values.push_back(value);
        values.push_back(double(int64_t(bits % 100000000)) / 100.0);
    }
    const TCNumericLocale invariant;
    for (const double value : values) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.16G", value);
        std::string text;
        TXlsxSheetRows::AppendNumber(text, value);
        ASSERT_EQ(text, expected);
    }
}

} // namespace
