// The TDBITEM collections built from item lists and from query rows.

#include "EngineTestSupport.h"
#include "uOracleBaseTypes.h"

#include "uItemID.h"

#include "data/ClientDataSet.h"
#include "ora/OraSession.h"
#include "rtl/Exception.h"
#include "rtl/Variant.h"
#include "server/ServerDatabase.h"
#include "server/ServerPackages.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The suite shares one server database file in a temporary folder, and each test connects its own
// session to it as QEL.
class OracleTypesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterServerPackages();
        s_dir = new QTemporaryDir;
        InitServerDatabase(s_dir->filePath(QStringLiteral("types.db")), false);
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        m_session.SetServer(s_dir->filePath(QStringLiteral("types.db")));
        m_session.SetUsername(QStringLiteral("QEL"));
        m_session.Connect();
    }
    // Returns element i of the MYARRAY attribute of the parameter's array object; the tests check
    // it against Array() to show that both hold the same items.
    static const TOraObject &Element(const TOracleDBItem &param, int i)
    {
        return param.ArrayObject()->AttrAsArray(QStringLiteral("MYARRAY")).ItemAsObject(i);
    }

    static QTemporaryDir *s_dir;
    TOraSession m_session;
};

QTemporaryDir *OracleTypesTest::s_dir = nullptr;

// An empty list gives size 0 for both the plain array and MYARRAY.
TEST_F(OracleTypesTest, EmptyListGivesEmptyCollections)
{
    TDBItemList list;
    TOracleDBItem param(&m_session, -1, &list, QStringLiteral("QEL"));
    EXPECT_EQ(param.Array().Size(), 0);
    EXPECT_EQ(param.ArrayObject()->AttrAsArray(QStringLiteral("MYARRAY")).Size(), 0);
}

TEST_F(OracleTypesTest, ListItemsAndTheirSubIds)
{
    TDBItemList list;
    list.Add(std::make_unique<TDBItem>(VarArrayOf({12.0, 5.0}), QStringLiteral("first")));
    list.Add(std::make_unique<TDBItem>(VarArrayOf({13.0}), QStringLiteral("second")));            // no sub-ID
    list.Add(std::make_unique<TDBItem>(VarArrayOf({14.0, QStringLiteral("x")}), QStringLiteral("third"))); // not numeric
    auto withFind = std::make_unique<TDBItem>(VarArrayOf({15.0, 7.0}), QStringLiteral("F15"), QStringLiteral("Caption"),
                                              QStringLiteral("fourth"));
    list.Add(std::move(withFind));
    TOracleDBItem param(&m_session, 1, &list, QStringLiteral("QEL"));
    ASSERT_EQ(param.Array().Size(), 4);
    // FIELD_FOR_FIND falls back to the ID as text when an item has no find field of its own; "F15"
    // is the fourth item's own value.
    const struct {
        double id;
        const char *find;
        QVariant subId;
    } expected[] = {{12, "12", 5.0}, {13, "13", QVariant()}, {14, "14", QVariant()}, {15, "F15", 7.0}};
    for (int i = 0; i < 4; ++i) {
        // The plain array element and the MYARRAY element must both meet the same expectations.
        for (const TOraObject *item : {&param.Array().ItemAsObject(i), &Element(param, i)}) {
            EXPECT_EQ(item->AttrAsFloat(QStringLiteral("ID")), expected[i].id) << i;
            EXPECT_EQ(item->AttrAsString(QStringLiteral("FIELD_FOR_FIND")), QString::fromLatin1(expected[i].find)) << i;
            // An item without a usable sub-ID sends NULL, never the one before it.
            EXPECT_EQ(item->AttrIsNull(QStringLiteral("SUB_ID")), !expected[i].subId.isValid()) << i;
            if (expected[i].subId.isValid()) {
                EXPECT_EQ(item->AttrAsFloat(QStringLiteral("SUB_ID")), expected[i].subId.toDouble()) << i;
            }
        }
    }
    // NAME comes from the item's name, and CAPTION is compared with the caption that the list
    // returns for the fourth item.
    EXPECT_EQ(Element(param, 0).AttrAsString(QStringLiteral("NAME")), QStringLiteral("first"));
    EXPECT_EQ(Element(param, 3).AttrAsString(QStringLiteral("CAPTION")), list.GetItem(3)->GetCaption());
}

// A schema other than QEL makes construction throw.
TEST_F(OracleTypesTest, UnknownSchemaFailsBeforeAnythingIsMade)
{
    TDBItemList list;
    EXPECT_ANY_THROW(TOracleDBItem(&m_session, -1, &list, QStringLiteral("OTHER")));
}

namespace {

// Five rows, all marked "+" in RCHECK, with IDs 10 to 50, names n1 to n5 and captions c1 to c5.
std::unique_ptr<TClientDataSet> MakeQuery()
{
    auto q = std::make_unique<TClientDataSet>();
    q->SetName(QStringLiteral("PosQuery"));
    q->FieldDefs().Add(QStringLiteral("RCHECK"), ftString, 1);
    q->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    q->FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
    q->FieldDefs().Add(QStringLiteral("CAPTION"), ftString, 20);
    q->CreateDataSet();
    for (int id = 1; id <= 5; ++id)
        q->AppendRecord({QStringLiteral("+"), id * 10, QStringLiteral("n%1").arg(id), QStringLiteral("c%1").arg(id)});
    return q;
}

} // namespace

TEST_F(OracleTypesTest, QueryFromItsThirdRowWithFallbackFields)
{
    auto q = MakeQuery();
    // With the data set at record 3, only records 3 to 5 go into the array, which gives the three
    // elements below.
    q->SetRecNo(3);
    // NO_FIND and NO_SUB are not fields of the data set, so each item takes its ID as the sub-ID
    // and the ID's text as the find field.
    TOracleDBItem param(&m_session, QStringLiteral("RCHECK"), QStringLiteral("CAPTION"), QStringLiteral("NAME"),
                        QStringLiteral("ID"), QStringLiteral("NO_FIND"), QStringLiteral("NO_SUB"), q.get(), QStringLiteral("QEL"));
    ASSERT_EQ(param.Array().Size(), 3);
    for (int i = 0; i < 3; ++i) {
        const TOraObject &item = Element(param, i);
        // Element 0 is record 3, so its ID is (0 + 3) * 10 = 30.
        const int id = (i + 3) * 10;
        EXPECT_EQ(item.AttrAsFloat(QStringLiteral("ID")), id);
        EXPECT_EQ(item.AttrAsFloat(QStringLiteral("SUB_ID")), id) << "a missing sub-ID field sends the ID";
        EXPECT_EQ(item.AttrAsString(QStringLiteral("FIELD_FOR_FIND")), QString::number(id));
        EXPECT_EQ(item.AttrAsString(QStringLiteral("NAME")), QStringLiteral("n%1").arg(i + 3));
        EXPECT_EQ(item.AttrAsString(QStringLiteral("CAPTION")), QStringLiteral("c%1").arg(i + 3));
    }
}

// A null data set, and a check field that the data set lacks, each raise EAssertionFailed with a
// message naming the constructor.
TEST_F(OracleTypesTest, QueryAssertions)
{
    auto q = MakeQuery();
    try {
        TOracleDBItem(&m_session, QStringLiteral("RCHECK"), QStringLiteral("CAPTION"), QStringLiteral("NAME"),
                      QStringLiteral("ID"), QString(), QString(), nullptr, QStringLiteral("QEL"));
        ADD_FAILURE();
    } catch (const EAssertionFailed &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("uOracleBaseTypes.TOracleDBItem.Create: pMainDataSet=nil!!!")));
    }
    try {
        TOracleDBItem(&m_session, QStringLiteral("MARK"), QStringLiteral("CAPTION"), QStringLiteral("NAME"),
                      QStringLiteral("ID"), QString(), QString(), q.get(), QStringLiteral("QEL"));
        ADD_FAILURE();
    } catch (const EAssertionFailed &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("uOracleBaseTypes.TOracleDBItem.Create: поле PosQuery.MARK =nil!!!")));
    }
}
