#include "rtl/Exception.h"
#include "rtl/ReportedError.h"

#include <gtest/gtest.h>

TEST(ExceptionTest, AssertionCarriesModuleAndLineInReleaseBuilds)
{
    try {
        QEL_ASSERT(1 + 1 == 3, QStringLiteral("TThing.Do: value = nil"));
        FAIL() << "assertion did not fire";
    } catch (const EAssertionFailed &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TThing.Do: value = nil (ExceptionTest.cpp, line ")));
        EXPECT_TRUE(e.inheritsFrom(QStringLiteral("Exception")));
        EXPECT_EQ(e.className(), QStringLiteral("EAssertionFailed"));
    }
}

TEST(ExceptionTest, ClassNamesAndAncestry)
{
    const ETerminated t(QStringLiteral("stopped"));
    EXPECT_EQ(t.className(), QStringLiteral("ETerminated"));
    EXPECT_TRUE(t.inheritsFrom(QStringLiteral("eterminated")));
    EXPECT_FALSE(t.inheritsFrom(QStringLiteral("EAbort")));
    EXPECT_STREQ(t.what(), "stopped");
}

// An error marked as told where it was first caught is known as such when it
// is caught again after a rethrow; another error is not.
TEST(ReportedErrorTest, AMarkedErrorIsKnownAfterARethrow)
{
    try {
        try {
            throw EInOutError(QStringLiteral("OwnRunFolder: cannot create a folder in \"/x\": Permission denied"));
        } catch (const Exception &) {
            MarkErrorReported();
            throw;
        }
    } catch (const Exception &again) {
        EXPECT_TRUE(IsErrorReported(again));
    }
    try {
        throw EInOutError(QStringLiteral("another"));
    } catch (const Exception &other) {
        EXPECT_FALSE(IsErrorReported(other));
    }
}
