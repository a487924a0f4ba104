#include "uAutoInterface.h"

#include "CoreATestSupport.h"
#include "rtl/Variant.h"
#include "xls/Workbook.h"
#include "xls/Worksheet.h"

#include <gtest/gtest.h>

namespace {

class AutoInterfaceTest : public ::testing::Test {
protected:
    AutoInterfaceTest() : sheet(book.AddSheet(QStringLiteral("Sheet1"))) {}
    TWorkbook book;
    TWorksheet *sheet;
};

TEST_F(AutoInterfaceTest, PutValues)
{
    sheet->SetValue(1, 1, QStringLiteral("keep"));
    PutVariantToRange(TExcelRange(sheet, QStringLiteral("A1")), Unassigned());
    EXPECT_EQ(sheet->Value(1, 1), QVariant(QStringLiteral("keep")));
    PutVariantToRange(TExcelRange(sheet, QStringLiteral("A1")), Null());
    EXPECT_EQ(sheet->Kind(1, 1), TCellKind::Empty);

    PutVariantToRange(TExcelRange(sheet, QStringLiteral("B2")), VarArrayOf({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(sheet->Value(2, 2), QVariant(QStringLiteral("a\nb")));

    PutVariantToRange(TExcelRange(sheet, QStringLiteral("C1:D2")), VarCurrency(TCurrency::FromDouble(12.5)));
    for (int r = 1; r <= 2; ++r)
        for (int c = 3; c <= 4; ++c)
            EXPECT_EQ(sheet->Value(r, c).toDouble(), 12.5);
    PutVariantToRange(TExcelRange(sheet, QStringLiteral("E1")), 42);
    EXPECT_EQ(sheet->Kind(1, 5), TCellKind::Number);
}

TEST_F(AutoInterfaceTest, ArrayEdgeCases)
{
    // One element: its text alone; an empty text element leaves a lone line feed.
    PutVariantToRange(TExcelRange(sheet, QStringLiteral("A1")), VarArrayOf({QStringLiteral("x")}));
    EXPECT_EQ(sheet->Value(1, 1), QVariant(QStringLiteral("x")));
    PutVariantToRange(TExcelRange(sheet, QStringLiteral("A2")), VarArrayOf({QString()}));
    EXPECT_EQ(sheet->Value(2, 1), QVariant(QStringLiteral("\n")));
    PutVariantToRange(TExcelRange(sheet, QStringLiteral("A3")), VarArrayOf({1, Null(), QStringLiteral("z")}));
    EXPECT_EQ(sheet->Value(3, 1), QVariant(QStringLiteral("1\n\nz")));
}

TEST_F(AutoInterfaceTest, RowsAndColumns)
{
    for (int r = 1; r <= 5; ++r)
        sheet->SetValue(r, 1, r);
    DeleteRows(TExcelRange(sheet, QStringLiteral("B2:C3")));
    EXPECT_EQ(sheet->Value(2, 1).toInt(), 4);
    EXPECT_EQ(sheet->Value(3, 1).toInt(), 5);

    sheet->SetValue(1, 2, QString(60, QLatin1Char('w')));
    const double before = sheet->ColumnWidth(2);
    AutoFitColumns(TExcelRange(sheet, QStringLiteral("B7")));
    EXPECT_GT(sheet->ColumnWidth(2), before);
    sheet->SetValue(1, 3, QStringLiteral("one\ntwo\nthree"));
    AutoFitRows(TExcelRange(sheet, QStringLiteral("C1")));
    EXPECT_GT(sheet->RowHeight(1), sheet->DefaultRowHeight());
    EXPECT_THROW(AutoFitRows(TExcelRange()), EAssertionFailed);
}

class FakeApplication : public IExcelApplication {
public:
    bool CutCopyMode() const override { return mode; }
    bool SetCutCopyMode(bool value) override
    {
        ++puts;
        if (refuse)
            return false;
        mode = value;
        return true;
    }
    bool mode = false;
    bool refuse = false;
    int puts = 0;
};

TEST(SwitchOffExcelOptionTest, OnlyWhenSetAndFailuresRaise)
{
    FakeApplication app;
    SwitchOffExcelOption(&app);
    EXPECT_EQ(app.puts, 0);
    app.mode = true;
    SwitchOffExcelOption(&app);
    EXPECT_FALSE(app.mode);
    EXPECT_EQ(app.puts, 1);
    app.mode = true;
    app.refuse = true;
    EXPECT_THROW(SwitchOffExcelOption(&app), EOleError);
    SwitchOffExcelOption(nullptr);
}

} // namespace
