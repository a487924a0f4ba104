#include "uChkCount.h"

#include "CoreATestSupport.h"
#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "rtl/Exception.h"
#include "vcl/DBGrids.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

std::unique_ptr<TClientDataSet> makeSet(const char *name, int rows)
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->setObjectName(QString::fromLatin1(name));
    ds->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    ds->CreateDataSet();
    for (int i = 1; i <= rows; ++i)
        ds->AppendRecord({i});
    ds->First();
    return ds;
}

class ChkCountTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousLang = GetUserAppLangId();
        SetUserAppLangId(LANG_ENGLISH);
        master = makeSet("Master", 3);
        detail = makeSet("Detail", 2);
        other = makeSet("Other", 5);
        masterGrid.SetHint(QStringLiteral("Points"));
        detailGrid.SetHint(QStringLiteral("Lines"));
        grids[master.get()] = &masterGrid;
        grids[detail.get()] = &detailGrid;
        grids[other.get()] = &otherGrid;
    }
    void TearDown() override { SetUserAppLangId(previousLang); }

    TGetGridOfDataSetEvent lookup()
    {
        return [this](TDataSet *ds) -> TControl * {
            auto it = grids.find(ds);
            return it == grids.end() ? nullptr : it->second;
        };
    }

    int previousLang = 0;
    std::unique_ptr<TClientDataSet> master, detail, other;
    TDBGrid masterGrid, detailGrid, otherGrid;
    TLabel label;
    std::map<TDataSet *, TControl *> grids;
};

TEST_F(ChkCountTest, FormatsAndSingleCount)
{
    TChkStateList list(lookup(), nullptr);
    EXPECT_EQ(list.SingleFormat(), QStringLiteral(" Records read: %d"));
    EXPECT_EQ(list.DoubleFormat(), QStringLiteral(" Records read: %d (%d)"));
    list.AddDataSet(master.get());
    list.AddDataSet(other.get());
    list.SetLabel(&label);
    EXPECT_TRUE(label.ShowHint());
    EXPECT_EQ(label.Caption(), QStringLiteral(" Records read: 3"));
    EXPECT_EQ(label.Hint(), QStringLiteral("Points"));

    list.SetActiveDataSet(other.get());
    EXPECT_EQ(label.Caption(), QStringLiteral(" Records read: 5"));
    EXPECT_EQ(label.Hint(), QString());

    // A data set that was never added leaves the label alone.
    list.SetActiveDataSet(detail.get());
    EXPECT_EQ(label.Caption(), QStringLiteral(" Records read: 5"));

    // Notifications of the active set rewrite it; others don't.
    other->AppendRecord({6});
    other->Next();
    EXPECT_EQ(label.Caption(), QStringLiteral(" Records read: 6"));
    master->AppendRecord({4});
    master->Next();
    EXPECT_EQ(label.Caption(), QStringLiteral(" Records read: 6"));
}

TEST_F(ChkCountTest, BoundDetailShowsBothCountsAndScrollingItUpdates)
{
    TChkStateList list(lookup(), nullptr);
    list.AddDataSet(master.get());
    list.AddDataSet(detail.get());
    list.SetLabel(&label);
    list.SetChildDS(master.get(), detail.get());
    EXPECT_EQ(label.Caption(), QStringLiteral(" Records read: 3 (2)"));
    EXPECT_EQ(label.Hint(), QStringLiteral("Points (Lines)"));

    detail->AppendRecord({3});
    label.SetCaption(QString());
    detail->First();
    detail->Next();
    EXPECT_EQ(label.Caption(), QStringLiteral(" Records read: 3 (3)"));

    grids.erase(detail.get());
    masterGrid.SetHint(QString());
    list.UpdateState();
    EXPECT_EQ(label.Hint(), QStringLiteral(" ('')"));
    grids[detail.get()] = &detailGrid;
    list.UpdateState();
    EXPECT_EQ(label.Hint(), QStringLiteral(" (Lines)"));
}

TEST_F(ChkCountTest, ActiveDetailByMasterSource)
{
    TDataSource source;
    source.SetDataSet(master.get());
    detail->SetMasterSource(&source);
    TChkStateList list(lookup(), nullptr);
    list.AddDataSet(detail.get());
    list.SetLabel(&label);
    EXPECT_EQ(label.Hint(), QStringLiteral("Points (Lines)"));
    EXPECT_TRUE(label.Caption().startsWith(QStringLiteral(" Records read: 3 (")));
    detail->SetMasterSource(nullptr);
}

TEST_F(ChkCountTest, UpdateEventAndNoGrid)
{
    QList<TDataSet *> updates;
    TChkStateList list(lookup(), nullptr);
    list.UpdateState(); // empty list: nothing
    list.SetOnUpdate(TChkUpdateEvent(&updates, [&](TDataSet *ds) { updates << ds; }), nullptr);
    list.AddDataSet(other.get());
    grids.erase(other.get());
    label.SetCaption(QStringLiteral("unchanged"));
    list.SetLabel(&label);
    EXPECT_EQ(label.Caption(), QStringLiteral("unchanged"));
    EXPECT_EQ(updates, (QList<TDataSet *>{other.get()}));
}

TEST_F(ChkCountTest, Assertions)
{
    EXPECT_THROW(TChkStateList(nullptr, nullptr), EAssertionFailed);
    TChkStateList list(lookup(), nullptr);
    EXPECT_THROW(list.SetLabel(nullptr), EAssertionFailed);
    try {
        list.SetChildDS(master.get(), detail.get());
        FAIL();
    } catch (const EAssertionFailed &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TChkStateList.SetChildDS:\rMasterDS.Name=Master - not found")));
    }
    EXPECT_THROW(TChkState(master.get(), nullptr, &list), EAssertionFailed);
}

TEST_F(ChkCountTest, PreviousHandlersRunFirstAndComeBackWhenTheListGoes)
{
    QStringList calls;
    master->AfterScroll = TEvent<TDataSet *>(&calls, [&](TDataSet *) { calls << "window"; });
    const TEvent<TDataSet *> windowHandler = master->AfterScroll;
    {
        TChkStateList list(lookup(), nullptr);
        list.SetOnUpdate(TChkUpdateEvent(&calls, [&](TDataSet *) { calls << "label"; }), nullptr);
        list.AddDataSet(master.get());
        list.AddDataSet(other.get());
        master->Next();
        EXPECT_EQ(calls, (QStringList{"window", "label"}));
    }
    // Freed: the hooks are gone, the window's own handler is back.
    EXPECT_TRUE(master->AfterScroll == windowHandler);
    EXPECT_FALSE(other->AfterScroll.Assigned());
    EXPECT_FALSE(other->AfterOpen.Assigned());
    EXPECT_FALSE(other->AfterFetch.Assigned());
    calls.clear();
    master->Next();
    other->Next();
    other->Close();
    other->Open();
    EXPECT_EQ(calls, (QStringList{"window"}));
}

TEST_F(ChkCountTest, HookChainedOverIsPassThroughAfterTheListGoes)
{
    QStringList calls;
    auto list = std::make_unique<TChkStateList>(lookup(), nullptr);
    list->SetOnUpdate(TChkUpdateEvent(&calls, [&](TDataSet *) { calls << "label"; }), nullptr);
    list->AddDataSet(master.get());
    // Someone hooks on top of ours.
    const TEvent<TDataSet *> ours = master->AfterScroll;
    master->AfterScroll = TEvent<TDataSet *>(&calls, [&, ours](TDataSet *ds) {
        ours(ds);
        calls << "later";
    });
    list.reset();
    master->Next();
    EXPECT_EQ(calls, (QStringList{"later"}));
}

// A data set of the window freed while the list lives: the others go on
// counting in the label, and when the list goes the window's own handler of
// each that is left comes back.
TEST_F(ChkCountTest, DataSetFreedBeforeTheList)
{
    QStringList calls;
    master->AfterScroll = TEvent<TDataSet *>(&calls, [&](TDataSet *) { calls << "window"; });
    {
        TChkStateList list(lookup(), nullptr);
        list.AddDataSet(other.get());
        list.AddDataSet(master.get());
        list.SetLabel(&label);
        grids.erase(other.get());
        other.reset();
        list.SetActiveDataSet(master.get());
        EXPECT_EQ(label.Caption(), QStringLiteral(" Records read: 3"));
        EXPECT_EQ(label.Hint(), QStringLiteral("Points"));
        master->AppendRecord({4});
        label.SetCaption(QString());
        master->First();
        EXPECT_EQ(label.Caption(), QStringLiteral(" Records read: 4"));
    }
    calls.clear();
    master->Next();
    EXPECT_EQ(calls, (QStringList{"window"}));
}

} // namespace
