/*
 * Tests the component layer: an owner keeps what it owns in creation order, finds it by name
 * regardless of case, refuses a second name that differs only in case and frees its components
 * last to first; a free notification reaches the watcher; class names and ancestry are matched by
 * case-insensitive names; published properties are read and written by name. LoggingComponent
 * writes its own end into a log shared between the components of a test and keeps the names of the
 * components it hears removed, so the tests can see the order of freeing and who was told.
 */
#include "vcl/Component.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// A component that writes its end into a log, as a free notification would
// see it.
class LoggingComponent : public TComponent {
    Q_OBJECT
public:
    // The log is taken by pointer and written at destruction, so it must outlive the component;
    // each test declares it before its components.
    LoggingComponent(QObject *owner, QStringList *log, const QString &name)
        : TComponent(owner), m_log(log)
    {
        SetName(name);
    }
    // Each component appends "free " and its name; the expected log order therefore shows the
    // order in which components were freed.
    void BeforeDestruction() override { m_log->append(QStringLiteral("free ") + Name()); }
    QStringList notifications;

protected:
    // Only opRemove is recorded, by the object name of the component going away.
    void Notification(QObject *component, TOperation operation) override
    {
        if (operation == TOperation::opRemove)
            notifications << component->objectName();
    }

private:
    QStringList *m_log;
};

// The subclass adds nothing but its own Q_OBJECT meta object, so the test can see ClassName and
// InheritsFrom on a class one step below LoggingComponent.
class DerivedComponent : public LoggingComponent {
    Q_OBJECT
public:
    using LoggingComponent::LoggingComponent;
};

} // namespace

TEST(VclComponent, OwnerKeepsOrderedListAndFindsNamesWithoutCase)
{
    QStringList log;
    auto *owner = new LoggingComponent(nullptr, &log, QStringLiteral("Owner"));
    auto *a = new LoggingComponent(owner, &log, QStringLiteral("Alpha"));
    auto *b = new LoggingComponent(owner, &log, QStringLiteral("Beta"));
    // A plain QObject owned by a component counts as one of its components, third by creation
    // order.
    auto *plain = new QObject(owner); // an object of another layer owned the same way
    plain->setObjectName(QStringLiteral("DataSet1"));

    ASSERT_EQ(owner->ComponentCount(), 3);
    EXPECT_EQ(owner->Component(0), a);
    EXPECT_EQ(owner->Component(1), b);
    EXPECT_EQ(owner->Component(2), plain);
    EXPECT_EQ(owner->FindComponent(QStringLiteral("beta")), b);
    EXPECT_EQ(owner->FindComponent(QStringLiteral("DATASET1")), plain);
    EXPECT_EQ(owner->FindComponent(QStringLiteral("Gamma")), nullptr);
    // Renaming Alpha to "BETA" throws because Beta already holds that name under the same owner,
    // case aside.
    EXPECT_THROW(a->SetName(QStringLiteral("BETA")), EComponentError);

    // The owner's own entry comes first, before those of the components it owns.
    owner->Free();
    // Owned components go last first, each through its own Free().
    EXPECT_EQ(log, (QStringList{"free Owner", "free Beta", "free Alpha"}));
}

TEST(VclComponent, FreeNotificationReachesTheWatcher)
{
    QStringList log;
    LoggingComponent watcher(nullptr, &log, QStringLiteral("Watcher"));
    auto *watched = new LoggingComponent(nullptr, &log, QStringLiteral("Watched"));
    // FreeNotification registers the watcher; when watched is freed, the watcher gets opRemove
    // with watched, so its list holds "Watched". The watcher lives on the stack with no owner and
    // ends with the test.
    watched->FreeNotification(&watcher);
    watched->Free();
    EXPECT_EQ(watcher.notifications, QStringList{"Watched"});
}

TEST(VclComponent, ClassNameAncestryAndClassWalk)
{
    QStringList log;
    // The stack owner frees the three components it owns when the test ends.
    TComponent owner;
    auto *derived = new DerivedComponent(&owner, &log, QStringLiteral("D1"));
    new LoggingComponent(&owner, &log, QStringLiteral("L1"));
    new TLabel(&owner);

    EXPECT_EQ(derived->ClassName(), QStringLiteral("DerivedComponent"));
    // InheritsFrom matches an ancestor named in lower case and reaches TComponent, but not the
    // unrelated TControl.
    EXPECT_TRUE(derived->InheritsFrom(QStringLiteral("loggingcomponent")));
    EXPECT_TRUE(derived->InheritsFrom(QStringLiteral("TComponent")));
    EXPECT_FALSE(derived->InheritsFrom(QStringLiteral("TControl")));

    QStringList seen;
    // ForEachComponentOfClass visits owned components of the named class or a subclass, in
    // ownership order: D1, the derived one, then L1; the TLabel alone counts as a TControl.
    ForEachComponentOfClass(&owner, QStringLiteral("LoggingComponent"), [&](QObject *c) { seen << c->objectName(); });
    EXPECT_EQ(seen, (QStringList{"D1", "L1"}));
    int controls = 0;
    ForEachComponentOfClass(&owner, QStringLiteral("TControl"), [&](QObject *) { ++controls; });
    EXPECT_EQ(controls, 1);
}

TEST(VclComponent, PublishedPropertiesByName)
{
    TComponent owner;
    auto *label = new TLabel(&owner);
    auto *edit = new TEdit(&owner);

    // Names match regardless of case ("caption" finds Caption); a label publishes Caption but not
    // Text, an edit the reverse.
    EXPECT_TRUE(HasProperty(label, QStringLiteral("caption")));
    EXPECT_FALSE(HasProperty(label, QStringLiteral("Text")));
    EXPECT_TRUE(HasProperty(edit, QStringLiteral("Text")));
    EXPECT_FALSE(HasProperty(edit, QStringLiteral("Caption")));

    EXPECT_TRUE(SetPropText(label, QStringLiteral("Caption"), QStringLiteral("Total")));
    EXPECT_EQ(label->Caption(), QStringLiteral("Total"));
    EXPECT_TRUE(SetPropText(edit, QStringLiteral("text"), QStringLiteral("abc")));
    EXPECT_EQ(GetPropText(edit, QStringLiteral("Text")), QStringLiteral("abc"));
    // The text "7" is converted for the integer Tag property; an unknown property name makes
    // SetPropText return false.
    EXPECT_TRUE(SetPropText(label, QStringLiteral("Tag"), QStringLiteral("7")));
    EXPECT_EQ(ComponentTag(label), 7);
    EXPECT_FALSE(SetPropText(label, QStringLiteral("NoSuchProperty"), QStringLiteral("x")));
}

#include "ComponentTest.moc"
