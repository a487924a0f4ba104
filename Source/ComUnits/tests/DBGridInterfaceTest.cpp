#include "DBGridInterface.h"

#include "CoreATestSupport.h"
#include "GridStub.h"
#include "rtl/Exception.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

TEST(DBGridInterfaceTest, FindByControlAndGetItem)
{
    TDBGrid first, second, stranger;
    TEdit edit;
    TDBIntList list;
    list.Add(new TGridStub(&first));
    list.Add(new TGridStub(&second));
    EXPECT_EQ(list.GetItem(1)->GetGrid(), &second);
    EXPECT_EQ(list.FindByControl(&second)->GetGrid(), &second);
    EXPECT_EQ(list.FindByControl(&first)->GetGrid(), &first);
    EXPECT_FALSE(list.FindByControl(&stranger));
    EXPECT_FALSE(list.FindByControl(&edit));
    EXPECT_FALSE(list.FindByControl(nullptr));
}

// The interface of each entry follows the list as entries are deleted and added.
TEST(DBGridInterfaceTest, GetItemFollowsDeletedAndAddedEntries)
{
    TDBGrid first, second, third;
    TDBIntList list;
    list.Add(new TGridStub(&first));
    list.Add(new TNotAGrid);
    list.Add(new TGridStub(&second));
    list.Delete(1);
    EXPECT_EQ(list.GetItem(1)->GetGrid(), &second);
    list.Delete(0);
    list.Add(new TGridStub(&third));
    EXPECT_EQ(list.GetItem(0)->GetGrid(), &second);
    EXPECT_EQ(list.GetItem(1)->GetGrid(), &third);
    list.Clear();
    list.Add(new TGridStub(&first));
    EXPECT_EQ(list.GetItem(0)->GetGrid(), &first);
}

TEST(DBGridInterfaceTest, GetItemOfAnObjectWithoutTheInterfaceNamesTheIndex)
{
    TDBGrid grid;
    TDBIntList list;
    list.Add(new TGridStub(&grid));
    list.Add(new TNotAGrid);
    try {
        list.GetItem(1);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("TDBIntList.GetItem(1): IDBGrid interface is not obtained"));
    }
    EXPECT_FALSE(list.FindByControl(nullptr));
}

TEST(DBGridInterfaceTest, ListOwnsItsObjectsAndHandedOutReferencesKeepThemAlive)
{
    TDBGrid grid;
    bool freed = false;
    TInterfacePtr<IDBGrid> kept;
    {
        TDBIntList list;
        list.Add(new TGridStub(&grid, &freed));
        kept = list.GetItem(0);
    }
    EXPECT_FALSE(freed);
    kept.reset();
    EXPECT_TRUE(freed);

    freed = false;
    {
        TDBIntList list;
        list.Add(new TGridStub(&grid, &freed));
    }
    EXPECT_TRUE(freed);
}

TEST(DBGridInterfaceTest, QueryInterfaceByGuidWithoutCase)
{
    TDBGrid grid;
    TInterfacePtr<TGridStub> stub(new TGridStub(&grid));
    IInterface *found = stub->QueryInterface(QString::fromLatin1(IID_IDBGrid).toLower());
    ASSERT_TRUE(found);
    EXPECT_EQ(stub->RefCount(), 2);
    found->Release();
    EXPECT_EQ(stub->QueryInterface(QStringLiteral("{00000000-0000-0000-0000-000000000000}")), nullptr);
}

} // namespace
