// A query closed and opened again on the same statement (once per object of a
// report) keeps the maps that find its fields by name: the names asked for
// before are answered again without the maps being built anew, and the
// answers follow fields that came, went or were renamed while it was closed.

#include "data/ClientDataSet.h"
#include "data/DB.h"
#include "data/Field.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>

namespace {

// Allocations through operator new on this thread while `g_counting` is set
// (the name maps' tables are allocated so).
thread_local bool g_counting = false;
thread_local int g_allocations = 0;

} // namespace

void *operator new(std::size_t size)
{
    if (g_counting)
        ++g_allocations;
    if (void *memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void *memory) noexcept
{
    std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

const QStringList kNames = {QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("AMOUNT")};

void Define(TClientDataSet &ds)
{
    ds.FieldDefs().Add(kNames[0], ftInteger);
    ds.FieldDefs().Add(kNames[1], ftString, 10);
    ds.FieldDefs().Add(kNames[2], ftFloat);
}

// Allocations of asking each name (and one no field has) as the code of a
// report spells them.
int AllocationsOfLookups(TDataSet &ds, const QStringList &spellings)
{
    g_allocations = 0;
    g_counting = true;
    for (const QString &name : spellings)
        ds.FindField(name);
    g_counting = false;
    return g_allocations;
}

TEST(ReopenNames, NamesAskedBeforeAreFoundAfterAReopenWithoutBuildingTheMapsAgain)
{
    TClientDataSet ds;
    Define(ds);
    const QStringList spellings = {QStringLiteral("ID"), QStringLiteral("name"), QStringLiteral(" Amount"),
                                   QStringLiteral("MISSING")};
    ds.CreateDataSet();
    AllocationsOfLookups(ds, spellings); // the maps are built here
    for (int round = 0; round < 3; ++round) {
        ds.Close();
        ds.Open();
        EXPECT_EQ(AllocationsOfLookups(ds, spellings), 0) << round;
        for (int i = 0; i < kNames.size(); ++i)
            EXPECT_EQ(ds.FindField(spellings[i]), ds.Fields().at(i)) << spellings[i].toStdString();
        EXPECT_EQ(ds.FindField(spellings[3]), nullptr);
    }
}

// What happens to the fields while the set is closed, then the names asked
// after it opens again: each name finds the field it names now.
TEST(ReopenNames, NamesFollowFieldsChangedWhileClosed)
{
    struct TCase {
        const char *what;
        std::function<void(TClientDataSet &)> whileClosed;
        // A name and whether a field answers to it after the reopen.
        std::vector<std::pair<QString, bool>> after;
    };
    const std::vector<TCase> cases = {
        {"nothing", [](TClientDataSet &) {}, {{QStringLiteral("name"), true}, {QStringLiteral("EXTRA"), false}}},
        {"a calculated field added",
         [](TClientDataSet &ds) { new TField(&ds, QStringLiteral("EXTRA"), ftString, 10, fkCalculated); },
         {{QStringLiteral("extra"), true}, {QStringLiteral("name"), true}}},
        {"an aggregate added",
         [](TClientDataSet &ds) { ds.AddAggregateField(QStringLiteral("EXTRA"), QStringLiteral("SUM(AMOUNT)")); },
         {{QStringLiteral("Extra"), true}, {QStringLiteral("ID"), true}}},
        {"the calculated field deleted",
         [](TClientDataSet &ds) { delete ds.FindField(QStringLiteral("NOTE")); },
         {{QStringLiteral("note"), false}, {QStringLiteral("name"), true}}},
        {"definitions that rename a field",
         [](TClientDataSet &ds) {
             // Asked while closed: no field answers, and the closed set's answer is not kept.
             EXPECT_EQ(ds.FindField(QStringLiteral("NAME")), nullptr);
             ds.FieldDefs().Clear();
             ds.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
             ds.FieldDefs().Add(QStringLiteral("TITLE"), ftString, 10);
             ds.FieldDefs().Add(QStringLiteral("AMOUNT"), ftFloat);
         },
         {{QStringLiteral("title"), true}, {QStringLiteral("NAME"), false}, {QStringLiteral("amount"), true}}},
        {"other definitions",
         [](TClientDataSet &ds) {
             ds.FieldDefs().Clear();
             ds.FieldDefs().Add(QStringLiteral("ID"), ftString, 5);
         },
         {{QStringLiteral("id"), true}, {QStringLiteral("NAME"), false}}},
        {"asked while closed",
         [](TClientDataSet &ds) {
             EXPECT_EQ(ds.FindField(QStringLiteral("name")), nullptr);
             EXPECT_EQ(ds.FindField(QStringLiteral("ID")), nullptr);
         },
         {{QStringLiteral("name"), true}, {QStringLiteral("ID"), true}}},
    };
    for (const TCase &test : cases) {
        TClientDataSet ds;
        Define(ds);
        new TField(&ds, QStringLiteral("NOTE"), ftString, 10, fkCalculated);
        ds.CreateDataSet();
        for (const QString &name : kNames)
            ASSERT_NE(ds.FindField(name), nullptr);
        ds.Close();
        test.whileClosed(ds);
        ds.Open();
        for (const auto &[name, found] : test.after) {
            TField *field = ds.FindField(name);
            EXPECT_EQ(field != nullptr, found) << test.what << ": " << name.toStdString();
            if (field) {
                EXPECT_EQ(field->FieldName().compare(name.trimmed(), Qt::CaseInsensitive), 0)
                    << test.what << ": " << name.toStdString();
            }
        }
        for (TField *field : ds.Fields())
            EXPECT_EQ(ds.FindField(field->FieldName()), field) << test.what;
    }
}

} // namespace
