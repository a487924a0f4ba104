#include "rtl/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

TEST(RoundingTest, SumsComeBackToTheirScale)
{
    EXPECT_EQ(RoundToScale(10.1 + 20.2 - 30.3, 3), 0.0);
    EXPECT_FALSE(std::signbit(RoundToScale(10.1 + 20.2 - 30.3, 3)));
    EXPECT_EQ(RoundToScale(0.1 + 0.2, 2), 0.3);
    EXPECT_EQ(RoundToScale(2.675, 2), 2.67);   // the double below 2.675
    EXPECT_EQ(RoundToScale(-1.005001, 2), -1.01);
    EXPECT_EQ(RoundToScale(1234567.125, 0), 1234567.0);
}

TEST(RoundingTest, ShownValuesKeepTwelveSignificantDigits)
{
    EXPECT_EQ(RoundSignificant(994062.969999999), 994062.97);
    EXPECT_EQ(RoundSignificant(21926146.8200001), 21926146.82);
    EXPECT_EQ(RoundSignificant(0.30000000000000004), 0.3);
    EXPECT_EQ(RoundSignificant(1.0 / 3), 0.333333333333);
    EXPECT_EQ(RoundSignificant(-3.5527136788005e-15), -3.5527136788e-15);   // no scale known: only digits
    EXPECT_EQ(RoundSignificant(0.0), 0.0);
    EXPECT_TRUE(std::isinf(RoundSignificant(INFINITY)));
    EXPECT_EQ(RoundSignificant(123456.5, 6), 123456.0);   // halves to even on the exact binary value
    // Whole numbers: kept up to the digits asked for, rounded beyond them.
    EXPECT_EQ(RoundSignificant(999999999999.0), 999999999999.0);
    EXPECT_EQ(RoundSignificant(-70085266.0), -70085266.0);
    EXPECT_EQ(RoundSignificant(1234567890123.0), 1234567890120.0);
    EXPECT_EQ(RoundSignificant(1234567.0, 6), 1234570.0);
}

// Money and quantities (two or three decimal places) are kept as they are
// without a text round trip: the result must equal the round trip's, for
// them, their neighbours one step away and beyond the digit limit.
TEST(RoundingTest, DecimalsOfTwoOrThreePlacesRoundAsTheTextRoundTripDoes)
{
    const auto throughText = [](double value, int digits) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        const double back = std::strtod(text, nullptr);
        return back == 0 ? 0.0 : back;
    };
    for (const int digits : {12, 6, 15}) {
        for (const double scale : {100.0, 1000.0}) {
            for (const double base : {0.0, 1e6, 9.999e8, 1e10, 1e13}) {
                for (int k = -2000; k <= 2000; k += 7) {
                    const double exact = (base * scale + k) / scale;
                    for (const double value : {exact, std::nextafter(exact, 1e300), std::nextafter(exact, -1e300)}) {
                        if (value == 0)
                            continue;
                        EXPECT_EQ(RoundSignificant(value, digits), throughText(value, digits))
                            << value << " to " << digits << " digits";
                    }
                }
            }
        }
    }
    EXPECT_EQ(RoundSignificant(1234567890.12), 1234567890.12);
    EXPECT_EQ(RoundSignificant(12345678901.23), 12345678901.2);
    EXPECT_EQ(RoundSignificant(-0.05), -0.05);
}

TEST(RoundingTest, SumsKeepThePrecisionOfTheirTerms)
{
    EXPECT_EQ(RoundSumToItsTerms(10.1 + 20.2 - 30.3, 30.3), 0.0);
    EXPECT_EQ(RoundSumToItsTerms(0.1 + 0.2, 0.2), 0.3);
    EXPECT_EQ(RoundSumToItsTerms(1.0 / 3 + 1.0 / 3, 1.0 / 3), 0.666666666667);
    EXPECT_EQ(RoundSumToItsTerms(1e-20, 0.0), 1e-20);   // no term known
    EXPECT_EQ(RoundSumToItsTerms(5e15 + 1, 5e15), 5e15 + 1);   // beyond 12 digits: left alone
    EXPECT_EQ(RoundSumToItsTerms(-2.5e-7, 1e-6), -2.5e-7);
}
