/*
 * Table-driven checks of UserErrorText: the cases expect it to pick the Russian or the English
 * line that follows an "ORA-20xxx" user code, to drop a caller's prefix before that code, and to
 * leave system errors, or a code in the middle of a text, unchanged. One more check expects
 * ServerRefusalText to trim both languages and join them with a newline.
 */
#include "rtl/ServerRefusal.h"

#include <gtest/gtest.h>

namespace {

struct RefusalCase {
    const char *Name;
    const char *Message;
    bool Russian;
    const char *Expected;
};

class UserErrorTextTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(UserErrorTextTest, ShowsTheLineOfTheUsersLanguage)
{
    const RefusalCase &c = GetParam();
    EXPECT_EQ(UserErrorText(QString::fromUtf8(c.Message), c.Russian), QString::fromUtf8(c.Expected));
}

// Russian line first, English line second, then a trailer that every user-code case expects to be
// cut off.
const char kRefusal[] = "ORA-20001: Клиент 7 не найден\nClient 7 is not found\nORA-06512: at \"QEL.QEL_CLIENT_PACK\"";

INSTANTIATE_TEST_SUITE_P(
    Refusals, UserErrorTextTest,
    ::testing::Values(RefusalCase{"RussianLine", kRefusal, true, "Клиент 7 не найден"},
                      RefusalCase{"EnglishLine", kRefusal, false, "Client 7 is not found"},
                      RefusalCase{"OnlyRussianGiven", "ORA-20001: Отказ\nORA-06512: at \"QEL.P\"", false, "Отказ"},
                      RefusalCase{"OtherUserCode", "ORA-20999: Нет\r\nNo", false, "No"},
                      RefusalCase{"SystemErrorUnchanged", "ORA-00942: table or view does not exist", false,
                                  "ORA-00942: table or view does not exist"},
                      RefusalCase{"CallersPrefixDropped", "QEL_CLIENT_PACK.UPD_EMAIL: ORA-20001: Отказ\nRefused", false, "Refused"},
                      RefusalCase{"CodeInsideATextUnchanged", "Нет кода ORA-20001: x", true, "Нет кода ORA-20001: x"}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.Name); });

TEST(ServerRefusal, TextHoldsBothLanguagesOnTheirOwnLines)
{
    EXPECT_EQ(ServerRefusalText(QStringLiteral(" Отказ "), QStringLiteral("Refused ")), QStringLiteral("Отказ\nRefused"));
}

} // namespace
