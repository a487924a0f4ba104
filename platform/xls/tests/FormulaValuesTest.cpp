// Values of formulas for the results a saved file stores beside them.

#include "xls/FormulaValues.h"
#include "xls/Workbook.h"
#include "xls/Worksheet.h"

#include <QDate>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

TEST(FormulaValuesTest, SumsAndArithmeticOverReferences)
{
    TWorkbook book;
    TWorksheet &s = *book.AddSheet(QStringLiteral("S"));
    s.SetValue(1, 1, 2.0);
    s.SetValue(2, 1, 3.5);
    s.SetValue(3, 1, QStringLiteral("text"));
    s.SetValue(4, 1, true);
    s.SetValue(5, 1, QDate(1900, 1, 10));                 // serial 10
    s.SetFormula(6, 1, QStringLiteral("=SUM(A1:A5)"));       // text and Boolean skipped: 15.5
    s.SetFormula(7, 1, QStringLiteral("=A6*2-$A$1/4"));     // 30.5
    s.SetFormula(1, 2, QStringLiteral("=SUM(A7,A1:A2,-1)")); // a formula below, read first: 35
    s.SetFormula(2, 2, QStringLiteral("=B9+A4"));           // empty 0, TRUE 1
    s.SetFormula(3, 2, QStringLiteral("=1/0"));
    s.SetFormula(4, 2, QStringLiteral("=A3+1"));            // text in arithmetic: #VALUE!
    s.SetFormula(5, 2, QStringLiteral("=ROUND(A1,0)"));     // another function
    s.SetFormula(6, 2, QStringLiteral("=Other!A1"));
    s.SetFormula(7, 2, QStringLiteral("=B8"));
    s.SetFormula(8, 2, QStringLiteral("=B7+1"));            // circular
    s.SetFormula(9, 3, QStringLiteral("=B5+1"));            // built on a formula not told
    s.SetValue(1, 4, QVariant::fromValue(TXlsError::NA));
    s.SetFormula(2, 4, QStringLiteral("=SUM(D1:D1)"));

    const struct {
        int row, col;
        std::optional<double> value;
    } cases[] = {
        {6, 1, 15.5}, {7, 1, 30.5}, {1, 2, 35.0}, {2, 2, 1.0},
        {3, 2, std::nullopt}, {4, 2, std::nullopt}, {5, 2, std::nullopt}, {6, 2, std::nullopt},
        {7, 2, std::nullopt}, {8, 2, std::nullopt}, {9, 3, std::nullopt}, {2, 4, std::nullopt},
        {1, 1, std::nullopt},   // no formula
    };
    TFormulaValues values(s);
    for (const auto &c : cases) {
        SCOPED_TRACE(CellName(c.row, c.col).toStdString());
        EXPECT_EQ(values.ValueAt(c.row, c.col), c.value);
    }

    const struct {
        const char *formula;
        std::optional<double> value;
    } texts[] = {
        {"=(1+2)*-3", -9.0}, {"=1.5E2+ 0.5", 150.5}, {"=sum(A1:A2) / 2", 2.75}, {"=SUM(A2:A1)", 5.5},
        {"=A1A", std::nullopt}, {"=A1&A2", std::nullopt}, {"=A1>1", std::nullopt}, {"=SUM(A1:A2", std::nullopt},
        {"=MySum(A1)", std::nullopt}, {"=A1%", std::nullopt},
    };
    for (const auto &t : texts)
        EXPECT_EQ(values.Evaluate(QString::fromLatin1(t.formula)), t.value) << t.formula;
}

// Sums and differences store the decimals their terms add up to, as a
// spreadsheet shows them, not the binary noise of adding doubles.
TEST(FormulaValuesTest, SumsOfDecimalsCarryNoBinaryNoise)
{
    TWorkbook book;
    TWorksheet &s = *book.AddSheet(QStringLiteral("S"));
    s.SetValue(1, 1, 0.1);
    s.SetValue(2, 1, 0.2);
    s.SetValue(3, 1, 223259.62);
    s.SetValue(4, 1, 0.01);
    s.SetFormula(1, 2, QStringLiteral("=SUM(A1:A2)"));
    s.SetFormula(2, 2, QStringLiteral("=A1+A2"));
    s.SetFormula(3, 2, QStringLiteral("=SUM(A3,A4)"));
    s.SetFormula(4, 2, QStringLiteral("=A3+A4-A1"));
    TFormulaValues values(s);
    EXPECT_EQ(values.ValueAt(1, 2), 0.3);
    EXPECT_EQ(values.ValueAt(2, 2), 0.3);
    EXPECT_EQ(values.ValueAt(3, 2), 223259.63);
    EXPECT_EQ(values.ValueAt(4, 2), 223259.53);
}
