#include "rtl/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(RoundingTest, SumsComeBackToTheirScale)
{
    EXPECT_EQ(RoundToScale(10.1 + 20.2 - 30.3, 3), 0.0);
    EXPECT_FALSE(std::signbit(RoundToScale(10.1 + 20.2 - 30.3, 3)));
    EXPECT_EQ(RoundToScale(0.1 + 0.2, 2), 0.3);
    EXPECT_EQ(RoundToScale(2.675, 2), 2.67);   // the double below 2.675
    EXPECT_EQ(RoundToScale(-1.005001, 2), -1.01);
    EXPECT_EQ(RoundToScale(1234567.125, 0), 1234567.0);
}
