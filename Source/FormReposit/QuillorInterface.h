#pragma once
// The console handshake: before its first main window a plug-in library asks
// the host's main window who it is (WM_CONSOLE_REQUEST); inside that call the
// host sends its console record and its database session back to a hidden
// messaging window. The answers are kept for the life of the library (one
// copy per deliverable: this library is linked statically with hidden
// symbols), so later windows reuse them without a new exchange.

#include "HostContract/QelHostContract.h"

#include <QString>

// The console version a plug-in needs, compared as text.
inline constexpr const char *RequiredConsoleVersion = "4.0.1.0";

// The stored console record; runs the exchange first while not connected.
TConsoleInfo GetConsoleInfo();
// The stored session record; runs the exchange first while not connected.
TConsoleSessionInfo GetConsoleSession();
TOraSession *GetHostSession();
// The schema text (empty when the host gave none).
QString GetHostSchema();
// Sends WM_CONSOLE_REQUEST to the application's main window with `handle`
// as wParam; returns the host's answer.
LRESULT SendConsoleRequest(HWND handle);
// Whether the last exchange was accepted by the host.
bool ConsoleConnected();
// True when `fileVersion` sorts at or after the required version in a plain
// byte-wise text comparison (a prefix sorts first).
bool ConsoleVersionAccepted(const QString &fileVersion);
// Forgets the exchange: not connected, records cleared (library unload; tests).
void ResetConsoleState();

// One request to the host; exists only while the request runs.
class TApplicationMessaging {
public:
    TApplicationMessaging();
    ~TApplicationMessaging();
    TApplicationMessaging(const TApplicationMessaging &) = delete;
    TApplicationMessaging &operator=(const TApplicationMessaging &) = delete;

    // Sends the request; the exchange counts when the host answers
    // ConsoleAccepted. An exception of the send passes on (not connected).
    void Connect();
    HWND Handle() const { return m_handle; }

private:
    void WndProc(TMessage &message);
    void WMConsoleInfo(TMessage &message);
    void WMConsoleSession(TMessage &message);
    // False (message left at 0) when wParam is not the application's main
    // window; -1 answered when no request of ours is running.
    bool AcceptsAnswer(TMessage &message) const;

    HWND m_handle = 0;
    bool m_asking = false;
};
