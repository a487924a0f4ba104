// Column letters, range texts and the template cell parser.

#include "EngineTestSupport.h"
#include "uEXLMyCellsParser.h"
#include "uEXLOperation.h"

#include "data/ClientDataSet.h"
#include "rtl/Exception.h"
#include "vcl/Component.h"
#include "xls/Workbook.h"
#include "xls/Worksheet.h"

#include <gtest/gtest.h>

#include <memory>

// ConvertStrColumn skips a leading "$", takes letters in either case, stops at the first digit
// ("A1" is column 1) and counts in base 26 with A as 1. For example, "ZZ" is 26*26 + 26 = 702 and
// "abc" is (1*26 + 2)*26 + 3 = 731.
TEST(EXLOperationTest, ColumnsBothWays)
{
    const struct {
        const char *letters;
        int col;
    } columns[] = {{"A", 1}, {"$ab", 28}, {"IV", 256}, {"A1", 1}, {"Z", 26}, {"AA", 27}, {"ZZ", 702}, {"abc", 731}};
    for (const auto &c : columns)
        EXPECT_EQ(ConvertStrColumn(QString::fromLatin1(c.letters)), c.col) << c.letters;
    // ColumnToStr reverses the conversion for these values, including 26 and 27, where a second
    // letter begins.
    for (const int col : {1, 26, 27, 52, 256, 702})
        EXPECT_EQ(ConvertStrColumn(ColumnToStr(col)), col) << col;
    EXPECT_EQ(ColumnToStr(26), QStringLiteral("Z"));
    EXPECT_EQ(ColumnToStr(27), QStringLiteral("AA"));
    // An empty text, a lone "$" and a digit before the letters each raise EAssertionFailed.
    EXPECT_THROW(ConvertStrColumn(QString()), EAssertionFailed);
    EXPECT_THROW(ConvertStrColumn(QStringLiteral("$")), EAssertionFailed);
    EXPECT_THROW(ConvertStrColumn(QStringLiteral("1A")), EAssertionFailed);
}

TEST(EXLOperationTest, RangeTexts)
{
    const QString r = QStringLiteral("A10:Q11");
    // Each shift changes one row number in the range text and stops at row 1. The first row goes
    // from 10 - 20 to 1, and the last row from 11 - 50 to 1, even though that puts the last row
    // above the first.
    EXPECT_EQ(ShiftRangeLastRow(r, 3), QStringLiteral("A10:Q14"));
    EXPECT_EQ(ShiftRangeFirstRow(r, -20), QStringLiteral("A1:Q11"));
    EXPECT_EQ(ShiftRangeLastRow(r, -50), QStringLiteral("A10:Q1"));
    // SetRangeFirstRow replaces the first row instead of shifting it.
    EXPECT_EQ(SetRangeFirstRow(r, 4), QStringLiteral("A4:Q11"));
    // The row count includes both ends: 11 - 10 + 1 = 2. Column Q is 17.
    EXPECT_EQ(GetRangeRowCount(r), 2);
    EXPECT_EQ(GetRangeFirstRow(r), 10);
    EXPECT_EQ(GetRangeLastRow(r), 11);
    EXPECT_EQ(GetRangeFirstCol(r), 1);
    EXPECT_EQ(GetRangeLastCol(r), 17);
    EXPECT_EQ(GetRangeFirstColStr(QStringLiteral("AB3:AD4")), QStringLiteral("AB"));
    EXPECT_EQ(GetRangeLastColStr(QStringLiteral("AB3:AD4")), QStringLiteral("AD"));
    // SplitCell splits "AB12" at the first digit into the column letters and the row number.
    const TCellRec cell = SplitCell(QStringLiteral("AB12"));
    EXPECT_EQ(cell.Col, QStringLiteral("AB"));
    EXPECT_EQ(cell.Row, 12);
    // A row part that is no number, and a range without ":", are conversion errors.
    EXPECT_THROW(SplitCell(QStringLiteral("AB1x")), EConvertError);
    EXPECT_THROW(GetRangeFirstRow(QStringLiteral("A10")), EConvertError);
}

TEST(EXLOperationTest, WalksVisitEveryCellOnce)
{
    // B2:C3 row by row and column by column.
    QStringList rows;
    // Each Advance call steps col and row to the next cell of B2:C3, given by the three numbers,
    // and returns false after the last cell. The do-while records the start cell before the first
    // step.
    int col = 2, row = 2;
    do
        rows << QStringLiteral("%1%2").arg(ColumnToStr(col)).arg(row);
    while (AdvanceInRows(col, row, 2, 3, 3));
    EXPECT_EQ(rows, QStringList({"B2", "C2", "B3", "C3"}));
    QStringList cols;
    // AdvanceInColumns walks the same range down each column before moving right.
    col = 2, row = 2;
    do
        cols << QStringLiteral("%1%2").arg(ColumnToStr(col)).arg(row);
    while (AdvanceInColumns(col, row, 2, 3, 3));
    EXPECT_EQ(cols, QStringList({"B2", "B3", "C2", "C3"}));
}

// The owner component, named Module, holds the data set DS with one record (AMOUNT 12.5, NAME
// Diesel, EMPTY null) and a component NotData that is not a data set. Cell texts refer to fields
// as #DS.FIELD.
class CellsParserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_owner = std::make_unique<TComponent>();
        m_owner->SetName(QStringLiteral("Module"));
        m_ds = new TClientDataSet(m_owner.get());
        m_ds->SetName(QStringLiteral("DS"));
        m_ds->FieldDefs().Add(QStringLiteral("AMOUNT"), ftFloat);
        m_ds->FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
        m_ds->FieldDefs().Add(QStringLiteral("EMPTY"), ftString, 20);
        m_ds->CreateDataSet();
        m_ds->AppendRecord({12.5, QStringLiteral("Diesel"), QVariant()});
        auto *other = new TComponent(m_owner.get());
        other->SetName(QStringLiteral("NotData"));
    }
    // Each call parses one text with a fresh parser and returns the item's value, so no case sees
    // another case's parser state.
    QVariant ValueOf(const QString &text)
    {
        TMyCellsParser parser;
        return parser.AddItem(m_owner.get(), text)->GetValue();
    }

    std::unique_ptr<TComponent> m_owner;
    TClientDataSet *m_ds = nullptr;
};

TEST_F(CellsParserTest, ValuesOfCellTexts)
{
    const struct {
        const char *text;
        QVariant expected;
    } cases[] = {
        {"#DS.AMOUNT", 12.5},                                      // a reference alone stays a number
        {" #DS.AMOUNT kg", QStringLiteral(" 12.5 kg")},            // mixed text, blanks kept
        {"  #DS.AMOUNT", 12.5},                                    // leading blanks alone: still the number
        {"#DS.NAME#DS.AMOUNT", QStringLiteral("Diesel12.5")},      // adjacent references
        {"Fuel: #DS.NAME, #DS.AMOUNT l", QStringLiteral("Fuel: Diesel, 12.5 l")},
        {"#DS.EMPTY", QStringLiteral("")},                         // a null field alone: empty text
        {"plain text", QVariant()},                                // no reference: no value
        {"", QVariant()},
    };
    // Validity is checked first. A double is then compared by near-equality, and any other valid
    // value must be a QString with the same text.
    for (const auto &c : cases) {
        const QVariant value = ValueOf(QString::fromUtf8(c.text));
        EXPECT_EQ(value.isValid(), c.expected.isValid()) << c.text;
        if (c.expected.typeId() == QMetaType::Double) {
            EXPECT_EQ(value.typeId(), QMetaType::Double) << c.text;
            EXPECT_DOUBLE_EQ(value.toDouble(), c.expected.toDouble()) << c.text;
        } else if (c.expected.isValid()) {
            EXPECT_EQ(value.typeId(), QMetaType::QString) << c.text;
            EXPECT_EQ(value.toString(), c.expected.toString()) << c.text;
        }
    }
}

TEST_F(CellsParserTest, ItemKeepsPlaceholdersAndBlanks)
{
    TMyCellsParser parser;
    // The leading blanks are counted separately, and each reference becomes a "~" placeholder in
    // the work text.
    TMyCellsParserItem *item = parser.AddItem(m_owner.get(), QStringLiteral("  #DS.AMOUNT"));
    EXPECT_EQ(item->LeadingSpaces(), 2);
    EXPECT_EQ(item->WorkText(), QStringLiteral("~"));
    item = parser.AddItem(m_owner.get(), QStringLiteral("#DS.NAME#DS.AMOUNT  "));
    EXPECT_EQ(item->WorkText(), QStringLiteral("~~"));
    // Positions holds the 1-based place of each placeholder in the work text, so "~~" gives 1 and
    // 2; trailing blanks are counted like leading ones.
    EXPECT_EQ(item->Positions(), QList<int>({1, 2}));
    EXPECT_EQ(item->TrailingSpaces(), 2);
    EXPECT_EQ(item->Fields().size(), 2);
}

TEST_F(CellsParserTest, AssertionTexts)
{
    const struct {
        const char *text;
        QObject *owner;
        const char *message;
    } cases[] = {
        {"#DS.NOPE", nullptr, "\"DS.NOPE\" field is not found"},
        {"#XX.AMOUNT", nullptr, "TMyCellsParserItem.PrepareWorkText: \"Module.XX\" component is not found"},
    };
    for (const auto &c : cases) {
        try {
            ValueOf(QString::fromLatin1(c.text));
            ADD_FAILURE() << c.text;
        } catch (const EAssertionFailed &e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromLatin1(c.message))) << e.message().toStdString();
        }
    }
    // A null owner is refused with its own assertion text.
    TMyCellsParser parser;
    try {
        parser.AddItem(nullptr, QStringLiteral("#DS.AMOUNT"));
        ADD_FAILURE();
    } catch (const EAssertionFailed &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TMyCellsParserItem.PrepareWorkText: DS.Owner = nil")));
    }
    // A reference to a component that is not a data set also throws; the type of the exception is
    // not checked.
    EXPECT_ANY_THROW(ValueOf(QStringLiteral("#NotData.X")));
}

TEST_F(CellsParserTest, ReadRangeInRowOrderAndFindsColumns)
{
    TWorkbook book;
    TWorksheet *sheet = book.AddSheet(QStringLiteral("S"));
    // SetValue takes the row first and then the column, so these cells are B3 and C3, and the
    // number 7 goes to B4.
    sheet->SetValue(3, 2, QStringLiteral("#DS.NAME"));
    sheet->SetValue(3, 3, QStringLiteral("#ds.amount"));
    sheet->SetValue(4, 2, 7.0);
    TMyCellsParser parser;
    int colA = 0, colB = 0;
    // B3:C4 is read row by row into four items, empty cells included, and numbers become text.
    // colA and colB receive the columns whose text matches the two given texts; "#ds.amount"
    // matches "#DS.AMOUNT", so the match ignores case.
    parser.ReadRangeFindColumns(m_owner.get(), *sheet, ParseRange(QStringLiteral("B3:C4")), colA, colB,
                                QStringLiteral("#DS.AMOUNT"), QStringLiteral("#DS.NAME"));
    ASSERT_EQ(parser.Count(), 4);
    EXPECT_EQ(parser.Items(1)->Row, 3);
    EXPECT_EQ(parser.Items(1)->Column, 3);
    EXPECT_EQ(parser.Items(2)->Row, 4);
    EXPECT_EQ(parser.Items(2)->SourceText(), QStringLiteral("7"));
    EXPECT_EQ(colA, 3);
    EXPECT_EQ(colB, 2);
}
