// The rows a save writes itself are the very bytes libxlsxwriter writes for
// the same cells, but for the texts of numbers: each workbook is saved both
// ways and the files' parts compared, numbers as values. Ours are the
// shortest texts that read back as the same double; the library's have 16
// significant digits.

#include "xls/CNumericLocale.h"
#include "xls/Workbook.h"
#include "xls/XlsxWriterInternals.h"
#include "xls/XlsxWriter.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <charconv>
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

// A sheet part with the value of every number cell (a cell without a type,
// a formula's result too) taken out: the rest of its bytes, and the numbers'
// texts in order.
struct TSheetNumbers {
    QByteArray skeleton;
    std::vector<std::string> numbers;
};

TSheetNumbers TakeNumbers(const QByteArray &xml)
{
    TSheetNumbers out;
    qsizetype copied = 0;
    for (qsizetype from = 0;;) {
        const qsizetype cell = xml.indexOf("<c ", from);
        if (cell < 0)
            break;
        const qsizetype tagEnd = xml.indexOf('>', cell);
        const qsizetype cellEnd = xml.indexOf("</c>", tagEnd);
        const QByteArray tag = xml.mid(cell, tagEnd - cell);
        from = tagEnd + 1;
        if (tag.endsWith('/') || tag.contains(" t=\"") || cellEnd < 0)
            continue;
        const qsizetype value = xml.indexOf("<v>", tagEnd);
        if (value < 0 || value > cellEnd)
            continue;
        const qsizetype valueEnd = xml.indexOf("</v>", value);
        out.numbers.push_back(xml.mid(value + 3, valueEnd - value - 3).toStdString());
        out.skeleton += xml.mid(copied, value + 3 - copied) + "#";
        copied = valueEnd;
        from = valueEnd;
    }
    out.skeleton += xml.mid(copied);
    return out;
}

double Read(const std::string &text)
{
    double value = std::nan("");
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The shortest text of a double as a sheet stores it: std::to_chars without
// a precision, the exponent in capitals.
std::string Shortest(double value)
{
    char text[40];
    std::string out(text, std::to_chars(text, text + sizeof text, value).ptr);
    for (char &c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}

// Whether a number and a stored text are equal to 15 significant digits:
// within half a unit of the number's 15th digit (read wider than a double,
// since the library's 16 digits of the largest double exceed its range).
bool SameTo15Digits(double value, const std::string &text)
{
    long double stored = 0;
    std::from_chars(text.data(), text.data() + text.size(), stored);
    if (stored == value)
        return true;
    const long double unit = std::pow(10.0L, std::floor(std::log10(std::fabs((long double)value))) - 14);
    return std::fabs(stored - value) <= unit / 2;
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

TEST_P(XlsxSheetRows, SameSheetsAsTheLibrary)
{
    QTemporaryDir dir;
    TWorkbook book;
    GetParam().fill(book);
    const auto own = Saved(book, dir.filePath(QStringLiteral("own.xlsx")), TXlsxWriter::TRows::Own);
    const auto library = Saved(book, dir.filePath(QStringLiteral("library.xlsx")), TXlsxWriter::TRows::Library);
    ASSERT_TRUE(library.count("xl/worksheets/sheet1.xml"));
    ASSERT_EQ(own.size(), library.size());
#if QEL_LXW_INTERNALS_KNOWN
    // Built against the known version: a program that loads another writes
    // every row through the library, and that is a fault of the machine.
    ASSERT_TRUE(TXlsxSheetRows::LibraryFits()) << "the libxlsxwriter loaded is not the version this build knows";
#else
    // Built without the own rows: asking for them writes the library's.
    ASSERT_FALSE(TXlsxSheetRows::LibraryFits());
    for (const auto &[name, bytes] : library) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(own.count(name) && own.at(name) == bytes) << "differs from the library's own rows";
    }
    return;
#endif
    for (const auto &[name, bytes] : library) {
        SCOPED_TRACE(name);
        const QByteArray &ours = own.count(name) ? own.at(name) : QByteArray();
        if (name.rfind("xl/worksheets/", 0) != 0) {
            EXPECT_TRUE(ours == bytes) << "differs (" << ours.size() << " and " << bytes.size() << " bytes)";
            continue;
        }
        const TSheetNumbers a = TakeNumbers(ours);
        const TSheetNumbers b = TakeNumbers(bytes);
        EXPECT_TRUE(a.skeleton == b.skeleton) << "differs beside the numbers";
        ASSERT_EQ(a.numbers.size(), b.numbers.size());
        for (size_t i = 0; i < a.numbers.size(); ++i) {
            const double value = Read(a.numbers[i]);
            EXPECT_EQ(a.numbers[i], Shortest(value)) << "not the shortest text of its value";
            EXPECT_TRUE(SameTo15Digits(value, b.numbers[i]))
                << a.numbers[i] << " and the library's " << b.numbers[i];
        }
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

// Rows with formulas, errors, heights and merged areas among plain rows.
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

// A sheet larger than the rows' buffer (1 MiB, handed to the row file when
// full) and than the sheet size that gets a large buffer for its row file
// (4096 rows), with formulas, errors, heights, hidden rows and merged areas
// spread over it; a second one after it.
void Large(TWorkbook &book)
{
    TWorksheet *sheet = book.AddSheet(QStringLiteral("Large"));
    const int money = Style(book, [](TCellStyle &s) { s.numberFormat = QStringLiteral("#,##0.00"); });
    for (int row = 1; row <= 9000; ++row) {
        sheet->SetValue(row, 1, row);
        sheet->SetText(row, 2, QStringLiteral("Клиент %1 & сыновья <%2>").arg(row).arg(row % 97));
        sheet->SetValue(row, 3, row * 0.01 + 716.93);
        sheet->SetStyleIndex(row, 3, money);
        sheet->SetValue(row, 4, QDate(2026, 1, 1).addDays(row % 365));
        sheet->SetText(row, 5, QStringLiteral("карта %1").arg(7000000000000LL + row));
        if (row % 7 == 0)
            sheet->SetFormula(row, 6, QStringLiteral("=SUM(C1:C%1)").arg(row));
        if (row % 11 == 0)
            sheet->SetValue(row, 7, std::nan(""));
        if (row % 13 == 0)
            sheet->SetRowHeight(row, 25);
        if (row % 17 == 0)
            sheet->SetRowHidden(row, true);
        if (row % 19 == 0)
            sheet->Merge(TCellRange{row, 8, row + 1, 9});
    }
    TWorksheet *second = book.AddSheet(QStringLiteral("After"));
    for (int row = 1; row <= 5000; ++row)
        second->SetValue(row, 1, row / 3.0);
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
                                         TSheetCase{"Mixed", Mixed}, TSheetCase{"Large", Large},
                                         TSheetCase{"Empty", Empty}),
                         [](const testing::TestParamInfo<TSheetCase> &info) { return std::string(info.param.name); });

// A number cell's text reads back as the same double and is the shortest
// such text; a row's height is printed as printf's "%.16G" prints it, as the
// library's rows have it.
TEST(XlsxSheetRowsNumber, ShortestValuesAndLibraryHeights)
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
        TXlsxSheetRows::AppendLibraryNumber(text, value);
        ASSERT_EQ(text, expected);
        text.clear();
        TXlsxSheetRows::AppendNumber(text, value);
        ASSERT_EQ(text, Shortest(value));
        if (std::isfinite(value)) {
            ASSERT_EQ(Read(text), value) << text;
        }
    }
}

// The writer stores a number as it is: whole numbers of 13 to 15 digits stay
// exact, a clean decimal is its shortest text, and noise from arithmetic is
// kept as the value it is (it is removed where it arises); so is a formula's
// stored result. Rows the library writes hold the same values to 15 digits.
TEST(XlsxSheetRowsNumber, NumbersAreStoredAsTheyAre)
{
    struct TCase {
        double value;
        const char *text;
    };
    const TCase cases[] = {{716.93, "716.93"},
                           {1234567890127.0, "1234567890127"},
                           {123456789012345.0, "123456789012345"},
                           {9007199254740991.0, "9007199254740991"},
                           {12345678901.23, "12345678901.23"},
                           {523915.89, "523915.89"},
                           {0.1 + 0.2, "0.30000000000000004"},
                           {-0.05, "-0.05"},
                           {1e-7, "1E-07"}};
    for (const TXlsxWriter::TRows rows : {TXlsxWriter::TRows::Own, TXlsxWriter::TRows::Library}) {
        const bool own = rows == TXlsxWriter::TRows::Own && TXlsxSheetRows::LibraryFits();
        SCOPED_TRACE(own ? "own rows" : "the library's rows");
        QTemporaryDir dir;
        TWorkbook book;
        TWorksheet *sheet = book.AddSheet(QStringLiteral("Numbers"));
        int row = 1;
        for (const TCase &c : cases)
            sheet->SetValue(row++, 1, c.value);
        sheet->SetValue(row, 1, 716.93);
        sheet->SetFormula(row, 2, QStringLiteral("=A%1").arg(row));
        const auto parts = Saved(book, dir.filePath(QStringLiteral("numbers.xlsx")), rows);
        const TSheetNumbers stored = TakeNumbers(parts.at("xl/worksheets/sheet1.xml"));
        ASSERT_EQ(stored.numbers.size(), std::size(cases) + 2);
        for (size_t i = 0; i < std::size(cases); ++i) {
            if (own)
                EXPECT_EQ(stored.numbers[i], cases[i].text);
            else
                EXPECT_TRUE(SameTo15Digits(cases[i].value, stored.numbers[i])) << stored.numbers[i];
        }
        // The number beside a formula, and the formula's stored result.
        for (size_t i = std::size(cases); i < stored.numbers.size(); ++i) {
            if (own)
                EXPECT_EQ(stored.numbers[i], "716.93");
            else
                EXPECT_TRUE(SameTo15Digits(716.93, stored.numbers[i])) << stored.numbers[i];
        }
    }
}

} // namespace
