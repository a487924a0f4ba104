/*
 * Exercises the item-key types: the checksum over an ID array's bytes, the checksum-indexed
 * TDBItemListEx, the value-comparing TDBItemList, TDBItem captions and ID errors, the sorted
 * TCardinalList, and the builders that load items from client data sets. Items are built with the
 * Item helper and handed to lists by unique_ptr. A list that accepts an item takes ownership and
 * nulls the caller's pointer; a list that refuses one leaves it with the caller. Tests that build
 * non-array IDs or loop over data sets first install a recording message sink, because those paths
 * show messages that would otherwise wait for a user. The last tests pin 64-bit card numbers that
 * a double could not hold exactly.
 */
#include "uItemID.h"

#include "CoreATestSupport.h"
#include "uComFunctions.h"

#include "data/ClientDataSet.h"
#include "rtl/FormatSettings.h"
#include "rtl/Variant.h"
#include "vcl/Classes.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/WindowDriver.h"

#include <gtest/gtest.h>

namespace {

// Wraps the listed elements in a variant array, so every ID built here is an array unless a test
// calls the constructor itself with a scalar.
std::unique_ptr<TDBItem> Item(std::initializer_list<QVariant> ids, const QString &name = QString())
{
    return std::make_unique<TDBItem>(VarArrayOf(ids), name);
}

// Returns the message of an EAssertionFailed thrown by run, or a marker text when nothing fails;
// any other exception passes through to the test.
QString AssertionText(const std::function<void()> &run)
{
    try {
        run();
    } catch (const EAssertionFailed &e) {
        return e.message();
    }
    return QStringLiteral("<no assertion>");
}

// --- checksum -----------------------------------------------------------------------

TEST(DBItemChecksum, KnownAnswers)
{
    // Each case pairs an ID with its expected checksum; what names the case in the failure output.
    struct {
        QVariant id;
        quint32 crc;
        const char *what;
    } const cases[] = {
        {VarArrayOf({VarAnsiString(QStringLiteral("123456789"))}), 0x340BC6D9u, "check string, single-byte"},
        {VarArrayOf({VarInteger(1)}), 0x66074786u, "4-byte integer"},
        {VarArrayOf({VarDouble(1.0)}), 0x3807EC16u, "double"},
        {VarArrayOf({VarOleStr(QStringLiteral("AB"))}), 0x3F5C323Cu, "wide text: UTF-16LE"},
        {VarArrayOf({VarAnsiString(QStringLiteral("Привет"))}), 0x2FA05BE0u, "Windows-1251 bytes"},
        {VarArrayOf({VarOleStr(QStringLiteral("Привет"))}), 0x92A24B5Fu, "UTF-16LE of Cyrillic"},
        {VarArrayOf({VarAnsiString(QStringLiteral("A")), VarAnsiString(QStringLiteral("BC"))}), 0x5C7CFCB7u,
         "elements run together: same as ABC"},
        {VarArrayOf({Null(), Null()}), 0xFFFFFFFFu, "no bytes at all"},
        {VarArrayOf(QVariantList{}), 0xFFFFFFFFu, "empty array"},
    };
    // Each ID is wrapped in a fresh item and checked. The rows show that the checksum depends on
    // element type as well as value (integer 1 and double 1 differ, as do single-byte and UTF-16LE
    // text), and that elements run together with no separator, so ["A","BC"] matches "ABC". IDs
    // giving no bytes, [null, null] and [], both keep the all-ones value.
    for (const auto &c : cases) {
        const TDBItem item(c.id, QString());
        EXPECT_EQ(DBItemKeyChecksum(item), c.crc) << c.what;
    }
    // The bare helper must agree with the single-byte string row above and return the same
    // all-ones value on empty input.
    EXPECT_EQ(Crc32NoFinalXor("123456789"), 0x340BC6D9u);
    EXPECT_EQ(Crc32NoFinalXor(QByteArray()), 0xFFFFFFFFu);
}

// --- TDBItemListEx ------------------------------------------------------------------

TEST(DBItemListEx, EqualChecksumsWithDifferentValuesAreBothKept)
{
    // ["A","BC"] and ["AB","C"] feed the same three bytes into the checksum, so they collide; the
    // list has to compare the values behind an equal checksum and keep both.
    TDBItemListEx list;
    auto first = Item({VarAnsiString(QStringLiteral("A")), VarAnsiString(QStringLiteral("BC"))});
    auto second = Item({VarAnsiString(QStringLiteral("AB")), VarAnsiString(QStringLiteral("C"))});
    // Guards the premise: if the checksums differed, this test would prove nothing about
    // collisions.
    ASSERT_EQ(DBItemKeyChecksum(*first), DBItemKeyChecksum(*second));
    EXPECT_TRUE(list.Add(first));
    EXPECT_TRUE(list.Add(second));
    EXPECT_EQ(list.Count(), 2);

    // [null] and [null, null] give no bytes at all, but differ in length.
    EXPECT_NE(list.Add(Item({Null()})), nullptr);
    // [null, null] gives the same empty byte stream as [null], yet its length differs, so it is
    // still a new item.
    EXPECT_NE(list.Add(Item({Null(), Null()})), nullptr);
    EXPECT_EQ(list.Add(Item({Null()})), nullptr) << "equal values are duplicates";
    EXPECT_EQ(list.Count(), 4);
}

// In this list the element type counts: integer 1, double 1, single-byte "x" and wide "x" are four
// different items, while the same type and value again is refused.
TEST(DBItemListEx, TypesCount)
{
    TDBItemListEx list;
    EXPECT_NE(list.Add(Item({VarInteger(1)})), nullptr);
    EXPECT_NE(list.Add(Item({VarDouble(1)})), nullptr);
    EXPECT_NE(list.Add(Item({VarAnsiString(QStringLiteral("x"))})), nullptr);
    EXPECT_NE(list.Add(Item({VarOleStr(QStringLiteral("x"))})), nullptr);
    EXPECT_EQ(list.Add(Item({VarInteger(1)})), nullptr);
    EXPECT_EQ(list.Add(Item({VarOleStr(QStringLiteral("x"))})), nullptr);
    EXPECT_EQ(list.Count(), 4);
}

TEST(DBItemListEx, AskingRecordsNothingAddDoes)
{
    TDBItemListEx list;
    auto item = Item({VarInteger(5), VarOleStr(QStringLiteral("Depot"))});
    // ItemExists only looks: asking twice still answers false and leaves CRCList empty.
    EXPECT_FALSE(list.ItemExists(*item));
    EXPECT_FALSE(list.ItemExists(*item)) << "asking twice must not make the item a duplicate";
    EXPECT_EQ(list.CRCList().Count(), 0);

    // Add records the checksum and takes the unique_ptr, leaving it null.
    EXPECT_TRUE(list.Add(item));
    EXPECT_EQ(item, nullptr) << "the list took the item";
    EXPECT_EQ(list.CRCList().Count(), 1);

    auto again = Item({VarInteger(5), VarOleStr(QStringLiteral("Depot"))});
    EXPECT_TRUE(list.ItemExists(*again));
    // A refused Add leaves the pointer with the caller and does not set its owner list.
    EXPECT_FALSE(list.Add(again));
    ASSERT_NE(again, nullptr) << "a refused item stays the caller's";
    EXPECT_EQ(again->OwnerList(), nullptr);
    EXPECT_EQ(list.GetItem(0)->OwnerList(), &list);

    // Clear empties both the items and the checksum index and resets AllSelected, so the
    // once-refused item is accepted afterwards.
    list.SetAllSelected(true);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.CRCList().Count(), 0);
    EXPECT_FALSE(list.AllSelected());
    EXPECT_TRUE(list.Add(again));
}

// An item asked about and then given another ID is listed under its new one.
TEST(DBItemListEx, AnItemChangedAfterTheAskIsListedByItsNewId)
{
    // The checksum is taken at Add time from the current ID, not kept from the earlier ItemExists,
    // so only [6, "Depot"] is found after the change.
    TDBItemListEx list;
    auto item = Item({VarInteger(5), VarOleStr(QStringLiteral("Depot"))});
    EXPECT_FALSE(list.ItemExists(*item));
    item->SetID(Item({VarInteger(6), VarOleStr(QStringLiteral("Depot"))})->ID());
    EXPECT_TRUE(list.Add(item));
    EXPECT_TRUE(list.ItemExists(*Item({VarInteger(6), VarOleStr(QStringLiteral("Depot"))})));
    EXPECT_FALSE(list.ItemExists(*Item({VarInteger(5), VarOleStr(QStringLiteral("Depot"))})));
    EXPECT_EQ(list.CRCList().Count(), 1);
}

// --- TDBItemList --------------------------------------------------------------------

TEST(DBItemList, ItemExistsComparesValuesOfEqualLength)
{
    // TDBItemList compares element by element: arrays of another length differ without an
    // exception, numbers compare by value across integer, double and 64-bit types, and texts
    // compare by text across single-byte and wide strings.
    TDBItemList list;
    ASSERT_TRUE(list.Add(Item({VarInteger(5), VarInteger(2), VarInteger(9)})));
    // Fewer elements than the listed item: different, no exception.
    EXPECT_FALSE(list.ItemExists(*Item({VarInteger(5), VarInteger(2)})));
    // More elements: different as well.
    EXPECT_FALSE(list.ItemExists(*Item({VarInteger(5), VarInteger(2), VarInteger(9), VarInteger(1)})));
    // Numbers by value whatever their type.
    EXPECT_TRUE(list.ItemExists(*Item({VarDouble(5), VarInteger(2), VarInt64(9)})));
    EXPECT_FALSE(list.ItemExists(*Item({VarInteger(5), VarInteger(2), VarInteger(8)})));

    ASSERT_TRUE(list.Add(Item({VarAnsiString(QStringLiteral("Депо"))})));
    EXPECT_TRUE(list.ItemExists(*Item({VarOleStr(QStringLiteral("Депо"))}))) << "texts by text";
    // Wide "Депо" equals the listed single-byte one, so the list keeps its two items.
    EXPECT_FALSE(list.Add(Item({VarOleStr(QStringLiteral("Депо"))})));
    EXPECT_EQ(list.Count(), 2);
}

TEST(DBItemList, NonArrayIdsCompareAsValues)
{
    // A scalar ID makes the constructor show a message; the sink answers it with IDOK and records
    // its text.
    TRecordingMessageSink sink;
    sink.SetDefaultAnswer(IDOK);
    TMessageSinkScope scope(&sink);
    TDBItemList list;
    ASSERT_TRUE(list.Add(std::make_unique<TDBItem>(QVariant(VarInteger(3)), QStringLiteral("x"))));
    EXPECT_EQ(sink.Count(), 1);
    EXPECT_EQ(sink.Last().Text, QStringLiteral("TDBItem.Create(const mas: Variant): \r mas is not an array"));
    // Scalar IDs still compare by value: a second 3 is refused whatever its name, and a 4 is
    // accepted.
    EXPECT_FALSE(list.Add(std::make_unique<TDBItem>(QVariant(VarInteger(3)), QStringLiteral("y"))));
    EXPECT_TRUE(list.Add(std::make_unique<TDBItem>(QVariant(VarInteger(4)), QStringLiteral("y"))));
}

TEST(DBItemList, IdAndParamLists)
{
    // Russian settings use a comma as the decimal separator. The lists below still write "2.5" and
    // "0.5" with a point, and the check at the end shows the user's separator is back afterwards.
    TFormatSettingsScope russian(RussianFormatSettings());
    TDBItemList list;
    EXPECT_EQ(list.GetIDList(), QString());
    EXPECT_EQ(list.KeyFieldName(), QStringLiteral("ID"));
    EXPECT_EQ(list.PosSubParam(), -1);
    // Element 0 gives the ID list; texts are joined as they stand, so "a,b" and "c" give "a,b,c".
    list.Add(Item({VarInteger(1), VarOleStr(QStringLiteral("a,b")), VarDouble(0.5)}));
    list.Add(Item({VarDouble(2.5), VarAnsiString(QStringLiteral("c")), VarInteger(7)}));
    EXPECT_EQ(list.GetIDList(), QStringLiteral("1,2.5"));
    EXPECT_EQ(list.GetsParamList(0), QStringLiteral("1,2.5"));
    EXPECT_EQ(list.GetsParamList(1), QStringLiteral("a,b,c"));
    EXPECT_EQ(list.GetsParamList(2), QStringLiteral("0.5,7"));
    EXPECT_EQ(FormatSettings().DecimalSeparator, QLatin1Char(',')) << "the user's separator stays";

    // Indexes outside 0..2 raise an assertion naming the index, for -1 as well as for 3.
    EXPECT_TRUE(AssertionText([&] { list.GetsParamList(3); })
                    .startsWith(QStringLiteral("TDBItemList.GetsParamList: Incorrect index ind = 3\n")));
    EXPECT_TRUE(AssertionText([&] { list.GetsParamList(-1); })
                    .startsWith(QStringLiteral("TDBItemList.GetsParamList: Incorrect index ind = -1\n")));

    // The sink must be in place before the scalar item is built, because its constructor shows a
    // message.
    TRecordingMessageSink sink;
    sink.SetDefaultAnswer(IDOK);
    TMessageSinkScope scope(&sink);
    TDBItemList scalar;
    scalar.Add(std::make_unique<TDBItem>(QVariant(VarInteger(3)), QString()));
    EXPECT_TRUE(AssertionText([&] { scalar.GetsParamList(0); })
                    .startsWith(QStringLiteral("TDBItemList.GetsParamList: Param is not VarArray")));
    EXPECT_FALSE(TDBItemList::GetAllText().isEmpty());
}

// --- TDBItem ------------------------------------------------------------------------

TEST(DBItem, CaptionsAndTexts)
{
    // The integer constructor makes a numbered item whose caption is "[7] Depot". The full text
    // writes each ID element followed by a space inside the brackets.
    const TDBItem numbered(7, QStringLiteral("Depot"));
    EXPECT_EQ(numbered.GetCaption(), QStringLiteral("[7] Depot"));
    EXPECT_EQ(numbered.GetFullText(), QStringLiteral("[7 ] Depot"));
    EXPECT_DOUBLE_EQ(numbered.GetID(), 7);

    // With three arguments the second is the caption and the third the name; the full text ignores
    // the caption and uses the name.
    const TDBItem captioned(VarArrayOf({VarInteger(5)}), QStringLiteral("My caption"), QStringLiteral("Depot"));
    EXPECT_EQ(captioned.GetCaption(), QStringLiteral("My caption"));
    EXPECT_EQ(captioned.GetFullText(), QStringLiteral("[5 ] Depot"));

    const TDBItem plain(VarArrayOf({VarInteger(5), VarOleStr(QStringLiteral("x"))}), QStringLiteral("Depot"));
    EXPECT_EQ(plain.GetCaption(), QStringLiteral("Depot"));
    EXPECT_EQ(plain.GetFullText(), QStringLiteral("[5 x ] Depot"));

    // With four arguments the second is the field for find.
    const TDBItem full(VarArrayOf({VarInteger(5)}), QStringLiteral("FF"), QStringLiteral("C"), QStringLiteral("N"));
    EXPECT_EQ(full.GetFieldForFind(), QStringLiteral("FF"));

    // A default item is a marker and numbered, and its GetID is -1.
    const TDBItem blank;
    EXPECT_TRUE(blank.Marker());
    EXPECT_TRUE(blank.Numbered());
    EXPECT_DOUBLE_EQ(blank.GetID(), -1);

    TDBItem target;
    const TDBItem source(VarArrayOf({VarInteger(9)}), QStringLiteral("src"));
    // Assign copies caption, name and the marker flag, so the default target stops being a marker.
    target.Assign(captioned);
    EXPECT_EQ(target.GetCaption(), QStringLiteral("My caption"));
    EXPECT_EQ(target.Name(), QStringLiteral("Depot"));
    EXPECT_FALSE(target.Marker()) << "the marker flag is copied too";
    // Assign also replaces the ID: 1 becomes 9.
    TDBItem copy(VarArrayOf({VarInteger(1)}), QString());
    copy.Assign(source);
    EXPECT_FALSE(copy.Marker());
    EXPECT_DOUBLE_EQ(copy.GetID(), 9);
}

TEST(DBItem, GetIdErrors)
{
    TRecordingMessageSink sink;
    sink.SetDefaultAnswer(IDOK);
    TMessageSinkScope scope(&sink);
    // Returns the message of the Exception that GetID throws, or a marker when it returns
    // normally.
    auto message = [](const TDBItem &item) {
        try {
            item.GetID();
        } catch (const Exception &e) {
            return e.message();
        }
        return QStringLiteral("<none>");
    };
    // Each invalid ID gets its own message: an empty variant, a scalar, and an array with no
    // elements.
    EXPECT_EQ(message(TDBItem(Unassigned(), QString())), QStringLiteral("TDBItem.GetID: \rVarIsEmpty"));
    EXPECT_EQ(message(TDBItem(VarInteger(1), QString())), QStringLiteral("TDBItem.GetID: Param is not array"));
    EXPECT_EQ(message(TDBItem(VarArrayOf(QVariantList{}), QString())),
              QStringLiteral("TDBItem.GetID: no elements in array"));
}

// --- TCardinalList ------------------------------------------------------------------

TEST(CardinalList, UnsignedOrderFirstOccurrenceAndGrowth)
{
    // Values are kept in unsigned order, so 0xFFFFFFFF sorts after 1 rather than as -1; Add
    // returns false for a new value.
    TCardinalList list;
    EXPECT_FALSE(list.Add(0xFFFFFFFFu));
    EXPECT_FALSE(list.Add(1));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0), 1u);
    EXPECT_EQ(list.Items(1), 0xFFFFFFFFu);
    int index = -1;
    // Add returns true for a value already present and reports its index without inserting it
    // again.
    EXPECT_TRUE(list.Add(1, index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(list.Count(), 2);
    // Find reports where a missing value would go: 5 lies between 1 and 0xFFFFFFFF, so index 1.
    EXPECT_FALSE(list.Find(5, index));
    EXPECT_EQ(index, 1);

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // Clear releases the storage as well, so the capacity starts again from 0.
    EXPECT_EQ(list.Capacity(), 0);
    QList<int> capacities;
    for (quint32 v = 0; v < 100; ++v) {
        const int before = list.Capacity();
        list.Add(v * 7919u);
        if (list.Capacity() != before)
            capacities << list.Capacity();
    }
    // The steps grow by 4 up to 12, by 16 up to 76, then by a quarter of the current capacity: 76
    // + 19 = 95 and 95 + 23 = 118.
    EXPECT_EQ(capacities, (QList<int>{4, 8, 12, 28, 44, 60, 76, 95, 118}));
    // v * 7919 stays below 2^32 for v < 100, so the 100 values are distinct and must come out
    // strictly ascending.
    for (int i = 1; i < list.Count(); ++i)
        EXPECT_LT(list.Items(i - 1), list.Items(i));
}

// --- builders over data sets ---------------------------------------------------------

class DBItemBuilderTest : public ::testing::Test {
protected:
    // Every test gets an integer ID field and a 20-character NAME field, and the sink answers any
    // message with IDOK.
    void SetUp() override
    {
        m_sink.SetDefaultAnswer(IDOK);
        m_data.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        m_data.FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
        m_data.CreateDataSet();
    }
    // Row i gets ID i % distinct and name "n<i>", so Fill(12, 4) gives IDs 0, 1, 2, 3 three times
    // each.
    void Fill(int rows, int distinct)
    {
        for (int i = 0; i < rows; ++i)
            m_data.AppendRecord({i % distinct, QStringLiteral("n%1").arg(i)});
    }
    // The builder counts each call and lets m_onBuild react to the running count. It makes each
    // item from the first field as a one-element ID and the second field as its name.
    TDBItemCreation Creation()
    {
        return [this](const QList<TField *> &fields) {
            ++m_built;
            if (m_onBuild)
                m_onBuild(m_built);
            return std::make_unique<TDBItem>(VarArrayOf({VarInteger(fields.at(0)->AsInteger())}),
                                             fields.at(1)->AsString());
        };
    }

    TRecordingMessageSink m_sink;
    // Declared after m_sink, so the sink exists when the scope installs it and the scope is
    // destroyed before the sink.
    TMessageSinkScope m_scope{&m_sink};
    TClientDataSet m_data;
    // Number of items the builder has made so far; passed to m_onBuild.
    int m_built = 0;
    std::function<void(int)> m_onBuild;
};

TEST_F(DBItemBuilderTest, DataSetGivesEveryRowAndKeepsThePlace)
{
    // There are ten distinct IDs over 250 rows. Loading must keep duplicates, so all 250 arrive.
    Fill(250, 10);
    m_data.SetRecNo(42);
    TDBItemListEx list;
    list.DBItemOfDataSet(&m_data, Creation());
    EXPECT_EQ(list.Count(), 250) << "no duplicate test while loading";
    // The builder restores the record position and re-enables controls. RecNo 42 is row index 41,
    // named "n41", and that item becomes the current one.
    EXPECT_EQ(m_data.RecNo(), 42);
    EXPECT_FALSE(m_data.ControlsDisabled());
    ASSERT_NE(list.CurrentItem(), nullptr);
    EXPECT_EQ(list.CurrentItem()->Name(), QStringLiteral("n41"));
    EXPECT_EQ(list.GetItem(249)->OwnerList(), &list);
    // The loaded items take part in the duplicate test afterwards.
    EXPECT_FALSE(list.Add(Item({VarInteger(3)})));

    // A null data set and an empty creation callback are each refused with an assertion naming the
    // argument.
    EXPECT_TRUE(AssertionText([&] { list.DBItemOfDataSet(nullptr, Creation()); })
                    .startsWith(QStringLiteral("TDBItem.DBItemOfDataSet: AInDataSet = nil")));
    EXPECT_TRUE(AssertionText([&] { list.DBItemOfDataSet(&m_data, TDBItemCreation()); })
                    .startsWith(QStringLiteral("TDBItem.DBItemOfDataSet: ADBItemCreation = nil")));
}

TEST_F(DBItemBuilderTest, CancellingTheProgressKeepsItemsAndRaisesUserBreak)
{
    // Distinct IDs make every row yield an item; the hook presses Cancel on the progress form when
    // the 150th item is built.
    Fill(450, 450);
    m_data.SetRecNo(10);
    m_onBuild = [](int built) {
        if (built != 150)
            return;
        // Looks through the open forms for the progress window by class and presses its btnCancel.
        for (TCustomForm *form : Screen()->FormList()) {
            if (form->InheritsFrom(QStringLiteral("TDastrelProgressForm")))
                ClickButton(form, QStringLiteral("btnCancel"));
        }
    };
    TDBItemList list;
    bool userBreak = false;
    // The cancel arrives as an exception that IsUserBreak recognises; items already built stay in
    // the list.
    try {
        list.DBItemOfDataSet(&m_data, Creation());
    } catch (const Exception &e) {
        userBreak = IsUserBreak(e);
    }
    EXPECT_TRUE(userBreak);
    EXPECT_EQ(list.Count(), 200) << "the step after row 200 sees the cancel";
    // The record position and controls are restored even though the load ended with an exception.
    EXPECT_EQ(m_data.RecNo(), 10);
    EXPECT_FALSE(m_data.ControlsDisabled());
}

TEST_F(DBItemBuilderTest, GroupGivesOneItemPerDistinctKey)
{
    // There are 12 detail rows with IDs 0..3 and two master rows; both positions are set so the
    // test can check they are restored.
    Fill(12, 4);
    TClientDataSet master;
    master.FieldDefs().Add(QStringLiteral("G"), ftInteger);
    master.CreateDataSet();
    master.AppendRecord({1});
    master.AppendRecord({2});
    master.First();
    m_data.SetRecNo(5);

    TDBItemList byKey;
    // The key list is trimmed, and only the first detail row for each ID value yields an item: n0
    // to n3.
    byKey.DBItemsOfGroup(&master, &m_data, QStringLiteral(" ID "), Creation());
    ASSERT_EQ(byKey.Count(), 4);
    EXPECT_EQ(byKey.GetItem(0)->Name(), QStringLiteral("n0")) << "the first row of a key gives the item";
    EXPECT_EQ(byKey.GetItem(3)->Name(), QStringLiteral("n3"));
    EXPECT_EQ(m_data.RecNo(), 5);
    EXPECT_EQ(master.RecNo(), 1);

    TDBItemList all;
    // An empty key list skips the distinct test, so 12 detail rows under each of 2 master rows
    // give 24 items.
    all.DBItemsOfGroup(&master, &m_data, QString(), Creation());
    EXPECT_EQ(all.Count(), 24) << "without keys every detail row under every master row";

    m_data.SetName(QStringLiteral("Detail"));
    // An unknown key field is reported with the detail set's name and the field name; null master
    // or detail sets are refused with their own messages.
    EXPECT_TRUE(AssertionText([&] { all.DBItemsOfGroup(&master, &m_data, QStringLiteral("ID,NOPE"), Creation()); })
                    .startsWith(QStringLiteral("TDBItem.DBItemsOfGroup: field Detail.NOPE = nil")));
    EXPECT_TRUE(AssertionText([&] { all.DBItemsOfGroup(nullptr, &m_data, QString(), Creation()); })
                    .startsWith(QStringLiteral("TDBItem.DBItemsOfGroup: AMasterDataSet = nil")));
    EXPECT_TRUE(AssertionText([&] { all.DBItemsOfGroup(&master, nullptr, QString(), Creation()); })
                    .startsWith(QStringLiteral("TDBItem.DBItemsOfGroup: ADetailDataSet = nil")));
}

} // namespace

// --- card numbers of up to 19 digits ------------------------------------------------------

// Card numbers are keys of up to 19 digits: neighbours above 2^53 and 19-digit
// numbers are told apart and sent with every digit.
TEST(DBItemList, CardNumbersStayWhole)
{
    // 9007199254740992 is 2^53, above which a double holds only even integers. As a double,
    // 9007199254740993 would round to its neighbour, and the two keys would merge if compared as
    // doubles.
    const qint64 cards[] = {7826010000000001LL, 7826010000000002LL, 9007199254740992LL, 9007199254740993LL,
                            7826010000000000001LL, 7826010000000000002LL, 70000001LL};
    TDBItemList list;
    QStringList texts;
    for (const qint64 card : cards) {
        // Every card must be accepted, and its decimal text is collected to compare the ID and
        // parameter lists digit for digit.
        EXPECT_TRUE(list.Add(Item({VarInt64(card), VarOleStr(QStringLiteral("holder"))}, QStringLiteral("card"))))
            << card << " is not a duplicate of another card";
        texts << QString::number(card);
    }
    EXPECT_EQ(list.Count(), int(std::size(cards)));
    EXPECT_EQ(list.GetIDList(), texts.join(u','));
    EXPECT_EQ(list.GetsParamList(0), texts.join(u','));
    for (int i = 0; i < list.Count(); ++i) {
        // Each ID comes back as a qint64 equal to the card, not as a double.
        EXPECT_EQ(list.GetItem(i)->GetIDValue(), QVariant(cards[i]));
        EXPECT_EQ(list.GetItem(i)->GetIDValue().typeId(), QMetaType::LongLong);
    }
    // The same card again, as a 64-bit or a 32-bit integer, is a duplicate.
    EXPECT_FALSE(list.Add(Item({VarInt64(9007199254740993LL), VarOleStr(QStringLiteral("holder"))})));
    // 70000001 as a 32-bit integer equals the 64-bit one by value and is refused.
    EXPECT_FALSE(list.Add(Item({VarInteger(70000001), VarOleStr(QStringLiteral("holder"))})));

    // The checksum list tells the cards apart as well; only the exact repeat is refused.
    TDBItemListEx unique;
    for (const qint64 card : cards)
        EXPECT_TRUE(unique.Add(Item({VarInt64(card)}))) << card;
    EXPECT_FALSE(unique.Add(Item({VarInt64(9007199254740993LL)})));
}

TEST(DBItemList, KeyNumbers)
{
    // value is the input, number is the expected result with its type, and text is the expected
    // KeyNumberText output.
    struct {
        QVariant value;
        QVariant number;
        QString text;
    } const cases[] = {
        {VarInt64(7826010000000000001LL), qint64(7826010000000000001LL), QStringLiteral("7826010000000000001")},
        {VarInteger(-5), qint64(-5), QStringLiteral("-5")},
        {VarDouble(70000001.0), qint64(70000001), QStringLiteral("70000001")},
        {VarDouble(2.5), 2.5, QStringLiteral("2.5")},
        {VarOleStr(QStringLiteral(" 9007199254740993 ")), qint64(9007199254740993LL), QStringLiteral("9007199254740993")},
        {VarOleStr(QStringLiteral("0.25")), 0.25, QStringLiteral("0.25")},
    };
    // Under comma-separated Russian settings, "0.25" still parses with a point and 2.5 still
    // prints as "2.5".
    TFormatSettingsScope russian(RussianFormatSettings());
    // Whole numbers come back as qint64, even from the double 70000001.0 or from padded text;
    // fractional ones come back as double.
    for (const auto &c : cases) {
        bool ok = false;
        const QVariant number = KeyNumber(c.value, &ok);
        EXPECT_TRUE(ok) << c.text.toStdString();
        EXPECT_EQ(number, c.number) << c.text.toStdString();
        EXPECT_EQ(number.typeId(), c.number.typeId()) << c.text.toStdString();
        EXPECT_EQ(KeyNumberText(number), c.text);
    }
    bool ok = true;
    // Non-numeric text yields null with ok false, while null input yields null with ok true.
    EXPECT_TRUE(KeyNumber(VarOleStr(QStringLiteral("abc")), &ok).isNull());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(KeyNumber(Null(), &ok).isNull());
    EXPECT_TRUE(ok);
}

TEST(DBItem, CardNumberCaption)
{
    // The full text shows all 19 digits, not a rounded double.
    const TDBItem card(VarArrayOf({VarInt64(7826010000000000001LL)}), QStringLiteral("card"));
    EXPECT_EQ(card.GetFullText(), QStringLiteral("[7826010000000000001 ] card"));
}
