#include "QuillorInterface.h"

#include "vcl/Forms.h"

namespace {

struct TConsoleState {
    bool Connected = false;
    TConsoleInfo Info;
    TConsoleSessionInfo Session;
};

TConsoleState &State()
{
    static TConsoleState state;
    return state;
}

void RunExchangeIfNeeded()
{
    if (State().Connected)
        return;
    TApplicationMessaging messaging;
    messaging.Connect();
}

} // namespace

bool ConsoleVersionAccepted(const QString &fileVersion)
{
    return QByteArray(RequiredConsoleVersion) <= fileVersion.toUtf8();
}

TConsoleInfo GetConsoleInfo()
{
    RunExchangeIfNeeded();
    return State().Info;
}

TConsoleSessionInfo GetConsoleSession()
{
    RunExchangeIfNeeded();
    return State().Session;
}

TOraSession *GetHostSession()
{
    return GetConsoleSession().Session;
}

QString GetHostSchema()
{
    const char *schema = GetConsoleSession().Schema;
    return schema ? QString::fromUtf8(schema) : QString();
}

LRESULT SendConsoleRequest(HWND handle)
{
    return SendMessage(Application()->Handle(), WM_CONSOLE_REQUEST, static_cast<WPARAM>(handle),
                       static_cast<LPARAM>(WM_CONSOLE_REQUEST));
}

bool ConsoleConnected()
{
    return State().Connected;
}

void ResetConsoleState()
{
    State() = TConsoleState();
}

TApplicationMessaging::TApplicationMessaging()
{
    m_handle = AllocateHWnd([this](TMessage &message) { WndProc(message); });
}

TApplicationMessaging::~TApplicationMessaging()
{
    DeallocateHWnd(m_handle);
}

void TApplicationMessaging::Connect()
{
    m_asking = true;
    try {
        const LRESULT answer = SendConsoleRequest(m_handle);
        m_asking = false;
        State().Connected = answer == ConsoleAccepted;
    } catch (...) {
        m_asking = false;
        State().Connected = false;
        throw;
    }
}

void TApplicationMessaging::WndProc(TMessage &message)
{
    if (message.Msg == WM_CONSOLE_INFO)
        WMConsoleInfo(message);
    else if (message.Msg == WM_CONSOLE_SESSION)
        WMConsoleSession(message);
}

bool TApplicationMessaging::AcceptsAnswer(TMessage &message) const
{
    if (static_cast<HWND>(message.WParam) != Application()->Handle())
        return false;
    if (!m_asking) {
        message.Result = ConsoleNotAsking;
        return false;
    }
    return true;
}

void TApplicationMessaging::WMConsoleInfo(TMessage &message)
{
    if (!AcceptsAnswer(message))
        return;
    const auto *host = LParamToPointer<const TConsoleInfo>(message.LParam);
    TConsoleInfo &stored = State().Info;
    stored.IsConsole = host && host->IsConsole;
    stored.RequiredVersion = QString::fromLatin1(RequiredConsoleVersion);
    stored.VersionOk = host && ConsoleVersionAccepted(host->FileVerInfo.FileVersion);
    stored.FileVerInfo = host ? host->FileVerInfo : TFileVerInfo();
    message.Result = stored.IsConsole ? ConsoleAccepted : ConsoleRefused;
}

void TApplicationMessaging::WMConsoleSession(TMessage &message)
{
    if (!AcceptsAnswer(message))
        return;
    const auto *host = LParamToPointer<const TConsoleSessionInfo>(message.LParam);
    TConsoleSessionInfo &stored = State().Session;
    stored = host ? *host : TConsoleSessionInfo();
    message.Result = stored.Schema && stored.Session ? ConsoleAccepted : ConsoleRefused;
}
