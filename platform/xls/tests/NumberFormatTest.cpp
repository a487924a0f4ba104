// What number format codes tell of the numbers under them.

#include "xls/NumberFormat.h"

#include <gtest/gtest.h>

namespace {

TEST(NumberFormatDecimals, TheScaleACodeShows)
{
    struct TCase {
        const char *format;
        int decimals;
    };
    // A percent sign adds two decimals, so "0.0%" gives 3. -1 stands for codes with no fixed
    // scale: exponents, General, empty, whole numbers, dates, text, fractions, and a point with no
    // digits after it.
    const TCase cases[] = {
        {"#,##0.00", 2},         {"# ##0.000", 3},       {"0.00", 2},           {"0.0%", 3},
        {"#,##0.00;[Red]-#,##0.00", 2}, {"\"руб. \"#,##0.00", 2}, {"#,##0.00_ ;\\-#,##0.00", 2},
        {"0.00E+00", -1},        {"General", -1},        {"", -1},              {"#,##0", -1},
        {"0", -1},               {"dd.mm.yyyy", -1},     {"@", -1},             {"# ?/?", -1},
        {"#,##0.", -1},          {"[$-419]#,##0.00", 2},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(FormatDecimals(QString::fromUtf8(c.format)), c.decimals) << c.format;
}

} // namespace
