// The report parameters of the point-of-service window.

#include "PosTestSupport.h"

#include "rtl/Exception.h"

#include <gtest/gtest.h>

namespace {

// The collection is seeded with a stray name and with ISGroup under another type. A count of
// exactly ten, with ISGroup typed boolean, therefore checks that RepParamsCreate empties the
// collection before adding. Neither appending nor keeping the earlier entry would pass.
TEST(PosRepParamsTest, TheTenParametersReplaceWhateverTheCollectionHeld)
{
    TFakePosWindow window;
    window.Params.AddParam(ptString, QStringLiteral("Junk"));
    window.Params.AddParam(ptInteger, QStringLiteral("ISGroup"));
    RepParamsCreate(&window);
    const QList<QPair<QString, TMyParamType>> expected = {
        {QStringLiteral("ISGroup"), ptBoolean},      {QStringLiteral("SRVTotal"), ptBoolean},
        {QStringLiteral("SRVDetail"), ptBoolean},    {QStringLiteral("SUMAmount"), ptBoolean},
        {QStringLiteral("AllowNullPOS"), ptBoolean}, {QStringLiteral("BNSDetail"), ptBoolean},
        {QStringLiteral("AllowCRDType"), ptString},  {QStringLiteral("AgentPercent"), ptFloat},
        {QStringLiteral("DSCNTRound"), ptInteger},   {QStringLiteral("ShowPercentDiscount"), ptBoolean}};
    ASSERT_EQ(window.Params.Count(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(window.Params.Items(i)->Name(), expected.at(i).first);
        EXPECT_EQ(window.Params.Items(i)->DataType(), expected.at(i).second) << i;
    }
    // The lower-case lookup must return the second item, so FindParam is expected to ignore case.
    // For an absent name FindParam gives null while ParamByName throws.
    EXPECT_EQ(window.Params.FindParam(QStringLiteral("srvtotal")), window.Params.Items(1));
    EXPECT_EQ(window.Params.FindParam(QStringLiteral("Junk")), nullptr);
    EXPECT_ANY_THROW(window.Params.ParamByName(QStringLiteral("Junk")));
}

TEST(PosRepParamsTest, WithoutTheWindowTheAssertionNamesIt)
{
    // FAIL() is reached only if RepParamsCreate returns, so a null window must throw. The message
    // is searched for rather than compared whole, so text the exception adds around the assertion
    // does not matter.
    try {
        RepParamsCreate(nullptr);
        FAIL();
    } catch (const std::exception &e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("RepParamsCreate: pFrm_Pos NOT IS TFrm_Pos!")), -1)
            << e.what();
    }
}

} // namespace
