#pragma once
// The console's side of the handshake: the host's main window handle, set as
// the application's main window, answers WM_CONSOLE_REQUEST by sending the
// console record (WM_CONSOLE_INFO) and the schema and session
// (WM_CONSOLE_SESSION) to the asking window, and accepts the plug-in when it
// accepted both.

#include "HostContract/QelHostContract.h"

#include <QByteArray>
#include <QString>

class TOraSession;

// The version record the console reports (file version 4.x).
TFileVerInfo ConsoleVersionInfo();

class THostConsole {
public:
    // Registers the main window handle and makes it the application's.
    THostConsole(TOraSession *session, const QString &schema);
    // Removes the handle; the application's main window is its own again.
    ~THostConsole();
    THostConsole(const THostConsole &) = delete;
    THostConsole &operator=(const THostConsole &) = delete;

    HWND Handle() const { return m_handle; }
    // Requests answered so far, and how many were accepted.
    int Requests() const { return m_requests; }
    int Accepted() const { return m_accepted; }

private:
    void HandleMessage(TMessage &message);
    LRESULT AnswerRequest(HWND requester);

    HWND m_handle = 0;
    TOraSession *m_session;
    QByteArray m_schema; // kept valid for as long as the console lives
    TConsoleInfo m_info;
    int m_requests = 0;
    int m_accepted = 0;
};
