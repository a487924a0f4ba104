/*
 * Unit tests for the worksheet API, for the conversion between dates and 1900 serial numbers, and
 * for TStringPool. Each WorksheetTest case gets a fresh workbook holding one sheet named "Report",
 * writes cells through row and column numbers or A1-style texts, runs one operation (insert,
 * delete, merge, compact, autofit, border, copy) and checks the result through the sheet's
 * readers: Kind, Value, Formula, NumberFormat, StyleIndex, MergedRanges, and the widths and
 * heights. Rows and columns count from 1, so SetValue on row 0 throws. The two standalone tests
 * round-trip dates through a saved file and contrast the pool's Add with its Append.
 */
#include "xls/Workbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Members are built in declaration order, so book must stay above sheet: sheet's initializer calls
// AddSheet on book, and swapping the two would call it on a workbook not yet constructed.
class WorksheetTest : public ::testing::Test {
protected:
    TWorkbook book;
    TWorksheet *sheet = book.AddSheet(QStringLiteral("Report"));

    // Shorthand for the cell's formula text, used to check how references shift after rows or
    // columns move.
    QString F(int row, int col) const { return sheet->Formula(row, col); }
};

} // namespace

TEST_F(WorksheetTest, ValuesOfEveryKind)
{
    sheet->SetValue(1, 1, 12.5);
    sheet->SetValue(1, 2, QStringLiteral("text"));
    sheet->SetValue(1, 3, true);
    sheet->SetValue(1, 4, QDate(2024, 1, 31));
    sheet->SetValue(1, 5, QDateTime(QDate(2024, 1, 31), QTime(12, 30)));
    sheet->SetValue(1, 6, QVariant::fromValue(TXlsError::NA));
    sheet->SetFormula(1, 7, QStringLiteral("=SUM(A1:A3)"));
    // The test expects NaN to be stored as the error #NUM!, which Formula reads back as text.
    sheet->SetValue(1, 8, std::numeric_limits<double>::quiet_NaN());
    // 40000 characters go in, and the test expects exactly XlsMaxTextLength to come back.
    sheet->SetValue(1, 9, QString(40000, u'x'));

    EXPECT_EQ(sheet->Value(1, 1).toDouble(), 12.5);
    EXPECT_EQ(sheet->Value(1, 2).toString(), QStringLiteral("text"));
    EXPECT_EQ(sheet->Kind(1, 3), TCellKind::Boolean);
    EXPECT_EQ(sheet->Value(1, 4).toDate(), QDate(2024, 1, 31));
    EXPECT_EQ(sheet->NumberFormat(1, 4), QStringLiteral("dd.mm.yyyy"));
    EXPECT_EQ(sheet->Value(1, 5).toDateTime(), QDateTime(QDate(2024, 1, 31), QTime(12, 30)));
    EXPECT_EQ(sheet->NumberFormat(1, 5), QStringLiteral("dd.mm.yyyy h:mm"));
    EXPECT_EQ(sheet->Formula(1, 6), QStringLiteral("#N/A"));
    EXPECT_EQ(sheet->Kind(1, 7), TCellKind::Formula);
    EXPECT_EQ(sheet->Formula(1, 7), QStringLiteral("=SUM(A1:A3)"));
    // A formula cell holds no computed value, so Value returns an invalid QVariant.
    EXPECT_FALSE(sheet->Value(1, 7).isValid());
    EXPECT_EQ(sheet->Formula(1, 8), QStringLiteral("#NUM!"));
    EXPECT_EQ(sheet->Value(1, 9).toString().size(), XlsMaxTextLength);
    // Only the SetFormula cell counts; the #N/A and #NUM! error cells do not.
    EXPECT_EQ(sheet->FormulaCount(), 1);
    sheet->SetText(1, 10, QStringLiteral("=not a formula"));
    EXPECT_EQ(sheet->Kind(1, 10), TCellKind::Text);

    // Null and the empty text clear the value and keep the format.
    sheet->SetNumberFormat(QStringLiteral("A1"), QStringLiteral("0.00"));
    // Both the null QVariant and the null QString clear the cell. A1's "0.00" format is checked to
    // survive the clearing.
    sheet->SetValue(1, 1, QVariant());
    sheet->SetValue(1, 2, QString());
    EXPECT_EQ(sheet->Kind(1, 1), TCellKind::Empty);
    EXPECT_EQ(sheet->Kind(1, 2), TCellKind::Empty);
    EXPECT_EQ(sheet->NumberFormat(1, 1), QStringLiteral("0.00"));
}

// A value is written as what it is: a text read from data stays a text, even
// one that reads as a formula; only SetFormula makes a formula.
TEST_F(WorksheetTest, TextValueBeginningWithEqualsStaysText)
{
    // Edge cases: "=" on its own, a doubled "==", and " =1", whose leading space makes it not
    // begin with "=". Each one must stay text under both SetValue overloads.
    const char *const texts[] = {"=2+3", "=HYPERLINK(\"http://example.com\";\"click\")", "=", "==A1", " =1"};
    int row = 1;
    for (const char *text : texts) {
        const QString value = QString::fromUtf8(text);
        sheet->SetValue(row, 1, value);
        // The A1-name overload is checked next to the row and column one, so both paths keep the
        // text.
        sheet->SetValue(QStringLiteral("B%1").arg(row), value);
        for (int col = 1; col <= 2; ++col) {
            EXPECT_EQ(sheet->Kind(row, col), TCellKind::Text) << text;
            EXPECT_EQ(sheet->Value(row, col).toString(), value) << text;
        }
        ++row;
    }
    EXPECT_EQ(sheet->FormulaCount(), 0);
    sheet->SetFormula(row, 1, QStringLiteral("=2+3"));
    EXPECT_EQ(sheet->Kind(row, 1), TCellKind::Formula);
    EXPECT_EQ(sheet->FormulaCount(), 1);
}

// A spreadsheet keeps 15 significant digits: a 64-bit integer of up to 15
// digits is a number, a longer one (a card number of 16 to 19 digits) a text
// that keeps every digit.
TEST_F(WorksheetTest, WholeNumbersBeyondFifteenDigitsAreTexts)
{
    // The boundary is 15 digits: 999999999999999 has 15 and stays a Number; 1000000000000000 has
    // 16 and becomes text. 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, and
    // the quint64 case lies above the largest qint64; both must keep every digit as text.
    const struct {
        QVariant value;
        TCellKind kind;
        QVariant stored;
    } cases[] = {
        {qint64(70000001), TCellKind::Number, 70000001.0},
        {qint64(999999999999999LL), TCellKind::Number, 999999999999999.0},
        {qint64(-999999999999999LL), TCellKind::Number, -999999999999999.0},
        {qint64(1000000000000000LL), TCellKind::Text, QStringLiteral("1000000000000000")},
        {qint64(7826010000000001LL), TCellKind::Text, QStringLiteral("7826010000000001")},
        {qint64(9007199254740993LL), TCellKind::Text, QStringLiteral("9007199254740993")},
        {qint64(7826010000000000001LL), TCellKind::Text, QStringLiteral("7826010000000000001")},
        {quint64(9223372036854775808ULL), TCellKind::Text, QStringLiteral("9223372036854775808")},
        {int(2147483647), TCellKind::Number, 2147483647.0},
    };
    int row = 1;
    for (const auto &c : cases) {
        sheet->SetValue(row, 1, c.value);
        EXPECT_EQ(sheet->Kind(row, 1), c.kind) << c.value.toString().toStdString();
        // QVariants are compared whole, so the stored type matters too: a double for numbers, a
        // QString for texts.
        EXPECT_EQ(sheet->Value(row, 1), c.stored) << c.value.toString().toStdString();
        ++row;
    }
}

// SetFormula text without a leading "=" is parsed as typed: "12.5" with a dot is a number but
// "12,5" with a comma stays text; "TRUE" is a Boolean, "#DIV/0!" an error, and "" leaves the cell
// empty.
TEST_F(WorksheetTest, FormulaTextIsTakenAsTyped)
{
    const struct { const char *text; TCellKind kind; } cases[] = {
        {"=A1*2", TCellKind::Formula}, {"12.5", TCellKind::Number}, {"-3", TCellKind::Number},
        {"TRUE", TCellKind::Boolean}, {"#DIV/0!", TCellKind::Error}, {"Ваш возраст?", TCellKind::Text},
        {"12,5", TCellKind::Text}, {"", TCellKind::Empty}};
    int row = 1;
    for (const auto &c : cases) {
        sheet->SetFormula(row, 1, QString::fromUtf8(c.text));
        EXPECT_EQ(sheet->Kind(row, 1), c.kind) << c.text;
        ++row;
    }
    EXPECT_EQ(sheet->Value(2, 1).toDouble(), 12.5);
    // A number given through SetFormula reads back through Formula as its plain text, with no "=".
    EXPECT_EQ(sheet->Formula(2, 1), QStringLiteral("12.5"));
}

// Two calls that set one format over five areas in all must add exactly one style to the workbook,
// shared by E12 and K19. Cells between the areas (E13, J20) keep General.
TEST_F(WorksheetTest, NumberFormatsOnMultiAreaRangesShareStyles)
{
    const int before = book.Styles().Count();
    sheet->SetNumberFormat(QStringLiteral("E12;E15;E17"), QStringLiteral("#,##0.000"));
    sheet->SetNumberFormat(QStringLiteral("K19:K33;I19:I33"), QStringLiteral("#,##0.000"));
    EXPECT_EQ(sheet->NumberFormat(12, 5), QStringLiteral("#,##0.000"));
    EXPECT_EQ(sheet->NumberFormat(17, 5), QStringLiteral("#,##0.000"));
    EXPECT_EQ(sheet->NumberFormat(13, 5), QStringLiteral("General"));
    EXPECT_EQ(sheet->NumberFormat(33, 9), QStringLiteral("#,##0.000"));
    EXPECT_EQ(sheet->NumberFormat(20, 10), QStringLiteral("General"));
    EXPECT_EQ(book.Styles().Count(), before + 1);
    EXPECT_EQ(sheet->StyleIndex(12, 5), sheet->StyleIndex(19, 11));
}

TEST_F(WorksheetTest, NumberFormatsCellByCellKeepEachCellsOwnFormat)
{
    // A report formats cell by cell, in turns, cells of different formats;
    // and a format may change between two such calls.
    const auto cell = [](int row, int col) { return TRangeList{TCellRange::Cell(row, col)}; };
    // Trace: A1 is bold and then "0.00"; A2 is italic, then "0.00", later General; A3 is plain
    // "0.00"; B1 and B2 are "#,##0"; B3 is made bold and then "0.00". Each SetNumberFormat must
    // keep the cell's bold or italic. The second round repeats the same formats, which must change
    // nothing.
    sheet->ChangeStyle(cell(1, 1), [](TCellStyle &s) { s.bold = true; });
    sheet->ChangeStyle(cell(2, 1), [](TCellStyle &s) { s.italic = true; });
    for (int round = 0; round < 2; ++round)
        for (int row = 1; row <= 3; ++row) {
            sheet->SetNumberFormat(cell(row, 1), QStringLiteral("0.00"));
            sheet->SetNumberFormat(cell(row, 2), QStringLiteral("#,##0"));
        }
    sheet->ChangeStyle(cell(3, 2), [](TCellStyle &s) { s.bold = true; });
    sheet->SetNumberFormat(cell(3, 2), QStringLiteral("0.00"));
    // Overwriting A2's format with General must keep its italic, which rules out resetting the
    // cell's whole style.
    sheet->SetNumberFormat(cell(2, 1), QStringLiteral("General"));

    const struct { int row, col; const char *format; bool bold, italic; } expected[] = {
        {1, 1, "0.00", true, false}, {2, 1, "General", false, true}, {3, 1, "0.00", false, false},
        {1, 2, "#,##0", false, false}, {2, 2, "#,##0", false, false}, {3, 2, "0.00", true, false},
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(CellName(e.row, e.col).toStdString());
        EXPECT_EQ(sheet->NumberFormat(e.row, e.col), QLatin1String(e.format));
        EXPECT_EQ(sheet->Style(e.row, e.col).bold, e.bold);
        EXPECT_EQ(sheet->Style(e.row, e.col).italic, e.italic);
    }
    // B1 and B2 look alike, so they must share one style index, not get one each.
    EXPECT_EQ(sheet->StyleIndex(1, 2), sheet->StyleIndex(2, 2));
}

// InsertColumns(6, 2) puts two empty columns at F and G; the old F moves to H.
TEST_F(WorksheetTest, InsertColumnsShiftRightWithFormatsFromTheLeft)
{
    sheet->SetValue(12, 5, 1.0);
    sheet->SetValue(12, 6, 2.0);
    sheet->SetNumberFormat(QStringLiteral("E12"), QStringLiteral("0.000"));
    sheet->SetColumnWidth(5, 14);
    sheet->SetFormula(15, 5, QStringLiteral("=SUM(E12:F12)+$F$12"));
    sheet->Merge(QStringLiteral("C4:F4"));

    sheet->InsertColumns(6, 2);

    EXPECT_EQ(sheet->Kind(12, 6), TCellKind::Empty);
    // The new columns take the format of column E, on their left, and its width of 14.
    EXPECT_EQ(sheet->NumberFormat(12, 6), QStringLiteral("0.000"));
    EXPECT_EQ(sheet->NumberFormat(12, 7), QStringLiteral("0.000"));
    EXPECT_EQ(sheet->ColumnWidth(7), 14);
    EXPECT_EQ(sheet->Value(12, 8).toDouble(), 2.0);
    // The relative range E12:F12 grows to E12:H12 because the insertion falls inside it, and the
    // absolute $F$12 shifts to $H$12 as well.
    EXPECT_EQ(F(15, 5), QStringLiteral("=SUM(E12:H12)+$H$12"));
    ASSERT_EQ(sheet->MergedRanges().size(), 1u);
    // The merge C4:F4 spans the insertion point, so it widens to C4:H4 instead of moving.
    EXPECT_EQ(RangeName(sheet->MergedRanges()[0]), QStringLiteral("C4:H4"));
}

TEST_F(WorksheetTest, InsertCopiedRowsCarryFormulasFormatsHeightsAndMerges)
{
    sheet->SetValue(5, 1, QStringLiteral("band"));
    sheet->SetFormula(5, 2, QStringLiteral("=A5&$A$1"));
    sheet->SetRowHeight(5, 30);
    sheet->Merge(QStringLiteral("C5:D5"));
    sheet->SetFormula(10, 1, QStringLiteral("=SUM(A5:A6)"));

    // The test expects a copy of row 5 inserted as row 6, pushing the rows below it down by one.
    sheet->InsertCopiedRows(5, 5, 6);

    EXPECT_EQ(sheet->Value(6, 1).toString(), QStringLiteral("band"));
    // In the copy the relative A5 becomes A6 and the absolute $A$1 stays; the original row keeps
    // its own formula.
    EXPECT_EQ(F(6, 2), QStringLiteral("=A6&$A$1"));
    EXPECT_EQ(F(5, 2), QStringLiteral("=A5&$A$1"));
    EXPECT_EQ(sheet->RowHeight(6), 30);
    // The formula from row 10 is now on row 11, and its range A5:A6 grows to A5:A7 because the new
    // row lies inside it.
    EXPECT_EQ(F(11, 1), QStringLiteral("=SUM(A5:A7)"));
    TCellRange area;
    ASSERT_TRUE(sheet->MergeArea(6, 4, &area));
    EXPECT_EQ(RangeName(area), QStringLiteral("C6:D6"));
    // MergeArea accepts nullptr when only the yes/no answer is needed.
    EXPECT_TRUE(sheet->MergeArea(5, 3, nullptr));
}

TEST_F(WorksheetTest, DeleteRowsShiftsCellsFormulasAndMerges)
{
    for (int r = 1; r <= 10; ++r)
        sheet->SetValue(r, 1, double(r));
    sheet->SetFormula(12, 1, QStringLiteral("=SUM(A1:A10)+A3"));
    sheet->Merge(QStringLiteral("B3:C4"));
    sheet->Merge(QStringLiteral("B8:C9"));
    // Rows 3 and 4 go. Value 5 moves up from row 5 to row 3, and the formula moves from row 12 to
    // row 10.
    sheet->DeleteRows(3, 2);
    EXPECT_EQ(sheet->Value(3, 1).toDouble(), 5.0);
    // A1:A10 shrinks by the two rows to A1:A8; the single reference A3 pointed into the deleted
    // rows, so it becomes #REF!.
    EXPECT_EQ(F(10, 1), QStringLiteral("=SUM(A1:A8)+#REF!"));
    ASSERT_EQ(sheet->MergedRanges().size(), 1u);
    // B3:C4 lay wholly in the deleted rows and is dropped; B8:C9 moves up two rows to B6:C7.
    EXPECT_EQ(RangeName(sheet->MergedRanges()[0]), QStringLiteral("B6:C7"));
}

TEST_F(WorksheetTest, DeleteCellsShiftLeftAndUp)
{
    for (int c = 1; c <= 12; ++c)
        sheet->SetValue(2, c, double(c));
    sheet->SetFormula(3, 1, QStringLiteral("=K2+SUM(F2:L2)"));
    // Deleting column J with a left shift moves K's 11 into J; K2 becomes J2, and F2:L2 shrinks to
    // F2:K2.
    sheet->DeleteCells(QStringLiteral("J:J"), xlShiftToLeft);
    EXPECT_EQ(sheet->Value(2, 10).toDouble(), 11.0);
    EXPECT_EQ(F(3, 1), QStringLiteral("=J2+SUM(F2:K2)"));

    // A part of one column moves up; the column beside it stays.
    for (int r = 5; r <= 8; ++r) {
        sheet->SetValue(r, 2, double(r));
        sheet->SetValue(r, 3, double(r));
    }
    // Only B5:B6 shift up: B7's 7 lands in B5, B9 and below are empty, so B7 becomes empty, and
    // column C keeps its 5 in C5.
    sheet->DeleteCells(QStringLiteral("B5:B6"), xlShiftUp);
    EXPECT_EQ(sheet->Value(5, 2).toDouble(), 7.0);
    EXPECT_EQ(sheet->Kind(7, 2), TCellKind::Empty);
    EXPECT_EQ(sheet->Value(5, 3).toDouble(), 5.0);

    // A shift code that is neither xlShiftUp nor xlShiftToLeft is rejected with EWorkbookError.
    EXPECT_THROW(sheet->DeleteCells(QStringLiteral("A1"), 42), EWorkbookError);
}

TEST_F(WorksheetTest, ClearColumnTakesContentsFormatsAndMerges)
{
    sheet->SetValue(3, 21, QStringLiteral("1"));
    sheet->SetNumberFormat(QStringLiteral("U3"), QStringLiteral("0.00"));
    sheet->Merge(QStringLiteral("T5:U5"));
    sheet->SetValue(3, 20, 7.0);
    // Clearing column U removes the value, resets the style index to 0 and drops the merge T5:U5,
    // because it meets the column; column T's value stays.
    sheet->ClearColumn(21);
    EXPECT_EQ(sheet->Kind(3, 21), TCellKind::Empty);
    EXPECT_EQ(sheet->StyleIndex(3, 21), 0);
    EXPECT_TRUE(sheet->MergedRanges().empty());
    EXPECT_EQ(sheet->Value(3, 20).toDouble(), 7.0);
}

// A band row is as wide as its band; compacting drops only the trailing
// cells that hold nothing, so the row reads the same afterwards.
TEST_F(WorksheetTest, CompactRowDropsOnlyTrailingCellsThatHoldNothing)
{
    // Before compacting, row 1 reaches F1 (style 0, nothing in it) and row 2 reaches G2, so
    // ColumnCount is 7.
    sheet->SetValue(1, 1, 2.5);
    sheet->SetNumberFormat(QStringLiteral("C1"), QStringLiteral("0.00"));
    sheet->SetStyleIndex(1, 6, 0);
    const int formatted = sheet->StyleIndex(1, 3);
    sheet->SetValue(2, 1, QStringLiteral("kept"));
    sheet->SetNumberFormat(QStringLiteral("E:E"), QStringLiteral("0.0"));
    sheet->SetStyleIndex(2, 5, 0);   // the default format over a formatted column
    sheet->SetStyleIndex(2, 7, 0);
    ASSERT_EQ(sheet->ColumnCount(), 7);

    sheet->CompactRow(1);
    sheet->CompactRow(2);
    sheet->CompactRow(99);   // no such row: nothing happens

    // F1 and G2 are dropped as trailing cells that hold nothing. E2 stays, so the count is 5: E2's
    // explicit style 0 differs from column E's "0.0", and dropping it would change what the cell
    // reads.
    EXPECT_EQ(sheet->ColumnCount(), 5);
    EXPECT_EQ(sheet->Value(1, 1).toDouble(), 2.5);
    EXPECT_EQ(sheet->StyleIndex(1, 3), formatted);
    EXPECT_EQ(sheet->Kind(1, 6), TCellKind::Empty);
    EXPECT_EQ(sheet->StyleIndex(1, 6), 0);
    EXPECT_EQ(sheet->StyleIndex(2, 5), 0);
    EXPECT_EQ(sheet->NumberFormat(3, 5), QStringLiteral("0.0"));
    EXPECT_EQ(sheet->Value(2, 1).toString(), QStringLiteral("kept"));
    // Writing past a compacted row's end must grow the row without disturbing its earlier cells.
    sheet->SetValue(1, 8, 1.0);   // a compacted row grows again
    EXPECT_EQ(sheet->Value(1, 8).toDouble(), 1.0);
    EXPECT_EQ(sheet->Value(1, 1).toDouble(), 2.5);
}

TEST_F(WorksheetTest, WidthsAndHeightsZeroHides)
{
    // A column never sized reads back at the default width of 8.43.
    EXPECT_DOUBLE_EQ(sheet->ColumnWidth(3), 8.43);
    sheet->SetColumnWidth(3, 20);
    sheet->SetColumnWidth(4, 12);
    // The name column takes the room of a column that is then hidden.
    sheet->SetColumnWidth(3, sheet->ColumnWidth(3) + sheet->ColumnWidth(4));
    sheet->SetColumnWidth(4, 0);
    // 20 + 12 = 32. A width of 0 hides the column, and any later nonzero width shows it again.
    EXPECT_EQ(sheet->ColumnWidth(3), 32);
    EXPECT_EQ(sheet->ColumnWidth(4), 0);
    EXPECT_TRUE(sheet->ColumnHidden(4));
    sheet->SetColumnWidth(4, 9);
    EXPECT_FALSE(sheet->ColumnHidden(4));

    sheet->SetRowHeight(49, 12.75);
    sheet->SetRowHeight(49, sheet->RowHeight(49) * 5);
    // 12.75 × 5 = 63.75; a height of 0 hides the row the same way a width of 0 hides a column.
    EXPECT_DOUBLE_EQ(sheet->RowHeight(49), 63.75);
    sheet->SetRowHeight(34, 0);
    EXPECT_EQ(sheet->RowHeight(34), 0);
    EXPECT_TRUE(sheet->RowHidden(34));
}

TEST_F(WorksheetTest, AutoFitEstimatesFromTheTexts)
{
    sheet->SetValue(1, 1, QStringLiteral("short"));
    sheet->SetValue(2, 1, QStringLiteral("a considerably longer text in the column"));
    sheet->SetValue(3, 2, QStringLiteral("one\ntwo\nthree"));
    sheet->SetValue(4, 3, QStringLiteral("merged text that should not widen column C at all"));
    sheet->Merge(QStringLiteral("C4:E4"));
    sheet->AutoFitColumns(1, 3);
    // The longer text is 40 characters; the estimate must land between 35 and 50.
    EXPECT_GT(sheet->ColumnWidth(1), 35);
    EXPECT_LT(sheet->ColumnWidth(1), 50);
    // Column C's only text lies in a merged area, so the column keeps its default width.
    EXPECT_DOUBLE_EQ(sheet->ColumnWidth(3), 8.43);
    sheet->AutoFitRows(1, 3);
    // A single-line row fits to 15 points, while the three-line row 3 must exceed 40.
    EXPECT_DOUBLE_EQ(sheet->RowHeight(1), 15);
    EXPECT_GT(sheet->RowHeight(3), 40);
}

// The same value in several cells is measured once per look: a cell showing
// it in a wider format still widens the column, wherever it stands.
TEST_F(WorksheetTest, AutoFitMeasuresEachLookOfAValue)
{
    for (int row = 1; row <= 20; ++row) {
        sheet->SetValue(row, 1, 1234.5);
        sheet->SetValue(row, 2, 1234.5);
    }
    // Only A15 carries the wide format, yet column A must come out as wide as column C, whose
    // single cell shows the value that way; column B, without it, stays narrower.
    sheet->SetNumberFormat(QStringLiteral("A15"), QStringLiteral("#,##0.000000"));
    sheet->SetValue(1, 3, 1234.5);
    sheet->SetNumberFormat(QStringLiteral("C1"), QStringLiteral("#,##0.000000"));
    sheet->AutoFitColumns(1, 3);
    EXPECT_DOUBLE_EQ(sheet->ColumnWidth(1), sheet->ColumnWidth(3));
    EXPECT_GT(sheet->ColumnWidth(1), sheet->ColumnWidth(2));
}

TEST_F(WorksheetTest, BordersByEdgeReadBack)
{
    // Line style first, then the weight, as the column-widening reports do.
    const TRangeList f6 = ParseRangeList(QStringLiteral("F6"));
    // Line styles are set on all four edges before any weight. Left's weight then reads xlThin
    // although it was never set.
    for (int edge : {xlEdgeBottom, xlEdgeLeft, xlEdgeTop, xlEdgeRight})
        sheet->SetBorderLineStyle(f6, edge, xlContinuous);
    sheet->SetBorderWeight(f6, xlEdgeTop, xlMedium);
    const TExcelBorder top = sheet->Border(6, 6, xlEdgeTop);
    EXPECT_EQ(top.lineStyle, xlContinuous);
    EXPECT_EQ(top.weight, xlMedium);
    EXPECT_EQ(sheet->Border(6, 6, xlEdgeLeft).weight, xlThin);

    // The edges of a range are those of its outer cells.
    sheet->SetBorder(QStringLiteral("B2:D4"), xlEdgeBottom, xlContinuous, xlMedium);
    EXPECT_EQ(sheet->Border(4, 3, xlEdgeBottom).weight, xlMedium);
    // SetBorder on a range's bottom edge frames only its last row: C4 gets the line, C3 above it
    // none.
    EXPECT_EQ(sheet->Border(3, 3, xlEdgeBottom).lineStyle, xlLineStyleNone);
    sheet->SetBorderWeight(ParseRangeList(QStringLiteral("A9")), xlEdgeTop, xlThin);
    // Setting only a weight on a bare edge also gives it a continuous line style.
    EXPECT_EQ(sheet->Border(9, 1, xlEdgeTop).lineStyle, xlContinuous);
    // An edge code other than the four xlEdge values is rejected with EWorkbookError.
    EXPECT_THROW(sheet->Border(1, 1, 5), EWorkbookError);
}

TEST_F(WorksheetTest, MergeKeepsTopLeftValueAndNeverOverlaps)
{
    sheet->SetValue(4, 3, QStringLiteral("head"));
    sheet->SetValue(4, 4, QStringLiteral("lost"));
    // Merging keeps only the top-left value: "head" stays in C4 and D4's "lost" is emptied.
    sheet->Merge(QStringLiteral("C4:F4"));
    EXPECT_EQ(sheet->Value(4, 3).toString(), QStringLiteral("head"));
    EXPECT_EQ(sheet->Kind(4, 4), TCellKind::Empty);
    sheet->Merge(QStringLiteral("C5:F5"));
    // Unmerge then merge the heading lines over a wider span.
    sheet->UnMerge(QStringLiteral("C4:H5"));
    EXPECT_TRUE(sheet->MergedRanges().empty());
    sheet->Merge(QStringLiteral("C4:H4"));
    // D4:E6 overlaps C4:H4, so the older area is removed and only the new one remains.
    sheet->Merge(QStringLiteral("D4:E6"));
    ASSERT_EQ(sheet->MergedRanges().size(), 1u);
    EXPECT_EQ(RangeName(sheet->MergedRanges()[0]), QStringLiteral("D4:E6"));
}

TEST_F(WorksheetTest, WrapOffForAColumn)
{
    sheet->SetWrapText(QStringLiteral("D1:D5"), true);
    sheet->SetValue(3, 4, QStringLiteral("x"));
    // Turning wrap off for the whole column reaches both D3, which holds a value, and D5, which
    // holds none.
    sheet->SetWrapText(QStringLiteral("D:D"), false);
    EXPECT_FALSE(sheet->Style(3, 4).wrap);
    EXPECT_FALSE(sheet->Style(5, 4).wrap);
}

TEST_F(WorksheetTest, SheetNamesAreChecked)
{
    // Bad names include the empty one, any of []:*?/\, a leading apostrophe, and one of 34
    // characters, over the limit of 31. Each must give a nonempty SheetNameProblem and make
    // AddSheet throw.
    for (const char *bad : {"", "a[b", "a]b", "a:b", "a*b", "a?b", "a/b", "a\\b", "'quoted",
                            "a name much longer than thirty-one"}) {
        EXPECT_FALSE(TWorkbook::SheetNameProblem(QString::fromUtf8(bad)).isEmpty()) << bad;
        EXPECT_THROW(book.AddSheet(QString::fromUtf8(bad)), EWorkbookError) << bad;
    }
    // Names are compared without regard to case: "REPORT" clashes with the fixture's "Report".
    EXPECT_THROW(book.AddSheet(QStringLiteral("REPORT")), EWorkbookError);
    EXPECT_NO_THROW(book.AddSheet(QStringLiteral("Отчёт по картам (2)")));
    // The case-blind comparison covers Cyrillic too: renaming "Report" to the lower-case form of
    // the sheet just added must throw.
    EXPECT_THROW(sheet->SetName(QStringLiteral("отчёт по картам (2)")), EWorkbookError);
}

TEST_F(WorksheetTest, CopyRowsToAnotherWorkbook)
{
    sheet->SetValue(2, 1, QStringLiteral("#DS.NAME"));
    sheet->SetFormula(2, 2, QStringLiteral("=A2*2"));
    sheet->SetNumberFormat(QStringLiteral("B2"), QStringLiteral("0.0"));
    sheet->Merge(QStringLiteral("C2:D3"));
    TWorkbook out;
    TWorksheet *target = out.AddSheet(QStringLiteral("Out"));
    // Rows 2 and 3 are copied into another workbook starting at row 10, so every row offset is +8.
    target->CopyRowsFrom(*sheet, 2, 3, 10);
    // A text that starts with "#" stays text after the copy.
    EXPECT_EQ(target->Value(10, 1).toString(), QStringLiteral("#DS.NAME"));
    EXPECT_EQ(target->Formula(10, 2), QStringLiteral("=A10*2"));
    // The number format is checked in the target workbook, which has its own styles.
    EXPECT_EQ(target->NumberFormat(10, 2), QStringLiteral("0.0"));
    ASSERT_EQ(target->MergedRanges().size(), 1u);
    EXPECT_EQ(RangeName(target->MergedRanges()[0]), QStringLiteral("C10:D11"));
    EXPECT_THROW(sheet->SetValue(0, 1, 1.0), EWorkbookError);
    // Row 0 raises EWorkbookError, but a style index the workbook lacks raises EAssertionFailed, a
    // different exception type.
    EXPECT_THROW(sheet->SetStyleIndex(1, 1, 9999), EAssertionFailed);
}

TEST_F(WorksheetTest, RangeTextForms)
{
    sheet->SetValue(1, 11, QStringLiteral("K"));
    // Inserting at "K1" moves K's contents one column right, to L.
    sheet->InsertColumns(QStringLiteral("K1"));
    EXPECT_EQ(sheet->Value(1, 12).toString(), QStringLiteral("K"));
    sheet->SetColumnWidth(QStringLiteral("F:H"), 0);
    EXPECT_EQ(sheet->ColumnWidth(QStringLiteral("G:G")), 0);
    EXPECT_TRUE(sheet->ColumnHidden(8));
    sheet->SetValue(20, 1, QStringLiteral("below"));
    // Four rows, 15 to 18, go, so the text in row 20 lands in row 16.
    sheet->DeleteRows(QStringLiteral("15:18"));
    EXPECT_EQ(sheet->Value(16, 1).toString(), QStringLiteral("below"));
    sheet->ClearColumns(QStringLiteral("L:L"));
    EXPECT_EQ(sheet->Kind(1, 12), TCellKind::Empty);
    sheet->SetValue(10, 4, QStringLiteral("a text wider than the default column"));
    // A cell address is enough to autofit its column; D must widen past 30 for a text of 36
    // characters.
    sheet->AutoFitColumns(QStringLiteral("D10"));
    EXPECT_GT(sheet->ColumnWidth(4), 30);
}

// The file format's 1900 calendar, both ways: 1 is 1 January 1900, 60 the
// 29 February that never was, 61 is 1 March.
TEST(SerialDateTest, The1900Calendar)
{
    const struct {
        QDate date;
        double serial;
    } cases[] = {
        {QDate(1900, 1, 1), 1},     {QDate(1900, 1, 31), 31},  {QDate(1900, 2, 28), 59},
        {QDate(1900, 3, 1), 61},    {QDate(1900, 12, 31), 366}, {QDate(2024, 2, 29), 45351},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DateToSerial(c.date), c.serial) << c.date.toString(Qt::ISODate).toStdString();
        // The time of day is the fraction: noon adds 0.5, and 0.25 reads back as 06:00.
        EXPECT_EQ(DateTimeToSerial(QDateTime(c.date, QTime(12, 0))), c.serial + 0.5);
        EXPECT_EQ(SerialToDateTime(c.serial), QDateTime(c.date, QTime(0, 0))) << c.serial;
        EXPECT_EQ(SerialToDateTime(c.serial + 0.25), QDateTime(c.date, QTime(6, 0))) << c.serial;
    }
    // Serial 60, the date that never was, reads back as 28 February.
    EXPECT_EQ(SerialToDateTime(60), QDateTime(QDate(1900, 2, 28), QTime(0, 0)));
    // A time of day alone keeps the run time's date 30 December 1899.
    EXPECT_EQ(DateTimeToSerial(QDateTime(QDate(1899, 12, 30), QTime(18, 0))), 0.75);
    EXPECT_EQ(SerialToDateTime(0.75), QDateTime(QDate(1899, 12, 30), QTime(18, 0)));

    // Through a file: the cells keep their dates.
    TWorkbook book;
    TWorksheet *sheet = book.AddSheet(QStringLiteral("Dates"));
    for (int i = 0; i < int(std::size(cases)); ++i)
        sheet->SetValue(i + 1, 1, cases[i].date);
    // The process id in the file name keeps concurrent runs from writing the same temporary file.
    const QString path = QDir::temp().filePath(QStringLiteral("serial-dates-%1.xlsx").arg(QCoreApplication::applicationPid()));
    book.SaveToFile(path);
    const auto back = TWorkbook::Load(path);
    // The file is removed as soon as it has been read back, before any check runs.
    QFile::remove(path);
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(back->Sheet(0)->Value(i + 1, 1), QVariant(QDateTime(cases[i].date, QTime(0, 0)))) << i;
}

// Texts of every length keep their characters however many follow them:
// short ones share blocks, long ones have their own.
TEST(StringPoolTest, TextsStayAsStoredAndAddFindsEqualOnes)
{
    TStringPool pool;
    const QString longest(XlsMaxTextLength, u'ж');
    // Add returns the index of an equal text already in the pool, while Append always stores a new
    // copy.
    const uint32_t empty = pool.Add(QString());
    const uint32_t word = pool.Add(QStringLiteral("Итого"));
    const uint32_t big = pool.Append(longest);
    std::vector<uint32_t> many;
    for (int i = 0; i < 20000; ++i)
        many.push_back(pool.Append(QStringLiteral("%1 строка").arg(i)));

    EXPECT_EQ(pool.Add(QStringLiteral("Итого")), word);
    // Appending an existing text gets a fresh index, unlike Add.
    EXPECT_NE(pool.Append(QStringLiteral("Итого")), word);
    EXPECT_EQ(pool.Add(QString()), empty);
    EXPECT_TRUE(pool.At(empty).isEmpty());
    EXPECT_EQ(pool.At(word), QStringLiteral("Итого"));
    EXPECT_EQ(pool.At(big), longest);
    EXPECT_EQ(pool.At(many.front()), QStringLiteral("0 строка"));
    EXPECT_EQ(pool.At(many.back()), QStringLiteral("19999 строка"));
    // 20004 = the empty text + "Итого" + the longest text + 20000 numbered lines + the second
    // "Итого" from Append; the two later Add calls found equal texts and stored nothing.
    EXPECT_EQ(pool.Count(), 20004);
}
