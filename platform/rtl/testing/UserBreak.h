#pragma once
// Long work that a cancel stops ends with the user break: ETerminated "user
// break", as a cancelled statement ends. Tests of each cancel check expect it
// through this one helper:
//     EXPECT_TRUE(EndsWithUserBreak([&] { set.Open(); })) << "the fill ran whole";

#include "rtl/Exception.h"

#include <gtest/gtest.h>

template <typename Work>
::testing::AssertionResult EndsWithUserBreak(Work &&work)
{
    try {
        work();
    } catch (const ETerminated &e) {
        if (e.message() == QStringLiteral("user break"))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "it ended with \"" << e.message().toStdString() << '"';
    }
    return ::testing::AssertionFailure() << "it ran to its end";
}
