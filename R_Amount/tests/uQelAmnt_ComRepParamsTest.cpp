// The report parameters of the client window.

#include "AmountTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(AmountRepParamsTest, TheThreeParametersReplaceWhateverTheCollectionHeld)
{
    TFakeAmountWindow window;
    // A stray name and an integer SRVTotal show that entries are both removed and retyped.
    window.Params.AddParam(ptString, QStringLiteral("Junk"));
    window.Params.AddParam(ptInteger, QStringLiteral("SRVTotal"));
    RepParamsCreate(&window);
    const QStringList expected = {QStringLiteral("SUMAmount"), QStringLiteral("SRVDetail"), QStringLiteral("SRVTotal")};
    ASSERT_EQ(window.Params.Count(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(window.Params.Items(i)->Name(), expected.at(i));
        // The index is streamed so that a failure names the parameter with the wrong type.
        EXPECT_EQ(window.Params.Items(i)->DataType(), ptBoolean) << i;
    }
    // The stray name must fail both lookups: FindParam returns nullptr and ParamByName throws.
    EXPECT_EQ(window.Params.FindParam(QStringLiteral("Junk")), nullptr);
    EXPECT_ANY_THROW(window.Params.ParamByName(QStringLiteral("Junk")));
}

TEST(AmountRepParamsTest, WithoutTheWindowTheAssertionNamesItAndNothingChanges)
{
    try {
        RepParamsCreate(nullptr);
        // This is reached only when no exception was thrown.
        FAIL();
    } catch (const std::exception &e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("pFrm_Amount NOT IS TFrm_Amount!")), -1) << e.what();
    }
}

} // namespace
