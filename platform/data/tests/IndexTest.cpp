#include "TestData.h"

#include <gtest/gtest.h>

namespace {

TEST(Index, IndexFieldNamesSortOverSeveralFields)
{
    auto ds = MakeDataSet({
        {1, "b", 2, QDate(), false, "-"},
        {2, "a", 2, QDate(), false, "-"},
        {3, "B", 1, QDate(), false, "-"},
        {4, "a", 1, QDate(), false, "-"},
        {5, nullptr, 3, QDate(), false, "-"},
    });
    ds->SetIndexFieldNames(QStringLiteral("NAME;AMOUNT"));
    // Null first; letters without case first, then lower case before upper case.
    EXPECT_EQ(Column(*ds, "ID"), QStringList({"5", "4", "2", "1", "3"}));
    EXPECT_EQ(ds->RecNo(), 4); // the current record (ID 1) stays current
    ds->SetIndexFieldNames(QStringLiteral("amount;ID"));
    EXPECT_EQ(Column(*ds, "ID"), QStringList({"3", "4", "1", "2", "5"}));
    // A posted row moves to its place; the cursor follows it.
    ds->First();
    ds->Edit();
    ds->FieldByName(QStringLiteral("AMOUNT"))->SetAsFloat(2.5);
    ds->Post();
    EXPECT_EQ(Column(*ds, "ID"), QStringList({"4", "1", "2", "3", "5"}));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
    EXPECT_EQ(ds->RecNo(), 4);
    ds->SetIndexFieldNames(QString());
    EXPECT_EQ(Column(*ds, "ID"), QStringList({"1", "2", "3", "4", "5"}));
    EXPECT_THROW(ds->SetIndexFieldNames(QStringLiteral("NOPE")), EDatabaseError);
    EXPECT_TRUE(ds->IndexFieldNames().isEmpty());
}

TEST(Index, NamedIndexesWithOptions)
{
    auto ds = MakeDataSet({
        {1, "b", 2, QDate(), false, "-"},
        {2, "A", 2, QDate(), false, "-"},
        {3, "B", 1, QDate(), false, "-"},
        {4, "a", 1, QDate(), false, "-"},
    });
    ds->AddIndex(QStringLiteral("ByName"), QStringLiteral("NAME;ID"), ixCaseInsensitive);
    ds->AddIndex(QStringLiteral("ByIdDesc"), QStringLiteral("ID"), ixDescending);
    ds->AddIndex(QStringLiteral("Mixed"), QStringLiteral("NAME;ID"), {}, QStringLiteral("ID"), QStringLiteral("NAME"));
    ds->SetIndexName(QStringLiteral("byname"));
    EXPECT_EQ(Column(*ds, "ID"), QStringList({"2", "4", "1", "3"}));
    ds->SetIndexName(QStringLiteral("ByIdDesc"));
    EXPECT_EQ(Column(*ds, "ID"), QStringList({"4", "3", "2", "1"}));
    ds->SetIndexName(QStringLiteral("Mixed"));
    EXPECT_EQ(Column(*ds, "ID"), QStringList({"4", "2", "3", "1"}));
    EXPECT_EQ(ds->CurrentIndexFields(), QLatin1String("NAME;ID"));
    EXPECT_THROW(ds->SetIndexName(QStringLiteral("Missing")), EDatabaseError);
    EXPECT_EQ(ds->IndexName(), QLatin1String("Mixed"));
}

TEST(Index, UniqueIndexRefusesADuplicatePost)
{
    TClientDataSet ds;
    ds.SetName(QStringLiteral("Items"));
    ds.FieldDefs().Add(QStringLiteral("RCHECK"), ftString, 1);
    ds.FieldDefs().Add(QStringLiteral("KEY1"), ftInteger);
    ds.FieldDefs().Add(QStringLiteral("KEY2"), ftString, 10);
    ds.AddIndex(QStringLiteral("Unique_Index"), QStringLiteral("KEY1;KEY2"), ixUnique);
    ds.SetIndexName(QStringLiteral("Unique_Index"));
    ds.CreateDataSet();
    ds.AppendRecord({QStringLiteral("+"), 1, QStringLiteral("a")});
    ds.AppendRecord({QStringLiteral("+"), 1, QStringLiteral("b")});
    ds.AppendRecord({QStringLiteral("+"), 0, QStringLiteral("z")});

    ds.Append();
    ds.FieldByName(QStringLiteral("KEY1"))->SetAsInteger(1);
    ds.FieldByName(QStringLiteral("KEY2"))->SetAsString(QStringLiteral("a"));
    try {
        ds.Post();
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(),
                  QLatin1String("TClientDataSet.Post: Items: Key violation: index 'Unique_Index' already holds this key"));
    }
    EXPECT_EQ(ds.State(), dsInsert);
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(Column(ds, "KEY2"), QStringList({"z", "a", "b"}));

    // An edit that would duplicate a key is refused and the row keeps its values.
    ds.Locate(QStringLiteral("KEY2"), QStringLiteral("b"));
    ds.Edit();
    ds.FieldByName(QStringLiteral("KEY2"))->SetAsString(QStringLiteral("a"));
    EXPECT_THROW(ds.Post(), EDatabaseError);
    ds.Cancel();
    EXPECT_EQ(Column(ds, "KEY2"), QStringList({"z", "a", "b"}));

    // The unique index also holds while another index orders the rows.
    ds.SetIndexFieldNames(QStringLiteral("KEY2"));
    EXPECT_THROW(ds.AppendRecord({QStringLiteral("+"), 0, QStringLiteral("z")}), EDatabaseError);
    EXPECT_EQ(ds.RecordCount(), 3);
    ds.AppendRecord({QStringLiteral("+"), 2, QStringLiteral("a")});
    EXPECT_EQ(ds.RecordCount(), 4);
}

} // namespace
