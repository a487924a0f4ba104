#include "uScrollComponents.h"

#include "CoreATestSupport.h"
#include "ora/OraDataSet.h"
#include "ora/OraStoredProc.h"
#include "rtl/Exception.h"
#include "vcl/Component.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class Recorder {
public:
    void Visit(QObject *c) { seen.push_back(c->objectName()); }
    void Other(QObject *c) { seen.push_back(QStringLiteral("other:") + c->objectName()); }
    QStringList seen;
};

class ScrollComponentsTest : public ::testing::Test {
protected:
    ScrollComponentsTest() : owner(std::make_unique<TComponent>())
    {
        q1 = make<TOraQuery>("Q1");
        base = make<TCustomOraQuery>("Base");
        smart = make<TSmartQuery>("Smart");
        q2 = make<TOraQuery>("Q2");
        // Owned by a query, not by the owner: never registered.
        auto *inner = new TOraQuery(q1);
        inner->setObjectName(QStringLiteral("Inner"));
    }

    template <typename T>
    T *make(const char *name)
    {
        auto *c = new T(owner.get());
        c->setObjectName(QString::fromLatin1(name));
        return c;
    }

    static QStringList names(const TScrollComponent *entry)
    {
        QStringList result;
        for (int i = 0; i < entry->Count(); ++i)
            result << entry->GetComponent(i)->objectName();
        return result;
    }

    std::unique_ptr<TComponent> owner;
    TOraQuery *q1 = nullptr;
    TCustomOraQuery *base = nullptr;
    TSmartQuery *smart = nullptr;
    TOraQuery *q2 = nullptr;
};

TEST_F(ScrollComponentsTest, EntryHoldsItsClassAndDerivedClassesOnly)
{
    TScrollComponentList list(owner.get());
    TScrollComponent *all = TScrollComponent::Create(&list, &TCustomOraQuery::staticMetaObject);
    TScrollComponent *exact = TScrollComponent::Create(&list, &TOraQuery::staticMetaObject);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.IndexOfClass(&TOraQuery::staticMetaObject), 1);
    EXPECT_EQ(list.IndexOfClass(&TOraStoredProc::staticMetaObject), -1);
    // Grouped by class in the class map's order, each class in found order.
    EXPECT_EQ(names(all), (QStringList{"Q1", "Q2", "Base", "Smart"}));
    EXPECT_EQ(names(exact), (QStringList{"Q1", "Q2"}));
}

TEST_F(ScrollComponentsTest, NilOwnerGivesEmptyRegistry)
{
    TScrollComponentList list(nullptr);
    TScrollComponent *entry = TScrollComponent::Create(&list, &TOraQuery::staticMetaObject);
    EXPECT_EQ(entry->Count(), 0);
    list.Refresh();
    EXPECT_EQ(entry->Count(), 0);
}

TEST_F(ScrollComponentsTest, AssertionsNameTheClasses)
{
    TScrollComponentList list(owner.get());
    TScrollComponent *entry = TScrollComponent::Create(&list, &TOraQuery::staticMetaObject);
    try {
        TScrollComponent::Create(&list, &TOraQuery::staticMetaObject);
        FAIL() << "second entry accepted";
    } catch (const EAssertionFailed &e) {
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("TScrollComponent.Create: components of Class \"TOraQuery\" Is already added")))
            << e.message().toStdString();
    }
    try {
        entry->AddComponent(base);
        FAIL() << "base class accepted";
    } catch (const EAssertionFailed &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral(
            "TScrollComponent.AddComponent: \"TCustomOraQuery\" class is not inherited \"TOraQuery\" class")))
            << e.message().toStdString();
    }
    EXPECT_THROW(TScrollComponent::Create(nullptr, &TOraQuery::staticMetaObject), EAssertionFailed);
    EXPECT_THROW(entry->DelComponent(base), EAssertionFailed);
}

TEST_F(ScrollComponentsTest, EventsAreIdentifiedByRoutine)
{
    Recorder a, b;
    TScrollComponentList list(owner.get());
    TScrollComponent *entry = list.AddEvent(&TOraQuery::staticMetaObject, {&a, &Recorder::Visit});
    list.AddEvent(&TOraQuery::staticMetaObject, {&b, &Recorder::Visit}); // same routine: kept once
    EXPECT_EQ(entry->EventCount(), 1);
    list.AddEvent(&TOraQuery::staticMetaObject, {&b, &Recorder::Other});
    EXPECT_EQ(entry->EventCount(), 2);

    list.ScrollAll();
    // Components outside, events inside.
    EXPECT_EQ(a.seen, (QStringList{"Q1", "Q2"}));
    EXPECT_EQ(b.seen, (QStringList{"other:Q1", "other:Q2"}));

    entry->RemoveEvent({&b, &Recorder::Other});
    entry->RemoveEvent({&b, &Recorder::Other}); // not there: nothing
    list.RemoveEvent(&TOraStoredProc::staticMetaObject, {&a, &Recorder::Visit}); // no entry: nothing
    EXPECT_EQ(list.IndexOfClass(&TOraStoredProc::staticMetaObject), -1);
    list.RemoveEvent(&TOraQuery::staticMetaObject, {&b, &Recorder::Visit}); // removes a's event (same routine)
    EXPECT_EQ(entry->EventCount(), 0);
    EXPECT_EQ(list.Count(), 1); // the entry stays without events

    a.seen.clear();
    list.ScrollAll();
    EXPECT_TRUE(a.seen.isEmpty());

    Recorder c;
    entry->Scroll({&c, &Recorder::Visit});
    EXPECT_EQ(c.seen, (QStringList{"Q1", "Q2"}));
}

TEST_F(ScrollComponentsTest, ScrollAllNotifiesBeforeAndAfter)
{
    QStringList order;
    TScrollComponentList list(owner.get());
    list.OnBeforeScrollAll = [&](TScrollComponentList *l) { order << (l == &list ? "before" : "?"); };
    list.OnAfterScrollAll = [&](TScrollComponentList *) { order << "after"; };
    list.AddEvent(&TSmartQuery::staticMetaObject,
                  TOnComponentsScrollEvent([&](QObject *c) { order << c->objectName(); }, &order));
    list.ScrollAll();
    EXPECT_EQ(order, (QStringList{"before", "Smart", "after"}));
}

TEST_F(ScrollComponentsTest, LateComponentsArriveOnRefreshOnly)
{
    TScrollComponentList list(owner.get());
    TScrollComponent *all = TScrollComponent::Create(&list, &TCustomOraQuery::staticMetaObject);
    TScrollComponent *exact = TScrollComponent::Create(&list, &TOraQuery::staticMetaObject);
    auto *late = make<TOraQuery>("Late");
    EXPECT_FALSE(all->HasComponent(late));
    list.Refresh();
    EXPECT_TRUE(all->HasComponent(late));
    EXPECT_TRUE(exact->HasComponent(late));
    EXPECT_EQ(all->Count(), 5);
}

TEST_F(ScrollComponentsTest, LateComponentAfterADestroyedOneIsFound)
{
    TScrollComponentList list(owner.get());
    TScrollComponent *exact = TScrollComponent::Create(&list, &TOraQuery::staticMetaObject);
    delete q2; // the owner's count falls back to what it was...
    auto *late = make<TOraQuery>("Late");
    auto *late2 = make<TOraQuery>("Late2"); // ...and then above it by one
    list.Refresh();
    EXPECT_EQ(names(exact), (QStringList{"Q1", "Late", "Late2"}));
    (void)late;
    (void)late2;
}

TEST_F(ScrollComponentsTest, DestroyedComponentLeavesEveryEntryAtOnce)
{
    Recorder rec;
    TScrollComponentList list(owner.get());
    TScrollComponent *all = TScrollComponent::Create(&list, &TCustomOraQuery::staticMetaObject);
    TScrollComponent *exact = list.AddEvent(&TOraQuery::staticMetaObject, {&rec, &Recorder::Visit});
    delete q1;
    EXPECT_EQ(all->Count(), 3);
    EXPECT_EQ(names(exact), (QStringList{"Q2"}));
    list.ScrollAll();
    EXPECT_EQ(rec.seen, (QStringList{"Q2"}));
    list.Refresh(); // a destroyed component is never handed out again
    EXPECT_EQ(names(exact), (QStringList{"Q2"}));
    TScrollComponent *smartEntry = TScrollComponent::Create(&list, &TSmartQuery::staticMetaObject);
    delete smart;
    EXPECT_EQ(smartEntry->Count(), 0);
    EXPECT_EQ(all->Count(), 2);
}

TEST_F(ScrollComponentsTest, ComponentDestroyedDuringScrollIsNotVisited)
{
    TScrollComponentList list(owner.get());
    QStringList seen;
    list.AddEvent(&TOraQuery::staticMetaObject, TOnComponentsScrollEvent(
                                                    [&](QObject *c) {
                                                        seen << c->objectName();
                                                        if (c == q1)
                                                            delete q2;
                                                    },
                                                    &seen));
    list.ScrollAll();
    EXPECT_EQ(seen, (QStringList{"Q1"}));
}

TEST_F(ScrollComponentsTest, DestroyingRegistryOrEntryLeavesComponentsUnwatched)
{
    auto list = std::make_unique<TScrollComponentList>(owner.get());
    TScrollComponent *exact = TScrollComponent::Create(list.get(), &TOraQuery::staticMetaObject);
    TScrollComponent::Create(list.get(), &TCustomOraQuery::staticMetaObject);
    list->DeleteEntry(exact);
    EXPECT_EQ(list->Count(), 1);
    EXPECT_EQ(list->IndexOfClass(&TOraQuery::staticMetaObject), -1);
    list.reset();
    // The components stay and can go later without touching the freed registry.
    EXPECT_EQ(owner->ComponentCount(), 4);
    EXPECT_EQ(q1->children().size(), 1); // only its own query, no watcher
    delete q1;
    delete smart;
    EXPECT_EQ(owner->ComponentCount(), 2);
}

TEST_F(ScrollComponentsTest, RegistryOutlivingItsOwner)
{
    TScrollComponentList list(owner.get());
    TScrollComponent *all = TScrollComponent::Create(&list, &TCustomOraQuery::staticMetaObject);
    owner.reset();
    EXPECT_EQ(all->Count(), 0);
    list.Refresh();
    list.ScrollAll();
    EXPECT_EQ(all->Count(), 0);
}

} // namespace
