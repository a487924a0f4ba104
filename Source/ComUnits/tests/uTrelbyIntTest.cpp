#include "uTrelbyInt.h"
#include "uOvxResLib.h"

#include "CoreATestSupport.h"
#include "OutsideHostFolder.h"
#include "Pelmora/Pelmora.h"
#include "vcl/Dialogs.h"

#include <gtest/gtest.h>

// Trelby stays loaded for the life of the process once found, so each case
// below that loads a copy needs a process of its own (ctest runs every case
// alone); run together, a case skips when another copy is already there.

namespace {

TEST(TrelbyIntTest, AbsentLibraryAnswersFalseSilently)
{
    TOutsideHostFolder host;
    if (uTrelbyInt::LoadTrelby())
        GTEST_SKIP() << "Trelby already loaded in this process";
    TRecordingMessageSink sink; // any box would raise: no answers scripted
    TMessageSinkScope scope(&sink);
    EXPECT_FALSE(TrelbyIsEnable());
    EXPECT_FALSE(TrelbyIsBeforeReport());
    int code = 7;
    EXPECT_FALSE(CnfDebugOptionsExt(code));
    SetTrelbyIsEnable(true);
    SetTrelbyIsBeforeReport(true);
    EXPECT_EQ(sink.Count(), 0);
    EXPECT_FALSE(uTrelbyInt::LoadTrelby());
}

TEST(TrelbyIntTest, PresentLibraryIsCalled)
{
    TOutsideHostFolder host;
    ASSERT_TRUE(host.Put(QStringLiteral("Trelby.so"), QStringLiteral("Trelby.so")));
    TRecordingMessageSink sink;
    sink.SetDefaultAnswer(1);
    TMessageSinkScope scope(&sink);
    if (!uTrelbyInt::LoadTrelby())
        FAIL() << "not loaded";
    SetTrelbyIsEnable(true);
    if (sink.Count() > 0)
        GTEST_SKIP() << "another Trelby copy already loaded in this process";
    EXPECT_TRUE(TrelbyIsEnable());
    SetTrelbyIsEnable(false);
    EXPECT_FALSE(TrelbyIsEnable());
    SetTrelbyIsBeforeReport(true);
    EXPECT_TRUE(TrelbyIsBeforeReport());
    SetTrelbyIsBeforeReport(false);
    EXPECT_EQ(sink.Count(), 0);
}

TEST(TrelbyIntTest, LibraryWithoutTheProceduresGivesPlainMessages)
{
    TOutsideHostFolder host;
    if (uTrelbyInt::LoadTrelby())
        GTEST_SKIP() << "Trelby already loaded in this process";
    const int previousLang = GetUserAppLangId();
    SetUserAppLangId(LANG_ENGLISH);
    // Another library in Trelby's place: none of its procedures is there.
    ASSERT_TRUE(host.Put(QStringLiteral("OvxRes.so"), QStringLiteral("Trelby.so")));
    TRecordingMessageSink sink;
    sink.SetDefaultAnswer(1);
    TMessageSinkScope scope(&sink);
    EXPECT_FALSE(TrelbyIsEnable());
    SetTrelbyIsBeforeReport(true);
    ASSERT_EQ(sink.Count(), 2);
    EXPECT_EQ(sink.Texts().at(0), QStringLiteral("uTrelbyInt: %1 Trelby.so: \"_TrelbyIsEnable\".")
                                      .arg(ResStr(rstr_msg_NorFoundFunction)));
    EXPECT_EQ(sink.Texts().at(1), QStringLiteral("uTrelbyInt: %1 Trelby.so: \"_SetTrelbyIsBeforeReport\".")
                                      .arg(ResStr(rstr_msg_NorFoundProcedure)));
    SetUserAppLangId(previousLang);
}

TEST(OvxResLibTest, AbsentThenPresent)
{
    uOvxResLib::FinalizeOvxResLib();
    {
        TOutsideHostFolder host;
        EXPECT_FALSE(uOvxResLib::OvxResHandle());
        EXPECT_TRUE(uOvxResLib::OvxResImage(1).isNull());
    }
    uOvxResLib::FinalizeOvxResLib();
    TOutsideHostFolder host;
    ASSERT_TRUE(host.Put(QStringLiteral("OvxRes.so"), QStringLiteral("OvxRes.so")));
    EXPECT_TRUE(uOvxResLib::OvxResHandle());
    const QImage image = uOvxResLib::OvxResImage(64, 24);
    EXPECT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 24);
    EXPECT_TRUE(uOvxResLib::OvxResImage(9999).isNull());
    uOvxResLib::FinalizeOvxResLib();
}

} // namespace
