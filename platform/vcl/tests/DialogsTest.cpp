#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

TEST(VclMessageBoxes, RecordingSinkAnswersFromItsScriptAndFailsWhenDry)
{
    TRecordingMessageSink sink;
    TMessageSinkScope scope(&sink);
    sink.Answer({IDYES, IDNO});

    EXPECT_EQ(MessageBox(nullptr, QStringLiteral("Delete?"), QStringLiteral("Question"),
                         MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL),
              IDYES);
    EXPECT_EQ(MessageBox(nullptr, QStringLiteral("Really?"), QString(), MB_YESNOCANCEL | MB_ICONWARNING), IDNO);
    ASSERT_EQ(sink.Count(), 2);
    const TMessageBoxRequest &first = sink.Boxes().at(0);
    EXPECT_EQ(first.Text, QStringLiteral("Delete?"));
    EXPECT_EQ(first.Caption, QStringLiteral("Question"));
    EXPECT_EQ(first.Icon, TMsgIcon::Question);
    EXPECT_EQ(first.Buttons, TMsgButtons::YesNo);
    EXPECT_TRUE(first.TaskModal);
    EXPECT_FALSE(first.TopMost);
    EXPECT_EQ(sink.Last().Buttons, TMsgButtons::YesNoCancel);

    try {
        MessageBox(nullptr, QStringLiteral("Unexpected"), QStringLiteral("Error"), MB_OK | MB_ICONERROR | MB_TOPMOST);
        FAIL() << "a box without a scripted answer must fail";
    } catch (const EMessageScriptEmpty &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Unexpected")));
    }
    EXPECT_EQ(sink.Count(), 3) << "the box is recorded before the failure";
    EXPECT_TRUE(sink.Last().TopMost);

    sink.SetDefaultAnswer(IDOK);
    ShowMessage(QStringLiteral("Done"));
    EXPECT_EQ(sink.Texts().last(), QStringLiteral("Done"));
}

TEST(VclMessageBoxes, FlagsRoundTrip)
{
    const unsigned flags[] = {MB_OK, MB_OKCANCEL | MB_ICONINFORMATION, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
                              MB_YESNOCANCEL | MB_ICONERROR | MB_TOPMOST | MB_TASKMODAL, MB_OK | MB_ICONWARNING};
    for (unsigned value : flags)
        EXPECT_EQ(MessageBoxFlags(MessageBoxRequest(nullptr, QString(), QString(), value)), value) << value;
}

TEST(VclMessageBoxes, ScopesRestoreThePreviousSink)
{
    TRecordingMessageSink outer;
    TRecordingMessageSink inner;
    TMessageSinkScope outerScope(&outer);
    {
        TMessageSinkScope innerScope(&inner);
        EXPECT_EQ(CurrentMessageSink(), &inner);
    }
    EXPECT_EQ(CurrentMessageSink(), &outer);
}
