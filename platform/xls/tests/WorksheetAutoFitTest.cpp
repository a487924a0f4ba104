// Column widths fitted to the contents: each case fills a sheet with values of
// one sort (and a mixed one, packed rows, merged areas) and compares the widths
// AutoFitColumns sets with those of a cell-by-cell estimate: the longest
// display line of every cell outside a merged area, times its font's scale.

#include "xls/NumberFormat.h"
#include "xls/Workbook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

namespace {

constexpr int kRows = 300;
constexpr int kCols = 8;

// The width every cell of the column asks for, cell by cell.
double ExpectedWidth(const TWorksheet &sheet, int col)
{
    double width = 0;
    for (int r = 1; r <= sheet.RowCount(); ++r) {
        TCellRange area;
        if (sheet.MergeArea(r, col, &area))
            continue;
        const QVariant value = sheet.Value(r, col);
        QString text;
        switch (sheet.Kind(r, col)) {
        case TCellKind::Text: text = value.toString(); break;
        case TCellKind::Number: text = DisplayTextEstimate(value.toDouble(), sheet.NumberFormat(r, col)); break;
        case TCellKind::Date:
            text = DisplayTextEstimate(DateTimeToSerial(value.toDateTime()), sheet.NumberFormat(r, col));
            break;
        case TCellKind::Boolean: text = value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); break;
        case TCellKind::Error: text = ErrorText(value.value<TXlsError>()); break;
        default: continue;
        }
        qsizetype longest = 0;
        for (const QString &line : text.split(u'\n'))
            longest = std::max(longest, line.size());
        const TCellStyle &style = sheet.Style(r, col);
        width = std::max(width, double(longest) * (style.fontSize / 11.0 * (style.bold ? 1.1 : 1.0)));
    }
    return width;
}

// Values at the edges of a fixed number of decimals (rounding up a digit,
// signed zeros, tiny negatives) and across magnitudes up to 10^`digits`; the
// widest of a column may be a positive or a negative one.
double EdgeNumber(std::mt19937 &random, int digits = 20)
{
    static const double kEdges[] = {0.0, -0.0, 0.004, -0.004, 0.005, -0.005, 0.0049999, 9.995, 9.994999, 99.995,
                                    -99.995, -9.9951, 999.9999, 999999.995, 1e14, -1e14, 123456789012.345,
                                    1e15 + 0.5, 2.5e17, -7.25e19, 1e-7, -3e-9, 0.1, 1.0 / 3, 12.5, 0.995, -0.995};
    const unsigned pick = random() % 200;
    if (pick < std::size(kEdges) && std::fabs(kEdges[pick]) < std::pow(10.0, digits))
        return kEdges[pick];
    const double magnitude = std::pow(10.0, double(int(random() % unsigned(digits + 4)) - 3));
    const double value = double(random() % 100000) / 100000.0 * magnitude;
    return pick % 3 == 0 ? -value : value;
}

const double kWhole[] = {9999999999.0, 1e10, -9999999999.0, -1e10, 1234567890.0, 99999.0, -0.0, 1e11 + 1};

const QString kFormats[kCols] = {QStringLiteral("#,##0.00"), QStringLiteral("0.000"), QStringLiteral("0%"),
                                 QStringLiteral("0.0%"), QString(), QStringLiteral("0"),
                                 QStringLiteral("dd.mm.yyyy hh:mm:ss"), QStringLiteral("General")};

void Numbers(TWorksheet &sheet, std::mt19937 &random)
{
    for (int c = 1; c <= kCols; ++c) {
        const int digits = 1 + int(random() % 20);
        const bool negative = random() % 2 == 0;
        for (int r = 1; r <= kRows; ++r) {
            double value = EdgeNumber(random, digits);
            // Whole numbers, below and above General's ten digits.
            if (random() % 2 == 0)
                value = random() % 8 == 0 ? kWhole[random() % std::size(kWhole)] : std::trunc(value);
            sheet.SetValue(r, c, negative && value > 0 ? -value : value);
        }
        if (!kFormats[c - 1].isEmpty())
            sheet.SetNumberFormat(TRangeList{TCellRange(1, c, kRows, c)}, kFormats[c - 1]);
    }
}

void Texts(TWorksheet &sheet, std::mt19937 &random)
{
    static const QString kTexts[] = {QStringLiteral("АЗС №5"), QStringLiteral("Дизельное топливо"), QString(),
                                     QStringLiteral("one\ntwo\nthree lines"), QStringLiteral("a\n"),
                                     QStringLiteral("\nlonger second line"), QStringLiteral("7.00%"),
                                     QStringLiteral("x")};
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kCols; ++c)
            sheet.SetText(r, c, random() % 4 == 0 ? QStringLiteral("client %1").arg(random() % 997)
                                                 : kTexts[random() % std::size(kTexts)]);
}

// Every kind in every column, in several fonts and formats.
void Mixed(TWorksheet &sheet, std::mt19937 &random)
{
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= kCols; ++c) {
            switch (random() % 7) {
            case 0: sheet.SetValue(r, c, QStringLiteral("text %1").arg(random() % 1000)); break;
            case 1: sheet.SetValue(r, c, QDateTime(QDate(2026, 11, 1 + int(random() % 28)), QTime(12, 30))); break;
            case 2: sheet.SetValue(r, c, random() % 2 == 0); break;
            case 3: sheet.SetValue(r, c, QVariant::fromValue(TXlsError::Div0)); break;
            case 4: sheet.SetFormula(r, c, QStringLiteral("=A1*2")); break;
            default: sheet.SetValue(r, c, EdgeNumber(random)); break;
            }
            if (random() % 5 == 0)
                sheet.SetNumberFormat(TRangeList{TCellRange(r, c, r, c)}, kFormats[random() % kCols]);
            if (random() % 6 == 0) {
                const double size = 6 + double(random() % 10);
                const bool bold = random() % 2 == 0;
                sheet.ChangeStyle(TRangeList{TCellRange(r, c, r, c)}, [size, bold](TCellStyle &style) {
                    style.fontSize = size;
                    style.bold = bold;
                });
            }
        }
    }
}

void Packed(TWorksheet &sheet, std::mt19937 &random)
{
    Mixed(sheet, random);
    for (int r = 1; r <= kRows; ++r)
        sheet.CompactRow(r);
}

// Merged areas over long values: they widen nothing.
void MergedAreas(TWorksheet &sheet, std::mt19937 &random)
{
    Numbers(sheet, random);
    for (int r = 1; r <= kRows; r += 7) {
        sheet.SetValue(r, 2, QStringLiteral("a merged text much wider than any number in the column"));
        sheet.Merge(TCellRange(r, 2, r + 1, 3));
    }
}

struct TFitCase {
    const char *name;
    std::function<void(TWorksheet &, std::mt19937 &)> fill;
};

void PrintTo(const TFitCase &fit, std::ostream *out)
{
    *out << fit.name;
}

class WorksheetAutoFitTest : public ::testing::TestWithParam<TFitCase> {};

TEST_P(WorksheetAutoFitTest, WidthsAreThoseOfTheWidestCell)
{
    for (const unsigned seed : {1u, 2u, 3u}) {
        TWorkbook book;
        TWorksheet *sheet = book.AddSheet(QStringLiteral("Report"));
        std::mt19937 random(seed);
        GetParam().fill(*sheet, random);
        std::vector<double> expected;
        for (int c = 1; c <= kCols + 1; ++c) {
            const double width = ExpectedWidth(*sheet, c);
            sheet->SetColumnWidth(c, 3);
            expected.push_back(width > 0 ? std::min(255.0, std::ceil((width + 1.0) * 100) / 100) : 3);
        }
        sheet->AutoFitColumns(2, kCols + 1);
        // A width reads back snapped to whole pixels: the expected one goes
        // through a spare column to read the same way.
        const auto snapped = [sheet](double width) {
            sheet->SetColumnWidth(kCols + 2, width);
            return sheet->ColumnWidth(kCols + 2);
        };
        EXPECT_EQ(sheet->ColumnWidth(1), snapped(3)) << "seed " << seed;
        for (int c = 2; c <= kCols + 1; ++c)
            EXPECT_EQ(sheet->ColumnWidth(c), snapped(expected[size_t(c - 1)])) << "seed " << seed << ", column " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Sheets, WorksheetAutoFitTest,
                         ::testing::Values(TFitCase{"Numbers", Numbers}, TFitCase{"Texts", Texts},
                                           TFitCase{"Mixed", Mixed}, TFitCase{"PackedRows", Packed},
                                           TFitCase{"MergedAreas", MergedAreas}),
                         [](const ::testing::TestParamInfo<TFitCase> &info) { return std::string(info.param.name); });

} // namespace
