// The card report parameters: the seven declarations in table order, whatever
// the collection held, and the refusal of any window but the card window.

#include "CardsTestSupport.h"

#include <gtest/gtest.h>

TEST(QelCrdComRepParams, CreatesTheSevenParametersInTableOrderReplacingWhatWasThere)
{
    TFakeCardsWindow window;
    // A stale float parameter goes in first, so the test proves RepParamsCreate replaces the
    // collection instead of appending to it.
    window.Params.AddParam(ptFloat, QStringLiteral("Stale"));
    RepParamsCreate(&window);
    // Names and types in the exact order required: five booleans, then one string, then one
    // integer.
    const QList<QPair<QString, TMyParamType>> expected = {
        {QStringLiteral("ISGroup"), ptBoolean},   {QStringLiteral("SRVTotal"), ptBoolean},
        {QStringLiteral("SRVDetail"), ptBoolean}, {QStringLiteral("SUMAmount"), ptBoolean},
        {QStringLiteral("BNSDetail"), ptBoolean}, {QStringLiteral("AllowPOSType"), ptString},
        {QStringLiteral("DSCNTRound"), ptInteger}};
    // Count is asserted first, so the loop never reads past the end.
    ASSERT_EQ(window.Params.Count(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        // Streaming the index tags each failure with the position that differs.
        EXPECT_EQ(window.Params.Items(i)->Name(), expected.at(i).first) << i;
        EXPECT_EQ(window.Params.Items(i)->DataType(), expected.at(i).second) << i;
    }
}

TEST(QelCrdComRepParams, AnyOtherWindowStopsWithTheAssertionAndChangesNothing)
{
    QObject other;
    try {
        RepParamsCreate(&other);
        // Reaching this line means a window that is not the card window was accepted without
        // throwing.
        FAIL() << "no assertion";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.inheritsFrom(QStringLiteral("EAssertionFailed")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("uQelCrd_ComRepParams.RepParamsCreate: pFrm_Cards NOT IS TFrm_Cards!")))
            << e.message().toStdString();
    }
    // A null window is refused with an Exception too.
    EXPECT_THROW(RepParamsCreate(nullptr), Exception);
}
