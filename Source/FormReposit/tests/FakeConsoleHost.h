#pragma once
// A stand-in host console for tests: owns a main window handle in the
// application, answers the plug-in's console request with its console record
// and session, and counts the requests it saw.

#include "HostContract/QelHostContract.h"
#include "vcl/Forms.h"

#include <QByteArray>

class TFakeConsoleHost {
public:
    explicit TFakeConsoleHost(TOraSession *session = nullptr, const QByteArray &schema = "QEL")
        : m_schema(schema)
    {
        Info.IsConsole = true;
        Info.FileVerInfo.FileVersion = QStringLiteral("4.0.1.0");
        Info.FileVerInfo.ProductVersion = QStringLiteral("4.0");
        Session.Session = session;
        Session.Schema = m_schema.constData();
        m_handle = AllocateHWnd([this](TMessage &message) { handle(message); });
        Application()->SetHandle(m_handle);
    }
    ~TFakeConsoleHost()
    {
        Application()->SetHandle(0);
        DeallocateHWnd(m_handle);
    }
    TFakeConsoleHost(const TFakeConsoleHost &) = delete;
    TFakeConsoleHost &operator=(const TFakeConsoleHost &) = delete;

    HWND Handle() const { return m_handle; }
    void SetSchema(const QByteArray &schema)
    {
        m_schema = schema;
        Session.Schema = schema.isNull() ? nullptr : m_schema.constData();
    }

    TConsoleInfo Info;
    TConsoleSessionInfo Session;
    // When false the host answers the request with 0 (not accepted).
    bool Accept = true;
    int Requests = 0;
    LRESULT InfoAnswer = 0;
    LRESULT SessionAnswer = 0;

private:
    void handle(TMessage &message)
    {
        if (message.Msg != WM_CONSOLE_REQUEST)
            return;
        ++Requests;
        const auto plugin = static_cast<HWND>(message.WParam);
        InfoAnswer = SendMessage(plugin, WM_CONSOLE_INFO, static_cast<WPARAM>(m_handle), PointerToLParam(&Info));
        SessionAnswer =
            SendMessage(plugin, WM_CONSOLE_SESSION, static_cast<WPARAM>(m_handle), PointerToLParam(&Session));
        const bool accepted = InfoAnswer == ConsoleAccepted && SessionAnswer == ConsoleAccepted;
        message.Result = Accept && accepted ? ConsoleAccepted : 0;
    }

    QByteArray m_schema;
    HWND m_handle = 0;
};
