/*
 * Tests reading a sectioned text template into a worksheet. The sections cover sheet defaults,
 * named styles that may build on a base, column widths, row heights, merges, cells and page setup.
 * A cell line can fill one cell or a range with text, a number, a formula, a Boolean, a date or an
 * error. Each error starts with the source name and line number. Source files also compile into
 * one workbook, with each sheet named after its file; saving and loading that workbook keeps
 * formulas, dates and the default row height.
 */
#include "xls/TemplateSource.h"
#include "xls/Workbook.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every section appears once; the ReadsEverySection checks and the compile test both depend on the
// exact values here.
const char *const Sample = R"(# A sample sheet
[sheet]
default-row-height = 12.75

[style head]
font = Arial, 10, bold
fill = #D9D9D9
border = all thin, top medium
align = center
valign = center
wrap = yes

[style amount]
base = head
font = Arial, 10
format = #,##0.00;-#,##0.00

[columns]
A = 30
B:D = 12
H = 0

[rows]
1 = 25.5
9 = 15 hidden

[merges]
A1:D1

[cells]
A1 [head] = #resTitle
A3 = "  quoted \"text\"\nline two"
B3 [amount] = 1234.5
C3 = =B3*2
C4:C5 = =B4*$B$3
D3 = TRUE
D4 = date 2024-01-31
D5 = error #N/A
E3 = #DS.NAME
A7:D7 [head]
)";

} // namespace

TEST(TemplateSource, ReadsEverySection)
{
    TWorkbook book;
    TWorksheet *sheet = book.AddSheet(QStringLiteral("Sample"));
    ReadTemplateSource(QString::fromUtf8(Sample), *sheet, QStringLiteral("Sample.sheet"));
    EXPECT_DOUBLE_EQ(sheet->DefaultRowHeight(), 12.75);
    EXPECT_EQ(sheet->Value(1, 1).toString(), QStringLiteral("#resTitle"));
    const TCellStyle &head = sheet->Style(1, 1);
    EXPECT_EQ(head.fontName, QStringLiteral("Arial"));
    EXPECT_TRUE(head.bold);
    EXPECT_EQ(head.fillColor, MakeColor(0xD9D9D9));
    // "all thin, top medium": the later item overrides the top side only, so the left side stays
    // thin.
    EXPECT_EQ(head.borders[BorderTop].style, TBorderStyle::Medium);
    EXPECT_EQ(head.borders[BorderLeft].style, TBorderStyle::Thin);
    EXPECT_EQ(head.hAlign, THAlign::Center);
    EXPECT_TRUE(head.wrap);
    EXPECT_EQ(sheet->Value(3, 1).toString(), QStringLiteral("  quoted \"text\"\nline two"));
    EXPECT_EQ(sheet->Value(3, 2).toDouble(), 1234.5);
    EXPECT_EQ(sheet->NumberFormat(3, 2), QStringLiteral("#,##0.00;-#,##0.00"));
    // The amount style's own font line drops bold, while its fill, which it does not set, comes
    // from its base, head.
    EXPECT_FALSE(sheet->Style(3, 2).bold);
    EXPECT_EQ(sheet->Style(3, 2).fillColor, MakeColor(0xD9D9D9));
    EXPECT_EQ(sheet->Formula(3, 3), QStringLiteral("=B3*2"));
    // The formula is written for C4 and moves with each row: C5 gets B5, while $B$3 stays fixed.
    EXPECT_EQ(sheet->Formula(5, 3), QStringLiteral("=B5*$B$3"));
    EXPECT_EQ(sheet->Kind(3, 4), TCellKind::Boolean);
    EXPECT_EQ(sheet->Value(4, 4).toDate(), QDate(2024, 1, 31));
    EXPECT_EQ(sheet->Formula(5, 4), QStringLiteral("#N/A"));
    EXPECT_EQ(sheet->Value(3, 5).toString(), QStringLiteral("#DS.NAME"));
    // A line with a style but no value still styles every cell of its range; C7 is checked.
    EXPECT_TRUE(sheet->Style(7, 3).bold);
    EXPECT_EQ(sheet->ColumnWidth(1), 30);
    EXPECT_EQ(sheet->ColumnWidth(3), 12);
    // A width of 0 hides column H (8); "15 hidden" gives row 9 a height and hides it.
    EXPECT_TRUE(sheet->ColumnHidden(8));
    EXPECT_EQ(sheet->RowHeight(1), 25.5);
    EXPECT_TRUE(sheet->RowHidden(9));
    ASSERT_EQ(sheet->MergedRanges().size(), 1u);
}

// The page section: orientation, paper by name or code, fitting to pages and
// the heading rows printed on every page; a sheet without it keeps the defaults.
TEST(TemplateSource, PageSectionSetsThePageSetup)
{
    const struct {
        // The expected setups read as orientation, paper code, fit flag, fit width, fit height,
        // first and last repeated row, and page breaks. Paper "A4" gives code 9. A single repeated
        // row 5 gives 5 to 5. Fitting stays off with 1 by 1 unless a fit key appears. "31, 2,31"
        // yields {2, 31}: sorted and without duplicates.
        const char *text;
        TPageSetup expected;
    } cases[] = {
        {"[sheet]\ndefault-row-height = 12.75\n", TPageSetup()},
        {"[page]\norientation = landscape\npaper = A4\nfit-to-width = 1\nfit-to-height = 0\nrepeat-rows = 6:7\n",
         {TPageOrientation::Landscape, 9, true, 1, 0, 6, 7, {}}},
        {"[page]\norientation = Portrait\npaper = 8\nrepeat-rows = 5\n", {TPageOrientation::Portrait, 8, false, 1, 1, 5, 5, {}}},
        {"[page]\nbreak-before = 31, 2,31\n", {TPageOrientation::Default, 0, false, 1, 1, 0, 0, {2, 31}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        TWorkbook book;
        TWorksheet *sheet = book.AddSheet(QStringLiteral("x"));
        ReadTemplateSource(QString::fromUtf8(c.text), *sheet, QStringLiteral("x.sheet"));
        EXPECT_TRUE(sheet->PageSetup() == c.expected);
    }
}

TEST(TemplateSource, ErrorsNameTheLine)
{
    // Cell counts are columns times rows: A1:Z10000 is 26 × 10000 = 260000; B1:XFD1000 is 16383 ×
    // 1000 = 16383000; A:XFD is 16384 × 1048576 = 17179869184. Each of these exceeds the 100000
    // limit.
    const struct { const char *text; const char *expected; } cases[] = {
        {"[cells]\nA1 [nostyle] = 1", "x.sheet:2: style \"nostyle\" is not defined"},
        {"[cells]\nA0 = 1", "x.sheet:2: \"A0\" is no cell or range address"},
        {"A1 = 1", "x.sheet:1: a line outside any section"},
        {"[style s]\nfont = Arial", "x.sheet:2: font needs a name and a size"},
        {"[style s]\nfill = red", "x.sheet:2: \"red\" is no colour"},
        {"[columns]\nA = wide", "x.sheet:2: \"wide\" is not a number"},
        {"[pictures]", "x.sheet:1: unknown section [pictures]"},
        {"[cells]\nA1 = \"open", "x.sheet:2: a quoted text must end with \""},
        // A line fills a bounded number of cells.
        {"[cells]\nA1:Z10000 = 1", "x.sheet:2: \"A1:Z10000\" holds 260000 cells; a cell line fills at most 100000"},
        {"[style s]\nfont = Arial, 10\n[cells]\nB1:XFD1000 [s]", "x.sheet:4: \"B1:XFD1000\" holds 16383000 cells"},
        {"[cells]\nA:XFD = 1", "x.sheet:2: \"A:XFD\" holds 17179869184 cells"},
        {"[page]\norientation = sideways", "x.sheet:2: orientation is \"portrait\" or \"landscape\""},
        {"[page]\npaper = B7", "x.sheet:2: \"B7\" is no whole number from 1 to 255"},
        {"[page]\nfit-to-width = -1", "x.sheet:2: \"-1\" is no whole number from 0 to 32767"},
        {"[page]\nrepeat-rows = A1:B2", "x.sheet:2: \"A1:B2\" names no rows"},
        {"[page]\nbreak-before = 1", "x.sheet:2: \"1\" is no whole number from 2 to 1048576"},
        {"[page]\nmargins = 1", "x.sheet:2: unknown page key \"margins\""},
    };
    for (const auto &c : cases) {
        TWorkbook book;
        try {
            ReadTemplateSource(QString::fromUtf8(c.text), *book.AddSheet(QStringLiteral("x")), QStringLiteral("x.sheet"));
            // A text that reads without error is recorded with ADD_FAILURE, and the loop goes on
            // to the next case.
            ADD_FAILURE() << c.text;
        } catch (const EWorkbookError &e) {
            // Only a prefix is compared, so the message may go on after the expected words.
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.expected))) << e.message().toStdString();
        }
    }
}

TEST(TemplateSource, WholeColumnsAndRowsTakeAFormatAsRanges)
{
    TWorkbook book;
    TWorksheet *sheet = book.AddSheet(QStringLiteral("x"));
    // Whole columns and whole rows far exceed the 100000-cell limit, yet lines that only apply a
    // style are accepted.
    ReadTemplateSource(QStringLiteral("[style s]\nfont = Arial, 10, bold\n[cells]\nB2 = 1\nA:XFD [s]\n1:1048576 [s]\n"),
                       *sheet, QStringLiteral("x.sheet"));
    EXPECT_TRUE(sheet->Style(2, 2).bold);
    EXPECT_TRUE(sheet->Style(XlsMaxRows, XlsMaxColumns).bold);
    // The row count still follows B2's value alone: a style over whole rows or columns does not
    // make every row exist.
    EXPECT_EQ(sheet->RowCount(), 2);
}

TEST(TemplateSource, CompilesFilesIntoAWorkbook)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("ReportByDiscount2.sheet"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Sample);
    file.close();
    // The sheet takes the file's base name, ReportByDiscount2, which the lookup after loading
    // relies on.
    const auto book = CompileTemplateSources({source});
    book->SaveToFile(dir.filePath(QStringLiteral("QEL_PosRep.xlsx")));
    // The checks run on the loaded copy, so they prove the template survives a save.
    const auto loaded = TWorkbook::Load(dir.filePath(QStringLiteral("QEL_PosRep.xlsx")));
    const TWorksheet *sheet = loaded->SheetByName(QStringLiteral("ReportByDiscount2"));
    EXPECT_EQ(sheet->Formula(5, 3), QStringLiteral("=B5*$B$3"));
    EXPECT_EQ(sheet->Value(4, 4).toDate(), QDate(2024, 1, 31));
    EXPECT_DOUBLE_EQ(sheet->DefaultRowHeight(), 12.75);
    // A source file that does not exist fails the whole compile with EWorkbookError.
    EXPECT_THROW(CompileTemplateSources({dir.filePath(QStringLiteral("absent.sheet"))}), EWorkbookError);
}
