// The console's side of the handshake, driven by a fake plug-in messaging
// window, and the host callback.

#include "HostCallback.h"
#include "HostConsole.h"
#include "HostDatabase.h"
#include "HostTestFolder.h"

#include "vcl/Forms.h"

#include <gtest/gtest.h>

namespace {

// What a plug-in's messaging window saw, and what it answers.
struct TFakePlugin {
    // The replies the fake gives to the info and session messages; both accept unless a test sets
    // otherwise.
    LRESULT InfoAnswer = ConsoleAccepted;
    LRESULT SessionAnswer = ConsoleAccepted;
    TConsoleInfo Info;
    QString Schema;
    TOraSession *Session = nullptr;
    // The info message's wParam is kept to compare with the console's handle.
    WPARAM InfoSender = 0;
    // Counts every message the fake window receives, not only the two console messages.
    int Messages = 0;

    LRESULT Ask()
    {
        // The handler copies what each message points to, so the test can check it after the fake
        // window is gone.
        const HWND own = AllocateHWnd([this](TMessage &m) {
            ++Messages;
            if (m.Msg == WM_CONSOLE_INFO) {
                InfoSender = m.WParam;
                Info = *LParamToPointer<TConsoleInfo>(m.LParam);
                m.Result = InfoAnswer;
            } else if (m.Msg == WM_CONSOLE_SESSION) {
                const auto *session = LParamToPointer<TConsoleSessionInfo>(m.LParam);
                Schema = QString::fromUtf8(session->Schema);
                Session = session->Session;
                m.Result = SessionAnswer;
            }
        });
        // The request goes to the application's handle with the fake window as wParam; the two
        // replies arrive while SendMessage runs, and its result is the console's verdict.
        const LRESULT result =
            SendMessage(Application()->Handle(), WM_CONSOLE_REQUEST, static_cast<WPARAM>(own), WM_CONSOLE_REQUEST);
        // The fake window is freed only after the answer, so it exists for the whole exchange.
        DeallocateHWnd(own);
        return result;
    }
};

} // namespace

TEST(HostConsole, AnswersTheRequestWithInfoAndSession)
{
    auto session = OpenHostSession(THostTestFolder::DemoDatabase(), QStringLiteral("QEL"), QStringLiteral("QEL"));
    THostConsole console(session.get(), QStringLiteral("QEL"));
    // Constructing THostConsole makes its handle the application's handle, which is how a request
    // sent to the application reaches it.
    EXPECT_EQ(Application()->Handle(), console.Handle());

    TFakePlugin plugin;
    EXPECT_EQ(plugin.Ask(), ConsoleAccepted);
    EXPECT_EQ(plugin.Messages, 2);
    EXPECT_EQ(plugin.InfoSender, static_cast<WPARAM>(console.Handle()));
    EXPECT_TRUE(plugin.Info.IsConsole);
    EXPECT_GE(plugin.Info.FileVerInfo.FileVersion, QStringLiteral("4.0.1.0"));
    EXPECT_TRUE(plugin.Info.FileVerInfo.FileVersion.startsWith(QLatin1String("4.")));
    EXPECT_FALSE(plugin.Info.FileVerInfo.ProductVersion.isEmpty());
    EXPECT_EQ(plugin.Schema, QStringLiteral("QEL"));
    EXPECT_EQ(plugin.Session, session.get());
    EXPECT_EQ(console.Requests(), 1);
    EXPECT_EQ(console.Accepted(), 1);
}

TEST(HostConsole, RefusesAPluginThatRefusesEitherRecord)
{
    auto session = OpenHostSession(THostTestFolder::DemoDatabase(), QStringLiteral("QEL"), QStringLiteral("QEL"));
    THostConsole console(session.get(), QStringLiteral("QEL"));
    // Info refused, session refused, and both NotAsking: each must end in ConsoleRefused, and no
    // request counts as accepted.
    for (const auto &answers : {std::pair{ConsoleRefused, ConsoleAccepted}, std::pair{ConsoleAccepted, ConsoleRefused},
                                std::pair{ConsoleNotAsking, ConsoleNotAsking}}) {
        TFakePlugin plugin;
        plugin.InfoAnswer = answers.first;
        plugin.SessionAnswer = answers.second;
        EXPECT_EQ(plugin.Ask(), ConsoleRefused);
    }
    EXPECT_EQ(console.Accepted(), 0);
}

TEST(HostConsole, GivesTheApplicationItsOwnWindowBackWhenGone)
{
    const HWND own = Application()->Handle();
    {
        THostConsole console(nullptr, QStringLiteral("QEL"));
        // While the console exists the application's handle is its own; on destruction the
        // original handle comes back, and a request then reaches no console, so the fake window
        // gets no messages.
        EXPECT_NE(Application()->Handle(), own);
    }
    EXPECT_EQ(Application()->Handle(), own);
    TFakePlugin plugin;
    EXPECT_NE(plugin.Ask(), ConsoleAccepted);
    EXPECT_EQ(plugin.Messages, 0);
}

TEST(HostCallback, NotifyServiceAnswersByServiceId)
{
    int closed = 0;
    // The callback holds one service id and a function called when that service reports closing.
    THostServiceCallback callback(QStringLiteral("6A0C3F51-2B7E-4D0A-9C11-0E5F3D2A7B01"), [&closed] { ++closed; });
    // An unknown id and a null id both give NotServiceNotFound without calling the function.
    EXPECT_EQ(callback.NotifyService(nullptr, "00000000-0000-0000-0000-000000000000", NotifyServiceClosed),
              NotifyServiceNotFound);
    EXPECT_EQ(callback.NotifyService(nullptr, nullptr, NotifyServiceClosed), NotifyServiceNotFound);
    EXPECT_EQ(closed, 0);
    // The id is matched without regard to case; a second notice is also Ok, yet the function runs
    // only once.
    EXPECT_EQ(callback.NotifyService(nullptr, "6a0c3f51-2b7e-4d0a-9c11-0e5f3d2a7b01", NotifyServiceClosed),
              NotifyServiceOk);
    EXPECT_EQ(callback.NotifyService(nullptr, "6A0C3F51-2B7E-4D0A-9C11-0E5F3D2A7B01", NotifyServiceClosed),
              NotifyServiceOk);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(callback.Closed());
}
