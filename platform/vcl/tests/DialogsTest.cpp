/*
 * Tests message boxes in two ways: with a recording sink that answers from a script, and with real
 * Qt boxes. A TMessageSinkScope makes a sink the current one and restores the previous sink when
 * it ends, so MessageBox and ShowMessage reach whichever sink is current. The recorded requests
 * check how flags map to buttons, icon and modality, and that flags convert back unchanged. A form
 * whose default button opens a box checks that Enter and Escape press a box button and are not
 * passed to the form. A real box is checked to be at least as wide as its caption's title text.
 */
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QTimer>

#include <ostream>

TEST(VclMessageBoxes, RecordingSinkAnswersFromItsScriptAndFailsWhenDry)
{
    TRecordingMessageSink sink;
    // The scope makes this sink current for the whole test, so every box below is recorded and
    // none is shown.
    TMessageSinkScope scope(&sink);
    // Scripted answers are used in order: the first box returns IDYES, the second IDNO, and a
    // third has none left.
    sink.Answer({IDYES, IDNO});

    EXPECT_EQ(MessageBox(nullptr, QStringLiteral("Delete?"), QStringLiteral("Question"),
                         MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL),
              IDYES);
    // An empty caption is accepted; only the first box's fields are checked in detail.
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
        // Both scripted answers are used up, so this box throws EMessageScriptEmpty, and the error
        // text includes the box's text.
        MessageBox(nullptr, QStringLiteral("Unexpected"), QStringLiteral("Error"), MB_OK | MB_ICONERROR | MB_TOPMOST);
        FAIL() << "a box without a scripted answer must fail";
    } catch (const EMessageScriptEmpty &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Unexpected")));
    }
    EXPECT_EQ(sink.Count(), 3) << "the box is recorded before the failure";
    EXPECT_TRUE(sink.Last().TopMost);

    // Once a default answer is set, boxes that have no scripted answer return IDOK instead of
    // throwing.
    sink.SetDefaultAnswer(IDOK);
    ShowMessage(QStringLiteral("Done"));
    EXPECT_EQ(sink.Texts().last(), QStringLiteral("Done"));
}

TEST(VclMessageBoxes, FlagsRoundTrip)
{
    // Each value mixes buttons, icon, default button and modality, e.g. MB_YESNO | MB_ICONQUESTION
    // | MB_DEFBUTTON2, and must come back bit for bit after conversion to a request and back.
    const unsigned flags[] = {MB_OK, MB_OKCANCEL | MB_ICONINFORMATION, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
                              MB_YESNOCANCEL | MB_ICONERROR | MB_TOPMOST | MB_TASKMODAL, MB_OK | MB_ICONWARNING,
                              MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3};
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

namespace {

// A box kind, the key pressed in it, and the button that key must press.
struct BoxKeyCase {
    const char *name;
    unsigned flags;
    Qt::Key key;
    int expected;
};

// gtest prints each case by its name when a parameterised test fails.
void PrintTo(const BoxKeyCase &c, std::ostream *os) { *os << c.name; }

// A window whose default button opens a real message box, as the report
// windows do when nothing is ticked.
class TBoxOpeningForm : public TForm {
public:
    using TForm::TForm;
    TButton *RunBtn = nullptr;
    unsigned Flags = MB_OK;
    // Counts every click, including any that arrive while the box is open.
    int Clicks = 0;
    // Stays 0 if no box was opened.
    int Result = 0;

protected:
    void CreateComponents() override
    {
        TForm::CreateComponents();
        SetName(QStringLiteral("BoxOpeningForm"));
        RunBtn = new TButton(this, this);
        RunBtn->SetName(QStringLiteral("RunBtn"));
        RunBtn->SetCaption(QStringLiteral("Run"));
        // The same button is both default and cancel, so an Enter or Escape that reached the form
        // would click it a second time, and Clicks would show it.
        RunBtn->SetDefault(true);
        RunBtn->SetCancel(true);
        RunBtn->OnClick = TNotifyEvent(this, &TBoxOpeningForm::RunClick);
    }

private:
    void RunClick(QObject *)
    {
        // A second click would open a box over the first: count it only.
        if (++Clicks > 1)
            return;
        // MessageBox runs its own event loop and returns only when the box closes.
        Result = MessageBox(Widget(), QStringLiteral("Nothing is ticked"), QStringLiteral("Run"), Flags);
    }
};

class VclMessageBoxKeys : public ::testing::TestWithParam<BoxKeyCase> {};

} // namespace

TEST_P(VclMessageBoxKeys, KeyPressesTheBoxButtonAndNeverReachesTheWindowUnder)
{
    const BoxKeyCase &c = GetParam();
    auto *form = CreateForm<TBoxOpeningForm>(nullptr);
    form->Flags = c.flags;
    form->Show();
    // The key goes to the box once its own event loop runs; a box that the
    // key left open is closed so that a failure cannot hang the test.
    QTimer::singleShot(0, [key = c.key] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        // The key goes to the widget in the box that has focus, usually a button; if none has
        // focus, it goes to the box itself.
        QWidget *target = box->focusWidget() ? box->focusWidget() : box;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
        if (box->isVisible())
            box->close();
    });
    // Returns only after the timer's key, or its close, has ended the box.
    form->RunBtn->Click();
    EXPECT_EQ(form->Result, c.expected);
    EXPECT_EQ(form->Clicks, 1) << "the key reached the window under the box";
    form->Free();
}

// Enter presses the default button, which MB_DEFBUTTON2 or MB_DEFBUTTON3 move to the second or
// third button. Escape gives IDOK for an OK-only box, IDNO for Yes/No, and IDCANCEL where a Cancel
// button exists.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, VclMessageBoxKeys,
    ::testing::Values(BoxKeyCase{"OkEnter", MB_OK | MB_ICONINFORMATION, Qt::Key_Return, IDOK},
                      BoxKeyCase{"OkEscape", MB_OK | MB_ICONERROR, Qt::Key_Escape, IDOK},
                      BoxKeyCase{"OkCancelEnter", MB_OKCANCEL | MB_ICONWARNING, Qt::Key_Return, IDOK},
                      BoxKeyCase{"OkCancelEscape", MB_OKCANCEL, Qt::Key_Escape, IDCANCEL},
                      BoxKeyCase{"OkCancelSecondEnter", MB_OKCANCEL | MB_DEFBUTTON2, Qt::Key_Enter, IDCANCEL},
                      BoxKeyCase{"YesNoEnter", MB_YESNO | MB_ICONQUESTION, Qt::Key_Return, IDYES},
                      BoxKeyCase{"YesNoEscape", MB_YESNO | MB_ICONQUESTION, Qt::Key_Escape, IDNO},
                      BoxKeyCase{"YesNoSecondEnter", MB_YESNO | MB_DEFBUTTON2, Qt::Key_Return, IDNO},
                      BoxKeyCase{"YesNoCancelEnter", MB_YESNOCANCEL, Qt::Key_Return, IDYES},
                      BoxKeyCase{"YesNoCancelThirdEnter", MB_YESNOCANCEL | MB_DEFBUTTON3, Qt::Key_Return, IDCANCEL},
                      BoxKeyCase{"YesNoCancelEscape", MB_YESNOCANCEL | MB_ICONWARNING, Qt::Key_Escape, IDCANCEL}),
    [](const ::testing::TestParamInfo<BoxKeyCase> &info) { return std::string(info.param.name); });

// A box is as wide as its caption needs, so that the title bar shows it whole
// ("Проверка параметров", not "Провер…метров").
TEST(VclMessageBoxCaption, TheBoxIsWideEnoughForItsCaption)
{
    // The caption is long enough that a box sized only for its short text would cut the title.
    const QString caption = QStringLiteral("Проверка параметров отчетов перед формированием");
    int width = 0;
    // The width is read while the box is shown, and the box is then closed so that Show can
    // return.
    QTimer::singleShot(0, [&width] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        width = box->width();
        box->close();
    });
    TQtMessageSink sink;
    TMessageBoxRequest request;
    request.Caption = caption;
    request.Text = QStringLiteral("Ок");
    sink.Show(request);
    // The advance of the caption in the title font is a lower bound: the width the title needs,
    // not counting the frame's buttons.
    const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    EXPECT_GE(width, title.horizontalAdvance(caption));
}

