/*
 * Tests the cell address helpers: converting column letters to numbers and back, building cell
 * names with absolute markers, parsing single cells, reversed corners, whole columns and whole
 * rows, splitting range lists, and rejecting malformed text through a false return or an
 * EWorkbookError.
 */
#include "xls/CellAddress.h"
#include "xls/XlsTypes.h"

#include <gtest/gtest.h>

TEST(CellAddress, ColumnLettersAndNumbers)
{
    // Letters count in base 26 with no zero digit, so 27 gives AA (1×26+1) and 703 gives AAA
    // (26×26+26+1); XFD is the highest column accepted.
    const struct { int col; const char *letters; } cases[] = {
        {1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {256, "IV"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
    for (const auto &c : cases) {
        EXPECT_EQ(ColumnLetters(c.col), QString::fromLatin1(c.letters));
        EXPECT_EQ(ColumnNumber(QString::fromLatin1(c.letters)), c.col);
    }
    // A leading $ is skipped and lowercase is accepted, so ab gives 1×26+2 = 28.
    EXPECT_EQ(ColumnNumber(QStringLiteral("$ab")), 28);
    // Text that is not letters only, or lies past XFD, yields 0 instead of throwing.
    EXPECT_EQ(ColumnNumber(QStringLiteral("A1")), 0);
    EXPECT_EQ(ColumnNumber(QStringLiteral("XFE")), 0);
    EXPECT_EQ(ColumnLetters(0), QString());
    // The two flags place $ before the column and before the row respectively.
    EXPECT_EQ(CellName(5, 28, true, false), QStringLiteral("$AB5"));
    EXPECT_EQ(CellName(5, 28, false, true), QStringLiteral("AB$5"));
}

TEST(CellAddress, RangesAndLists)
{
    EXPECT_EQ(ParseRange(QStringLiteral("$B$7")), TCellRange::Cell(7, 2));
    // Reversed corners are reordered, so C3:A1 equals A1:C3.
    EXPECT_EQ(ParseRange(QStringLiteral("C3:A1")), TCellRange(1, 1, 3, 3));
    const TCellRange column = ParseRange(QStringLiteral("H:H"));
    EXPECT_TRUE(column.IsWholeColumns());
    EXPECT_EQ(column.col1, 8);
    EXPECT_EQ(RangeName(column), QStringLiteral("H:H"));
    const TCellRange rows = ParseRange(QStringLiteral("5:7"));
    EXPECT_TRUE(rows.IsWholeRows());
    EXPECT_EQ(RangeName(rows), QStringLiteral("5:7"));

    const TRangeList cells = ParseRangeList(QStringLiteral("E12;E15;E17"));
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[2], TCellRange::Cell(17, 5));
    const TRangeList areas = ParseRangeList(QStringLiteral("K19:K33;I19:I33"));
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(ParseRangeList(QStringLiteral("A1,B2")).size(), 2u);
}

TEST(CellAddress, BadAddressesRaise)
{
    // These cover a zero row, row 1048577, column XFE, a half-open range, a doubled $ and a
    // non-Latin letter.
    for (const char *text : {"", "A0", "1A", "A", "A1:", "XFE1", "A1048577", "A1:B", "$$A1", "Ж1"}) {
        TCellRange range;
        EXPECT_FALSE(TryParseRange(QString::fromUtf8(text), &range)) << text;
    }
    try {
        ParseRangeList(QStringLiteral("E12;E1x5"));
        FAIL();
    } catch (const EWorkbookError &e) {
        // The error names the bad item, not the whole list.
        EXPECT_TRUE(e.message().contains(QStringLiteral("E1x5")));
    }
    EXPECT_THROW(ParseCell(QStringLiteral("A1:B2")), EWorkbookError);
}
