#include "data/ClientDataSet.h"

#include <gtest/gtest.h>

namespace {

class Aggregates : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.FieldDefs().Add(QStringLiteral("SERVICE"), ftString, 60);
        ds.FieldDefs().Add(QStringLiteral("AMOUNT"), ftFloat);
        ds.FieldDefs().Add(QStringLiteral("PRICE"), ftFloat);
        ds.AddIndex(QStringLiteral("Index_SRV"), QStringLiteral("SERVICE;"));
        ds.SetIndexName(QStringLiteral("Index_SRV"));
        sum = ds.AddAggregateField(QStringLiteral("agrSRVAmouunt"), QStringLiteral("SUM(AMOUNT)"), 1,
                                   QStringLiteral("Index_SRV"));
        avg = ds.AddAggregateField(QStringLiteral("avgPrice"), QStringLiteral("avg( [PRICE] )"), 1,
                                   QStringLiteral("Index_SRV"));
        count = ds.AddAggregateField(QStringLiteral("cnt"), QStringLiteral("COUNT(*)"), 1, QStringLiteral("Index_SRV"));
        minPrice = ds.AddAggregateField(QStringLiteral("minPrice"), QStringLiteral("MIN(PRICE)"), 1,
                                        QStringLiteral("Index_SRV"));
        maxName = ds.AddAggregateField(QStringLiteral("maxName"), QStringLiteral("MAX(SERVICE)"));
        total = ds.Aggregates().Add(QStringLiteral("Total"), QStringLiteral("SUM(AMOUNT)"));
        total->SetActive(true);
        ds.SetAggregatesActive(true);
        ds.CreateDataSet();
        ds.AppendRecord({QStringLiteral("Fuel"), 10.0, 50.0});
        ds.AppendRecord({QStringLiteral("Wash"), 1.0, 300.0});
        ds.AppendRecord({QStringLiteral("Fuel"), 20.0, 52.0});
        ds.AppendRecord({QStringLiteral("Oil"), 2.0, QVariant()});
        ds.First();
    }

    TClientDataSet ds;
    TAggregateField *sum = nullptr;
    TAggregateField *avg = nullptr;
    TAggregateField *count = nullptr;
    TAggregateField *minPrice = nullptr;
    TAggregateField *maxName = nullptr;
    TAggregate *total = nullptr;
};

TEST_F(Aggregates, GroupValuesFollowTheCurrentRecord)
{
    EXPECT_EQ(ds.FieldByName(QStringLiteral("SERVICE"))->AsString(), QLatin1String("Fuel"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("AGRSRVAMOUUNT")), sum);
    EXPECT_FALSE(ds.Fields().contains(sum));
    EXPECT_DOUBLE_EQ(sum->AsFloat(), 30.0);
    EXPECT_DOUBLE_EQ(avg->AsFloat(), 51.0);
    EXPECT_EQ(count->AsInteger(), 2);
    EXPECT_DOUBLE_EQ(minPrice->AsFloat(), 50.0);
    EXPECT_EQ(maxName->AsString(), QLatin1String("Wash")); // level 0: every row
    EXPECT_DOUBLE_EQ(total->Value().toDouble(), 33.0);
    ds.Next();
    ds.Next();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("SERVICE"))->AsString(), QLatin1String("Oil"));
    EXPECT_DOUBLE_EQ(sum->AsFloat(), 2.0);
    EXPECT_TRUE(avg->IsNull()); // no price in the group
    EXPECT_TRUE(minPrice->IsNull());
    EXPECT_EQ(count->AsInteger(), 1);
}

TEST_F(Aggregates, KeptCurrentAcrossInsertEditAndDelete)
{
    ds.Append();
    ds.FieldByName(QStringLiteral("SERVICE"))->SetAsString(QStringLiteral("Fuel"));
    ds.FieldByName(QStringLiteral("AMOUNT"))->SetAsFloat(5.0);
    ds.FieldByName(QStringLiteral("PRICE"))->SetAsFloat(41.0);
    ds.Post();
    EXPECT_DOUBLE_EQ(sum->AsFloat(), 35.0);
    EXPECT_DOUBLE_EQ(minPrice->AsFloat(), 41.0);
    EXPECT_EQ(count->AsInteger(), 3);

    ds.Edit();
    ds.FieldByName(QStringLiteral("AMOUNT"))->SetAsFloat(7.0);
    ds.Post();
    EXPECT_DOUBLE_EQ(sum->AsFloat(), 37.0);

    // Moving a row to another group changes both groups.
    ds.Edit();
    ds.FieldByName(QStringLiteral("SERVICE"))->SetAsString(QStringLiteral("Wash"));
    ds.Post();
    EXPECT_DOUBLE_EQ(sum->AsFloat(), 8.0);
    ds.Locate(QStringLiteral("SERVICE"), QStringLiteral("Fuel"));
    EXPECT_DOUBLE_EQ(sum->AsFloat(), 30.0);

    ds.Delete();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("SERVICE"))->AsString(), QLatin1String("Fuel"));
    EXPECT_DOUBLE_EQ(sum->AsFloat(), 20.0);
    EXPECT_DOUBLE_EQ(total->Value().toDouble(), 30.0);

    // A filter narrows the groups too.
    ds.SetFilter(QStringLiteral("AMOUNT > 1"));
    ds.SetFiltered(true);
    ds.Locate(QStringLiteral("SERVICE"), QStringLiteral("Wash"));
    EXPECT_DOUBLE_EQ(sum->AsFloat(), 7.0);
}

TEST_F(Aggregates, SwitchedOffOrOnAnotherIndexGiveNull)
{
    ds.SetAggregatesActive(false);
    EXPECT_TRUE(sum->IsNull());
    EXPECT_TRUE(total->Value().isNull());
    ds.SetAggregatesActive(true);
    EXPECT_DOUBLE_EQ(sum->AsFloat(), 30.0);

    ds.SetIndexFieldNames(QStringLiteral("AMOUNT"));
    EXPECT_TRUE(sum->IsNull());
    EXPECT_DOUBLE_EQ(total->Value().toDouble(), 33.0);
    ds.SetIndexName(QStringLiteral("Index_SRV"));
    EXPECT_FALSE(sum->IsNull());
    sum->SetActive(false);
    EXPECT_TRUE(sum->IsNull());

    // The report pattern: close, switch off, choose the index, switch on, open.
    sum->SetActive(true);
    ds.Close();
    ds.SetAggregatesActive(false);
    ds.SetIndexName(QStringLiteral("Index_SRV"));
    ds.SetAggregatesActive(true);
    ds.Open();
    QStringList groups;
    QString previous;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const QString service = ds.FieldByName(QStringLiteral("SERVICE"))->AsString();
        if (service != previous)
            groups.append(service + QLatin1Char('=') + ds.FieldByName(QStringLiteral("agrSRVAmouunt"))->AsString());
        previous = service;
    }
    EXPECT_EQ(groups, QStringList({"Fuel=30", "Oil=2", "Wash=1"}));
    EXPECT_THROW(ds.Aggregates().Add(QStringLiteral("bad"), QStringLiteral("SUM(A+B)")), EDatabaseError);
}

} // namespace
