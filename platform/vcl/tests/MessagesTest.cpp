#include "vcl/Forms.h"
#include "vcl/Messages.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cstdlib>

namespace {

constexpr UINT WM_CONSOLE_REQUEST = 2024;
constexpr UINT WM_CONSOLE_INFO = 2025;
constexpr UINT WM_CONSOLE_SESSION = 2026;
constexpr LRESULT kAccept = 0x5A17;
constexpr LRESULT kRefuse = 0x5A18;

struct HostRecord {
    bool isConsole = true;
};

} // namespace

// A plug-in's hidden window asks the application's main window; the host
// answers with two messages sent back inside that call.
TEST(VclWindowMessages, NestedSendAcrossTwoWindows)
{
    QStringList trace;
    HostRecord record;
    const HWND host = AllocateHWnd([&](TMessage &message) {
        if (message.Msg != WM_CONSOLE_REQUEST)
            return;
        trace << QStringLiteral("host got request");
        const HWND plugin = static_cast<HWND>(message.WParam);
        const HWND self = Application()->Handle();
        const LRESULT info = SendMessage(plugin, WM_CONSOLE_INFO, static_cast<WPARAM>(self), PointerToLParam(&record));
        const LRESULT session = SendMessage(plugin, WM_CONSOLE_SESSION, static_cast<WPARAM>(self), 0);
        message.Result = info == kAccept && session == kRefuse ? kAccept : kRefuse;
    });
    Application()->SetHandle(host);

    bool asking = false;
    bool storedConsole = false;
    const HWND plugin = AllocateHWnd([&](TMessage &message) {
        if (message.WParam != static_cast<WPARAM>(Application()->Handle()))
            return;
        if (!asking) {
            message.Result = -1;
            return;
        }
        if (message.Msg == WM_CONSOLE_INFO) {
            trace << QStringLiteral("plugin got info");
            storedConsole = LParamToPointer<HostRecord>(message.LParam)->isConsole;
            message.Result = storedConsole ? kAccept : kRefuse;
        } else if (message.Msg == WM_CONSOLE_SESSION) {
            trace << QStringLiteral("plugin got session");
            message.Result = message.LParam ? kAccept : kRefuse;
        }
    });

    asking = true;
    const LRESULT result = SendMessage(Application()->Handle(), WM_CONSOLE_REQUEST, static_cast<WPARAM>(plugin),
                                       WM_CONSOLE_REQUEST);
    asking = false;
    EXPECT_EQ(result, kAccept);
    EXPECT_TRUE(storedConsole);
    EXPECT_EQ(trace, (QStringList{"host got request", "plugin got info", "plugin got session"}));

    // Outside a request the plug-in answers -1; from another window it leaves 0.
    EXPECT_EQ(SendMessage(plugin, WM_CONSOLE_INFO, static_cast<WPARAM>(host), 0), -1);
    EXPECT_EQ(SendMessage(plugin, WM_CONSOLE_INFO, static_cast<WPARAM>(plugin), 0), 0);

    Application()->SetHandle(0);
    DeallocateHWnd(plugin);
    DeallocateHWnd(host);
    EXPECT_FALSE(IsWindow(plugin));
    EXPECT_EQ(SendMessage(plugin, WM_CONSOLE_INFO, 0, 0), 0);
}

TEST(VclWindowMessages, AWindowMayDestroyItselfWhileHandling)
{
    HWND self = 0;
    int calls = 0;
    self = AllocateHWnd([&](TMessage &message) {
        ++calls;
        DeallocateHWnd(self);
        message.Result = 42;
    });
    EXPECT_EQ(SendMessage(self, WM_USER, 0, 0), 42);
    EXPECT_EQ(SendMessage(self, WM_USER, 0, 0), 0);
    EXPECT_EQ(calls, 1);
}

TEST(VclWindowMessages, ApplicationWindowRunsItsProcedure)
{
    Application()->SetHandle(0);
    Application()->SetMainWindowProc([](TMessage &message) { message.Result = static_cast<LRESULT>(message.Msg) + 1; });
    EXPECT_TRUE(IsWindow(Application()->Handle()));
    EXPECT_EQ(SendMessage(Application()->Handle(), WM_USER, 0, 0), static_cast<LRESULT>(WM_USER) + 1);
    Application()->SetMainWindowProc(nullptr);
}

// A window held by a static that was made before the first window of the
// process is let go at exit after every later static: the registry must still
// be there for it (it was gone, and letting the window go freed its entry a
// second time).
TEST(VclWindowMessages, WindowOfAnEarlierStaticIsLetGoAtExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            struct TLateWindow {
                HWND Handle = 0;
                ~TLateWindow()
                {
                    DeallocateHWnd(Handle);
                    std::_Exit(IsWindow(Handle) ? 3 : 0);
                }
            };
            static TLateWindow window;
            window.Handle = AllocateHWnd([](TMessage &) {});
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
