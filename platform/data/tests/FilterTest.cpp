#include "TestData.h"

#include "data/DataSetFilterKeeper.h"

#include <gtest/gtest.h>

namespace {

struct FilterCase {
    const char *name; // the case's name in the test list
    const char *filter;
    const char *ids; // the IDs shown, comma-separated
};

class FilterGrammar : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterGrammar, ShowsTheMatchingRows)
{
    auto ds = MakeSample();
    ds->SetFilter(QString::fromUtf8(GetParam().filter));
    ds->SetFiltered(true);
    EXPECT_EQ(Column(*ds, "ID").join(QLatin1Char(',')), QLatin1String(GetParam().ids)) << GetParam().filter;
}

INSTANTIATE_TEST_SUITE_P(Expressions, FilterGrammar,
                         ::testing::Values(FilterCase{"IdEquals", "ID = 3", "3"},
                                           FilterCase{"IdGreater", "id > 2", "3,4,5"},
                                           FilterCase{"IdBetweenWithAnd", "ID >= 2 AND ID <= 3", "2,3"},
                                           FilterCase{"IdOutsideWithOr", "ID < 2 OR ID > 4", "1,5"},
                                           FilterCase{"IdNotEqual", "ID <> 2", "1,3,4,5"},
                                           FilterCase{"NotInBrackets", "NOT (ID = 1)", "2,3,4,5"},
                                           FilterCase{"AndBindsBeforeOr", "ID = 1 OR ID = 2 AND RCHECK = '-'", "1,2"},
                                           FilterCase{"BracketsBeforeAnd", "(ID = 1 OR ID = 2) AND RCHECK = '-'", "2"},
                                           FilterCase{"NameEquals", "NAME = 'Alpha'", "1"},
                                           FilterCase{"StarMatchesTheRest", "NAME = 'Al*'", "1"},
                                           FilterCase{"NameNotEqual", "NAME <> 'Alpha'", "2,3,4"},
                                           FilterCase{"DoubledQuoteInText", "NAME = 'O''Brien'", ""},
                                           FilterCase{"NameIsNull", "NAME IS NULL", "5"},
                                           FilterCase{"NameIsNotNullLowerCase", "name is not null", "1,2,3,4"},
                                           FilterCase{"EqualsNullIsNull", "NAME = NULL", "5"},
                                           FilterCase{"NullOnTheLeft", "NULL <> NAME", "1,2,3,4"},
                                           FilterCase{"NotBeforeIsNull", "NOT NAME IS NULL", "1,2,3,4"},
                                           FilterCase{"DateEqualsNull", "DATEOF = NULL", "4"},
                                           FilterCase{"MarkEqualsPlus", "RCHECK = '+'", "1,4"},
                                           FilterCase{"MarkAgainstNumber", "RCHECK = 1", ""},
                                           FilterCase{"FlagEqualsOne", "FLAG = 1", "1,3"},
                                           FilterCase{"FlagEqualsTrue", "FLAG = True", "1,3"},
                                           FilterCase{"FlagEqualsFalse", "FLAG = FALSE", "2,4,5"},
                                           FilterCase{"FlagEqualsTrueText", "FLAG = 'true'", "1,3"},
                                           FilterCase{"FlagAlone", "FLAG", "1,3"},
                                           FilterCase{"FieldInSquareBrackets", "[AMOUNT] > 7.5", "1,2"},
                                           FilterCase{"FieldInDoubleQuotes", "\"amount\" = 5.25", "3"},
                                           FilterCase{"NegativeNumber", "AMOUNT > -1 AND AMOUNT < 6", "3,5"},
                                           FilterCase{"DateAsLocalText", "DATEOF >= '01.01.2024'", "1,2,5"},
                                           FilterCase{"DateAsIsoText", "DATEOF < '2024-01-01'", "3"},
                                           FilterCase{"NumberAsText", "ID = '4'", "4"},
                                           FilterCase{"OnlySpaces", "  ", "1,2,3,4,5"}),
                         [](const ::testing::TestParamInfo<FilterCase> &info) { return std::string(info.param.name); });

struct BadFilterCase {
    const char *name; // the case's name in the test list
    const char *filter;
    const char *message; // a part of the error text
};

class BadFilter : public ::testing::TestWithParam<BadFilterCase> {};

TEST_P(BadFilter, RaisesAClearErrorAndKeepsThePreviousFilter)
{
    auto ds = MakeSample();
    ds->SetFilter(QStringLiteral("ID > 3"));
    ds->SetFiltered(true);
    try {
        ds->SetFilter(QString::fromUtf8(GetParam().filter));
        FAIL() << "no error for " << GetParam().filter;
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("TClientDataSet.SetFilter: DS: "))) << e.what();
        EXPECT_TRUE(e.message().contains(QLatin1String(GetParam().message))) << e.what();
    }
    EXPECT_EQ(ds->Filter(), QLatin1String("ID > 3"));
    EXPECT_EQ(Column(*ds, "ID"), QStringList({"4", "5"}));
}

INSTANTIATE_TEST_SUITE_P(Expressions, BadFilter,
                         ::testing::Values(BadFilterCase{"EndAfterOperator", "ID =", "Unexpected end"},
                                           BadFilterCase{"UnterminatedQuote", "ID = 'x", "Unterminated quoted text at position 6"},
                                           BadFilterCase{"MissingClosingBracket", "(ID = 1", "Missing ')'"},
                                           BadFilterCase{"ExtraClosingBracket", "ID = 1)", "Unexpected ) at position 7"},
                                           BadFilterCase{"UnknownField", "NOSUCH = 1", "Field 'NOSUCH' not found"},
                                           BadFilterCase{"EndAfterAnd", "ID = 1 AND", "Unexpected end"},
                                           BadFilterCase{"DoubleEquals", "ID == 1", "Unexpected = at position 5"},
                                           BadFilterCase{"TextAlone", "'abc'", "A condition is expected"},
                                           BadFilterCase{"TextThatIsNoDate", "DATEOF = 'soon'", "is not a valid date"},
                                           BadFilterCase{"UnknownCharacter", "ID @ 1", "Unexpected character '@'"},
                                           BadFilterCase{"LeadingAnd", "AND ID = 1", "Unexpected AND"},
                                           BadFilterCase{"MissingSquareBracket", "[ID = 1", "Missing ']'"},
                                           // A condition holds no value to compare or test for NULL.
                                           BadFilterCase{"IsNullOnACondition", "NOT (ID = 1) IS NOT NULL", "A field or a value is expected at position 6"},
                                           BadFilterCase{"ConditionCompared", "(ID = 1) = 1", "A field or a value is expected at position 2"},
                                           BadFilterCase{"ConditionAsValue", "ID = (NAME IS NULL)", "A field or a value is expected at position 7"}),
                         [](const ::testing::TestParamInfo<BadFilterCase> &info) { return std::string(info.param.name); });

TEST(Filter, DeepNestingIsRefusedAndLongChainsWork)
{
    auto ds = MakeSample();
    // Nesting past the limit is refused with a clear error, not a stack overflow.
    const int deep = 50000;
    const QString parens = QString(deep, QLatin1Char('(')) + QStringLiteral("ID = 1") + QString(deep, QLatin1Char(')'));
    QString nots;
    for (int i = 0; i < deep; ++i)
        nots += QStringLiteral("NOT ");
    for (const QString &text : {parens, nots + QStringLiteral("ID = 1")}) {
        try {
            ds->SetFilter(text);
            FAIL() << "no error for deep nesting";
        } catch (const EDatabaseError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("nests deeper than 200 levels"))) << e.what();
        }
    }
    // Nesting within the limit parses.
    ds->SetFilter(QString(150, QLatin1Char('(')) + QStringLiteral("ID = 2") + QString(150, QLatin1Char(')')));
    ds->SetFiltered(true);
    EXPECT_EQ(Column(*ds, "ID"), QStringList({"2"}));

    // Long flat chains of OR and AND terms parse and evaluate without deep recursion.
    QStringList terms;
    for (int i = 0; i < 200000; ++i)
        terms << QStringLiteral("ID = %1").arg(i % 2 ? 100 + i : 3);
    ds->SetFilter(terms.join(QStringLiteral(" OR ")));
    EXPECT_EQ(Column(*ds, "ID"), QStringList({"3"}));
    terms.clear();
    for (int i = 0; i < 200000; ++i)
        terms << QStringLiteral("ID > %1").arg(i % 3);
    ds->SetFilter(terms.join(QStringLiteral(" AND ")));
    EXPECT_EQ(Column(*ds, "ID"), QStringList({"3", "4", "5"}));
}

TEST(Filter, OptionsSwitchCaseAndPartialCompare)
{
    auto ds = MakeSample();
    ds->SetFilter(QStringLiteral("NAME = 'alpha'"));
    ds->SetFiltered(true);
    EXPECT_EQ(Column(*ds, "ID"), QStringList({"4"}));
    ds->SetFilterOptions(foCaseInsensitive);
    EXPECT_EQ(Column(*ds, "ID"), QStringList({"1", "4"}));
    ds->SetFilter(QStringLiteral("NAME = 'AL*'"));
    EXPECT_EQ(Column(*ds, "ID"), QStringList({"1", "4"}));
    ds->SetFilterOptions(foCaseInsensitive | foNoPartialCompare);
    EXPECT_TRUE(ds->IsEmpty());
}

TEST(Filter, UnknownFieldsAreRefusedOnceTheFilterApplies)
{
    auto ds = MakeSample();
    ds->SetFilter(QStringLiteral("NOSUCH = 1")); // not filtered: kept
    EXPECT_THROW(ds->SetFiltered(true), EDatabaseError);
    EXPECT_FALSE(ds->Filtered());
    EXPECT_EQ(ds->RecordCount(), 5);
}

TEST(Filter, FilterSetWhileClosedIsCheckedWhenOpening)
{
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    ds.SetFilter(QStringLiteral("MISSING = 1"));
    ds.SetFiltered(true);
    EXPECT_THROW(ds.CreateDataSet(), EDatabaseError);
    EXPECT_FALSE(ds.Active());
    EXPECT_THROW(ds.SetFilter(QStringLiteral("ID = ")), EDatabaseError); // syntax is checked at once

    // A client data set whose opening fails keeps its records.
    ds.SetFiltered(false);
    ds.CreateDataSet();
    ds.AppendRecord({1});
    ds.Close();
    ds.SetFiltered(true);
    EXPECT_THROW(ds.Open(), EDatabaseError);
    ds.SetFilter(QStringLiteral("ID = 1"));
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 1);
}

TEST(Filter, FollowsPostsAndOnFilterRecord)
{
    auto ds = MakeSample();
    ds->SetFilter(QStringLiteral("RCHECK = '+'"));
    ds->SetFiltered(true);
    ASSERT_EQ(ds->RecordCount(), 2);
    // A row that stops matching leaves the view; one that starts matching joins it.
    ds->First();
    ds->Edit();
    ds->FieldByName(QStringLiteral("RCHECK"))->SetAsString(QStringLiteral("-"));
    ds->Post();
    EXPECT_EQ(Column(*ds, "ID"), QStringList({"4"}));
    ds->Append();
    ds->FieldByName(QStringLiteral("ID"))->SetAsInteger(6);
    ds->FieldByName(QStringLiteral("RCHECK"))->SetAsString(QStringLiteral("+"));
    ds->Post();
    EXPECT_EQ(Column(*ds, "ID"), QStringList({"4", "6"}));

    ds->OnFilterRecord = TEvent<TDataSet *, bool &>(nullptr, [](TDataSet *set, bool &accept) {
        accept = set->FieldByName(QStringLiteral("ID"))->AsInteger() > 4;
    });
    ds->SetFilter(QString());
    ds->SetFiltered(false);
    ds->SetFiltered(true);
    EXPECT_EQ(Column(*ds, "ID"), QStringList({"5", "6"}));
}

TEST(Filter, KeeperRestoresTheFilter)
{
    auto ds = MakeSample();
    ds->SetFilter(QStringLiteral("ID > 1"));
    {
        TDataSetFilterKeeper keeper(ds.get());
        ds->SetFilter(QStringLiteral("ID = 5"));
        ds->SetFiltered(true);
        EXPECT_EQ(ds->RecordCount(), 1);
    }
    EXPECT_EQ(ds->Filter(), QLatin1String("ID > 1"));
    EXPECT_FALSE(ds->Filtered());
    EXPECT_EQ(ds->RecordCount(), 5);

    ds->SetFiltered(true);
    {
        TDataSetFilterKeeper keeper(ds.get());
        ds->SetFiltered(false);
        keeper.Dismiss();
    }
    EXPECT_FALSE(ds->Filtered());
}

} // namespace
