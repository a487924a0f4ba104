#include "TestData.h"

#include "data/DataSource.h"

#include <gtest/gtest.h>

namespace {

TEST(MasterDetail, DetailShowsTheRowsOfTheMasterRecord)
{
    TClientDataSet master;
    master.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    master.CreateDataSet();
    for (int id : {1, 2, 3})
        master.AppendRecord({id});
    master.First();
    TDataSource masterSource;
    masterSource.SetDataSet(&master);

    TClientDataSet detail;
    detail.FieldDefs().Add(QStringLiteral("ID_GROUP"), ftInteger);
    detail.FieldDefs().Add(QStringLiteral("NAME"), ftString, 10);
    detail.SetIndexFieldNames(QStringLiteral("ID_GROUP;NAME"));
    detail.CreateDataSet();
    detail.AppendRecord({2, QStringLiteral("b2")});
    detail.AppendRecord({1, QStringLiteral("z1")});
    detail.AppendRecord({1, QStringLiteral("a1")});
    detail.SetMasterSource(&masterSource);
    detail.SetMasterFields(QStringLiteral("ID"));

    EXPECT_EQ(Column(detail, "NAME"), QStringList({"a1", "z1"}));
    EXPECT_EQ(master.DetailDataSets(), QList<TDataSet *>({&detail}));
    master.Next();
    EXPECT_EQ(Column(detail, "NAME"), QStringList({"b2"}));
    master.Next();
    EXPECT_TRUE(detail.IsEmpty());

    // A new detail record takes its master's key.
    detail.Append();
    detail.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("c3"));
    detail.Post();
    EXPECT_EQ(detail.FieldByName(QStringLiteral("ID_GROUP"))->AsInteger(), 3);
    EXPECT_EQ(Column(detail, "NAME"), QStringList({"c3"}));

    // While the master's controls are off the detail waits, then follows.
    master.DisableControls();
    master.First();
    EXPECT_EQ(Column(detail, "NAME"), QStringList({"c3"}));
    master.EnableControls();
    EXPECT_EQ(Column(detail, "NAME"), QStringList({"a1", "z1"}));

    master.Close();
    EXPECT_TRUE(detail.IsEmpty());
    detail.SetMasterSource(nullptr);
    EXPECT_EQ(detail.RecordCount(), 4);
    EXPECT_TRUE(master.DetailDataSets().isEmpty());
}

} // namespace
