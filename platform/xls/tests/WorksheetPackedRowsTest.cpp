// Packed rows (CompactRow) read, change and save exactly as open rows do: each
// case runs one change on a sheet whose rows were packed and on the same sheet
// left open, and compares every cell, height and merged area afterwards.

#include "xls/Workbook.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr int kRows = 40;
constexpr int kCols = 9;

// Rows of a small report: alike line rows (numbers, texts, a date, a blank
// styled cell, a Boolean, an error), a footer look every fifth row, a formula
// row, heights, a hidden row and merged areas.
void Fill(TWorksheet &sheet, bool compact)
{
    sheet.SetNumberFormat(QStringLiteral("C1:C%1").arg(kRows), QStringLiteral("0.00"));
    sheet.SetWrapText(QStringLiteral("D1:D%1").arg(kRows), true);
    for (int r = 1; r <= kRows; ++r) {
        if (r % 5 == 0) {
            sheet.SetValue(r, 1, QStringLiteral("Total"));
            sheet.SetValue(r, 3, r * 10.25);
            sheet.Merge(TCellRange(r, 1, r, 2));
            sheet.SetRowHeight(r, 18);
            continue;
        }
        sheet.SetValue(r, 1, QStringLiteral("line %1").arg(r % 3));
        sheet.SetValue(r, 2, r);
        sheet.SetValue(r, 3, r * 1.5 - 0.1);
        sheet.SetValue(r, 5, QDate(2026, 11, 1 + r % 28));
        sheet.SetValue(r, 6, r % 2 == 0);
        sheet.SetValue(r, 7, QVariant::fromValue(TXlsError::NA));
        sheet.Merge(TCellRange(r, 8, r, 9));
    }
    sheet.SetFormula(7, 4, QStringLiteral("=B7*2"));
    sheet.SetRowHidden(12, true);
    for (int r = 1; compact && r <= kRows; ++r)
        sheet.CompactRow(r);
}

struct TCellShot {
    TCellKind kind;
    QString text;
    int style;
    bool operator==(const TCellShot &) const = default;
};

struct TSheetShot {
    std::vector<TCellShot> cells;
    std::vector<double> heights;
    std::vector<QString> merges;
    int columns = 0;
    int rows = 0;
    bool operator==(const TSheetShot &) const = default;
};

TSheetShot Shot(const TWorksheet &sheet)
{
    TSheetShot shot;
    shot.rows = sheet.RowCount();
    shot.columns = sheet.ColumnCount();
    for (int r = 1; r <= kRows + 8; ++r) {
        shot.heights.push_back(sheet.RowHeight(r));
        for (int c = 1; c <= kCols + 3; ++c)
            shot.cells.push_back({sheet.Kind(r, c), sheet.Formula(r, c), sheet.StyleIndex(r, c)});
    }
    for (const TCellRange &merge : sheet.MergedRanges())
        shot.merges.push_back(RangeName(merge));
    std::sort(shot.merges.begin(), shot.merges.end());
    return shot;
}

struct TChange {
    const char *name;
    std::function<void(TWorksheet &)> apply;
};

const TChange kChanges[] = {
    {"Nothing", [](TWorksheet &) {}},
    {"SetValueIntoPackedRow", [](TWorksheet &s) { s.SetValue(3, 2, QStringLiteral("new")); s.SetValue(4, 12, 1.0); }},
    {"NumberFormatOverPackedRows", [](TWorksheet &s) { s.SetNumberFormat(QStringLiteral("B2:C9"), QStringLiteral("0.0")); }},
    {"BordersOfWholeRows", [](TWorksheet &s) { s.SetBorder(QStringLiteral("3:6"), xlEdgeBottom, xlContinuous, xlThin); }},
    {"ClearColumnNothingToClear", [](TWorksheet &s) { s.ClearColumn(11); }},
    {"ClearColumnOfValues", [](TWorksheet &s) { s.ClearColumn(3); }},
    {"ClearFormats", [](TWorksheet &s) { s.ClearFormats(ParseRangeList(QStringLiteral("C4:D8"))); }},
    {"ClearContents", [](TWorksheet &s) { s.ClearContents(ParseRangeList(QStringLiteral("A2:B3;F6"))); }},
    {"MergeOverValues", [](TWorksheet &s) { s.Merge(QStringLiteral("A2:C3")); }},
    {"WholeColumnFormatThenClear", [](TWorksheet &s) { s.SetNumberFormat(QStringLiteral("B:B"), QStringLiteral("0")); s.ClearColumn(2); }},
    {"InsertRowsBelowPackedRow", [](TWorksheet &s) { s.InsertRows(4, 2); }},
    {"InsertCopiedRows", [](TWorksheet &s) { s.InsertCopiedRows(2, 5, 9); }},
    {"DeleteRows", [](TWorksheet &s) { s.DeleteRows(3, 4); }},
    {"DeleteCellsShiftUp", [](TWorksheet &s) { s.DeleteCells(QStringLiteral("B3:C4"), xlShiftUp); }},
    {"DeleteCellsShiftLeft", [](TWorksheet &s) { s.DeleteCells(QStringLiteral("B3:C4"), xlShiftToLeft); }},
    {"InsertColumns", [](TWorksheet &s) { s.InsertColumns(2, 2); }},
    {"DeleteColumns", [](TWorksheet &s) { s.DeleteColumns(1, 2); }},
    {"InsertColumnsAtTheFirst", [](TWorksheet &s) { s.InsertColumns(1, 1); }},
    {"InsertColumnsAfterTheLast", [](TWorksheet &s) { s.InsertColumns(9, 2); s.InsertColumns(12, 1); }},
    {"DeleteColumnsPastTheEnd", [](TWorksheet &s) { s.DeleteColumns(8, 10); s.DeleteColumns(30, 1); }},
    {"CopyRowsWithinTheSheet", [](TWorksheet &s) { s.CopyRowsFrom(s, 2, 6, 4); }},
    {"AutoFit", [](TWorksheet &s) { s.AutoFitRows(1, kRows); s.AutoFitColumns(1, kCols); }},
    {"CompactAgainAfterAChange", [](TWorksheet &s) { s.SetValue(2, 3, 7.0); s.CompactRow(2); s.CompactRow(3); }},
    // A row left with nothing gives its cells back; rows opened later take
    // that place and keep their own cells.
    {"EmptiedRowCompactedThenRowsOpened", [](TWorksheet &s) {
        s.Clear(ParseRangeList(QStringLiteral("A3:L3")));
        s.CompactRow(3);
        s.SetValue(4, 2, QStringLiteral("four"));
        s.SetValue(3, 4, 2.5);
        s.SetValue(kRows + 2, 1, QStringLiteral("below"));
        s.CompactRow(4);
    }},
};

class PackedRowsTest : public ::testing::TestWithParam<TChange> {
protected:
    TWorkbook book;
    TWorksheet *packed = book.AddSheet(QStringLiteral("Packed"));
    TWorksheet *open = book.AddSheet(QStringLiteral("Open"));

    void SetUp() override
    {
        Fill(*packed, true);
        Fill(*open, false);
    }
};

} // namespace

TEST_P(PackedRowsTest, ReadsAndChangesAsOpenRows)
{
    ASSERT_TRUE(packed->RowPacked(2));
    ASSERT_FALSE(open->RowPacked(2));
    GetParam().apply(*packed);
    GetParam().apply(*open);
    EXPECT_EQ(Shot(*packed), Shot(*open));
}

TEST_P(PackedRowsTest, SavesAsOpenRows)
{
    GetParam().apply(*packed);
    GetParam().apply(*open);
    const QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("book.xlsx"));
    book.SaveToFile(file);
    const std::unique_ptr<TWorkbook> read = TWorkbook::Load(file);
    EXPECT_EQ(Shot(*read->SheetByName(QStringLiteral("Packed"))).cells,
              Shot(*read->SheetByName(QStringLiteral("Open"))).cells);
    EXPECT_EQ(Shot(*read->SheetByName(QStringLiteral("Packed"))).merges,
              Shot(*read->SheetByName(QStringLiteral("Open"))).merges);
}

INSTANTIATE_TEST_SUITE_P(Changes, PackedRowsTest, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<TChange> &info) { return std::string(info.param.name); });

// Rows that look alike share one look: only formula rows and rows of a look
// of their own stay as they were; every row reads back its own values.
TEST(PackedRows, AlikeRowsAreAllPackedAndKeepTheirValues)
{
    TWorkbook book;
    TWorksheet *sheet = book.AddSheet(QStringLiteral("Lines"));
    for (int r = 1; r <= 5000; ++r) {
        sheet->SetValue(r, 1, QStringLiteral("card %1").arg(r));
        sheet->SetValue(r, 2, r + 0.25);
        sheet->SetValue(r, 3, QDateTime(QDate(2026, 11, 1), QTime(r % 24, r % 60)));
        sheet->SetNumberFormat(QStringLiteral("D%1").arg(r), QStringLiteral("0.00"));
        sheet->CompactRow(r);
    }
    sheet->SetFormula(5001, 2, QStringLiteral("=SUM(B1:B5000)"));
    sheet->CompactRow(5001);
    for (int r = 1; r <= 5000; ++r)
        ASSERT_TRUE(sheet->RowPacked(r)) << r;
    EXPECT_FALSE(sheet->RowPacked(5001));
    EXPECT_EQ(sheet->Value(4321, 1).toString(), QStringLiteral("card 4321"));
    EXPECT_EQ(sheet->Value(4321, 2).toDouble(), 4321.25);
    EXPECT_EQ(sheet->Value(4321, 3).toDateTime(), QDateTime(QDate(2026, 11, 1), QTime(4321 % 24, 4321 % 60)));
    EXPECT_EQ(sheet->NumberFormat(4321, 4), QStringLiteral("0.00"));
    EXPECT_EQ(sheet->ColumnCount(), 4);
    sheet->SetValue(4321, 2, 1.0);   // a change opens the row
    EXPECT_FALSE(sheet->RowPacked(4321));
    EXPECT_EQ(sheet->Value(4321, 1).toString(), QStringLiteral("card 4321"));
    EXPECT_EQ(sheet->Value(4321, 2).toDouble(), 1.0);
}

// Whole numbers and hundredths are packed in one word; every number reads
// back bit for bit.
TEST(PackedRows, NumbersReadBackBitForBit)
{
    const double numbers[] = {0.0, -0.0, 1.0, -7.0, 2147483647.0, 2147483648.0, -2147483648.0, -2147483649.0,
                              0.1, 1e300, -1e-300, 4503599627370497.0, 55.3, 1234.56, -0.01, 21474836.46,
                              21474836.47, 1234.5600000000002, 0.125, 0.1 + 0.2, -1234.05, 0.005};
    TWorkbook book;
    TWorksheet *sheet = book.AddSheet(QStringLiteral("Numbers"));
    int col = 1;
    for (const double number : numbers)
        sheet->SetValue(1, col++, number);
    sheet->CompactRow(1);
    ASSERT_TRUE(sheet->RowPacked(1));
    col = 1;
    for (const double number : numbers) {
        const double read = sheet->Value(1, col++).toDouble();
        EXPECT_EQ(read, number) << number;
        EXPECT_EQ(std::signbit(read), std::signbit(number)) << number;
    }
}

// Clearing a column or formatting a range after the build keeps the rows
// packed: only their looks change, their values stay where they are.
TEST(PackedRows, ClearingAndFormattingKeepRowsPacked)
{
    TWorkbook book;
    TWorksheet *sheet = book.AddSheet(QStringLiteral("Lines"));
    for (int r = 1; r <= 100; ++r) {
        sheet->SetValue(r, 1, QStringLiteral("card %1").arg(r));
        sheet->SetValue(r, 2, r + 0.5);
        sheet->SetValue(r, 3, 1);   // a flag, cleared afterwards
        sheet->SetValue(r, 4, r * 2.25);
        sheet->CompactRow(r);
    }
    sheet->ClearColumn(3);
    sheet->SetNumberFormat(QStringLiteral("B1:B100;D1:D100"), QStringLiteral("0.0"));
    sheet->SetBorder(QStringLiteral("A1:D100"), xlEdgeBottom, xlContinuous, xlThin);
    sheet->Merge(QStringLiteral("A50:B50"));
    sheet->InsertColumns(3, 2);   // D moves to F ...
    sheet->DeleteColumns(3, 2);   // ... and back
    for (int r = 1; r <= 100; ++r) {
        ASSERT_TRUE(sheet->RowPacked(r)) << r;
        EXPECT_EQ(sheet->Value(r, 1).toString(), QStringLiteral("card %1").arg(r));
        EXPECT_EQ(sheet->Kind(r, 2), r == 50 ? TCellKind::Empty : TCellKind::Number) << r;
        EXPECT_EQ(sheet->Kind(r, 3), TCellKind::Empty);
        if (r < 100) {   // the bottom edge frames the last row only
            EXPECT_EQ(sheet->StyleIndex(r, 3), 0);
        }
        EXPECT_EQ(sheet->Value(r, 4).toDouble(), r * 2.25);
        EXPECT_EQ(sheet->NumberFormat(r, 4), QStringLiteral("0.0"));
    }
    EXPECT_EQ(sheet->Border(100, 2, xlEdgeBottom).lineStyle, xlContinuous);
    EXPECT_EQ(sheet->Value(7, 2).toDouble(), 7.5);
}
