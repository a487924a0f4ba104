#include "QuillorInterface.h"

#include "FakeConsoleHost.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

class ConsoleHandshake : public ::testing::Test {
protected:
    void SetUp() override { ResetConsoleState(); }
    void TearDown() override { ResetConsoleState(); }
};

struct VersionCase {
    const char *Name; // the case's name in the test list
    const char *Version;
    bool Accepted;
};

class ConsoleVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(ConsoleVersion, ComparesAsText)
{
    EXPECT_EQ(ConsoleVersionAccepted(QString::fromLatin1(GetParam().Version)), GetParam().Accepted);
}

INSTANTIATE_TEST_SUITE_P(Table, ConsoleVersion,
                         ::testing::Values(VersionCase{"Required", "4.0.1.0", true},
                                           VersionCase{"HigherLastPart", "4.0.2", true},
                                           VersionCase{"HigherFirstPart", "5", true},
                                           VersionCase{"TenIsBelowFourAsText", "10.0.0.0", false},
                                           VersionCase{"ShorterPrefix", "4.0.1", false},
                                           VersionCase{"Empty", "", false}),
                         [](const ::testing::TestParamInfo<VersionCase> &info) { return std::string(info.param.Name); });

TEST_F(ConsoleHandshake, StoresRecordsAndSessionOfAnAcceptedExchange)
{
    auto *session = reinterpret_cast<TOraSession *>(0x1234);
    TFakeConsoleHost host(session, "  QEL ");
    host.Info.FileVerInfo.FileVersion = QStringLiteral("4.0.2");
    host.Info.FileVerInfo.CompanyName = QStringLiteral("Host Co");

    const TConsoleInfo info = GetConsoleInfo();
    EXPECT_TRUE(ConsoleConnected());
    EXPECT_TRUE(info.IsConsole);
    EXPECT_TRUE(info.VersionOk);
    EXPECT_EQ(info.RequiredVersion, QStringLiteral("4.0.1.0"));
    EXPECT_EQ(info.FileVerInfo.CompanyName, QStringLiteral("Host Co"));
    EXPECT_EQ(host.InfoAnswer, ConsoleAccepted);
    EXPECT_EQ(host.SessionAnswer, ConsoleAccepted);
    EXPECT_EQ(GetHostSession(), session);
    EXPECT_EQ(GetHostSchema(), QStringLiteral("  QEL "));
}

TEST_F(ConsoleHandshake, ConnectedLibrarySendsNoSecondRequest)
{
    TFakeConsoleHost host(reinterpret_cast<TOraSession *>(0x1234));
    GetConsoleInfo();
    GetConsoleSession();
    GetHostSchema();
    EXPECT_EQ(host.Requests, 1);
}

TEST_F(ConsoleHandshake, NotConnectedRunsANewExchangeEachTime)
{
    TFakeConsoleHost host(reinterpret_cast<TOraSession *>(0x1234));
    host.Accept = false;
    GetConsoleInfo();
    GetConsoleInfo();
    EXPECT_FALSE(ConsoleConnected());
    EXPECT_EQ(host.Requests, 2);
}

TEST_F(ConsoleHandshake, HostThatIsNoConsoleStillHasItsVersionStored)
{
    TFakeConsoleHost host(reinterpret_cast<TOraSession *>(0x1234));
    host.Info.IsConsole = false;
    host.Info.FileVerInfo.FileVersion = QStringLiteral("10.0.0.0");
    const TConsoleInfo info = GetConsoleInfo();
    EXPECT_EQ(host.InfoAnswer, ConsoleRefused);
    EXPECT_FALSE(ConsoleConnected());
    EXPECT_FALSE(info.IsConsole);
    EXPECT_FALSE(info.VersionOk);
    EXPECT_EQ(info.FileVerInfo.FileVersion, QStringLiteral("10.0.0.0"));
}

TEST_F(ConsoleHandshake, MissingSessionOrSchemaIsRefused)
{
    TFakeConsoleHost host(nullptr);
    GetConsoleInfo();
    EXPECT_EQ(host.SessionAnswer, ConsoleRefused);
    EXPECT_FALSE(ConsoleConnected());
    EXPECT_EQ(GetHostSession(), nullptr);
}

TEST_F(ConsoleHandshake, AnswerOutsideARequestIsMinusOneAndStoresNothing)
{
    TFakeConsoleHost host(reinterpret_cast<TOraSession *>(0x1234));
    host.Info.FileVerInfo.FileVersion = QStringLiteral("4.0.2");
    GetConsoleInfo();
    TApplicationMessaging messaging;
    TConsoleInfo late;
    late.FileVerInfo.FileVersion = QStringLiteral("9");
    const LRESULT answer =
        SendMessage(messaging.Handle(), WM_CONSOLE_INFO, static_cast<WPARAM>(host.Handle()), PointerToLParam(&late));
    EXPECT_EQ(answer, ConsoleNotAsking);
    EXPECT_EQ(GetConsoleInfo().FileVerInfo.FileVersion, QStringLiteral("4.0.2"));
    EXPECT_TRUE(GetConsoleInfo().IsConsole);
}

TEST_F(ConsoleHandshake, AnswerFromAnotherWindowIsIgnoredEvenDuringARequest)
{
    TFakeConsoleHost host(reinterpret_cast<TOraSession *>(0x1234));
    const HWND stranger = AllocateHWnd([](TMessage &) {});
    LRESULT strangerAnswer = 99;
    TConsoleInfo foreign;
    foreign.IsConsole = true;
    foreign.FileVerInfo.FileVersion = QStringLiteral("9");
    // The host forwards the request first to a stranger's send, then answers.
    const HWND hostHandle = AllocateHWnd([&](TMessage &message) {
        if (message.Msg != WM_CONSOLE_REQUEST)
            return;
        const auto plugin = static_cast<HWND>(message.WParam);
        strangerAnswer =
            SendMessage(plugin, WM_CONSOLE_INFO, static_cast<WPARAM>(stranger), PointerToLParam(&foreign));
        message.Result = 0;
    });
    Application()->SetHandle(hostHandle);
    const TConsoleInfo info = GetConsoleInfo();
    EXPECT_EQ(strangerAnswer, 0);
    EXPECT_FALSE(info.IsConsole);
    EXPECT_TRUE(info.FileVerInfo.FileVersion.isEmpty());
    Application()->SetHandle(host.Handle());
    DeallocateHWnd(hostHandle);
    DeallocateHWnd(stranger);
}

TEST_F(ConsoleHandshake, WithoutAHostWindowTheRequestAnswersZero)
{
    Application()->SetHandle(0);
    const TConsoleInfo info = GetConsoleInfo();
    EXPECT_FALSE(ConsoleConnected());
    EXPECT_FALSE(info.IsConsole);
    EXPECT_EQ(SendConsoleRequest(0), 0);
}

TEST_F(ConsoleHandshake, AFailingSendLeavesTheLibraryNotConnected)
{
    const HWND hostHandle = AllocateHWnd([](TMessage &message) {
        if (message.Msg == WM_CONSOLE_REQUEST)
            throw Exception(QStringLiteral("host failed"));
    });
    Application()->SetHandle(hostHandle);
    EXPECT_THROW(GetConsoleInfo(), Exception);
    EXPECT_FALSE(ConsoleConnected());
    Application()->SetHandle(0);
    DeallocateHWnd(hostHandle);
}

} // namespace
