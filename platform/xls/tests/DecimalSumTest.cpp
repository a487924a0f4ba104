// Sums of numbers taken as the decimals they read as, rounded once to a
// scale: no term loses a digit to another, however large.

#include "xls/DecimalSum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

TDecimalSum SumOf(std::initializer_list<double> terms)
{
    TDecimalSum sum;
    for (const double term : terms)
        sum.Add(term);
    return sum;
}

TEST(DecimalTerm, DecimalsOfTheShortestText)
{
    struct TCase {
        double value;
        int decimals;
        bool exact;
    };
    const TCase cases[] = {
        {0, 0, true},          {-0.0, 0, true},          {1234567890127, 0, true},    {12345678901.23, 2, true},
        {716.93, 2, true},     {0.05, 2, true},          {1.125, 3, true},            {0.1 + 0.2, 17, true},
        {1e20, 0, true},       {1.234e-7, 10, true},     {1.0 / 3, 16, true},         {5e-324, 324, false},
        {1e300, 0, false},     {9007199254740993.0, 0, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.value);
        const TDecimalTerm term = TDecimalTerm::Of(c.value);
        EXPECT_EQ(term.decimals, c.decimals);
        EXPECT_EQ(term.exact, c.exact);
    }
}

TEST(DecimalSum, ExactSumsRoundedOnce)
{
    struct TCase {
        std::initializer_list<double> terms;
        int decimals;
        double expected;
    };
    const TCase cases[] = {
        {{10.1, 20.2, -30.3}, 2, 0.0},
        {{0.1, 0.2}, 2, 0.3},
        {{12345678901.23, 5000.11, 6627.33}, 2, 12345690528.67},
        {{1234567890127.0, 0.5}, 0, 1234567890128.0},          // half away from zero
        {{-1234567890127.0, -0.5}, 0, -1234567890128.0},
        {{1.125, 1.0}, 2, 2.13},
        {{-1.125}, 2, -1.13},
        {{1.0 / 3, 1.0 / 3, 1.0 / 3}, 6, 1.0},                  // the terms' noise goes
        {{123456789012345.0, 1.0}, 0, 123456789012346.0},
        {{1e20, 1.0}, 0, 100000000000000000001.0},
        {{0.30000000000000004}, 17, 0.30000000000000004},     // no rounding asked: kept
    };
    for (const TCase &c : cases) {
        const TDecimalSum sum = SumOf(c.terms);
        EXPECT_EQ(sum.Rounded(c.decimals), c.expected) << c.expected;
    }
}

// A long column of kopecks sums to the kopeck.
TEST(DecimalSum, ManyTermsKeepTheirKopecks)
{
    TDecimalSum sum;
    for (int i = 0; i < 100000; ++i)
        sum.Add((100000010 + i % 7) / 100.0);
    // 100000 * 1000000.10 + (the sum of i % 7, 299995) / 100.
    EXPECT_EQ(sum.Rounded(2), 100000012999.95);
    EXPECT_EQ(sum.Decimals(), 2);
}

// Terms no 38-digit decimal holds fall back to a compensated binary sum.
TEST(DecimalSum, OutOfRangeTermsStillSum)
{
    EXPECT_EQ(SumOf({1e300, 1e300}).Rounded(2), 2e300);
    EXPECT_EQ(SumOf({5e-324, 1.5}).Rounded(2), 1.5);
    EXPECT_EQ(SumOf({}).Rounded(2), 0.0);
    EXPECT_EQ(SumOf({}).Decimals(), 0);
}

} // namespace
