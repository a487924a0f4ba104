/*
 * Fills the console record once and registers a handle made by AllocateHWnd as the application's,
 * then answers each WM_CONSOLE_REQUEST. An answer sends a copy of the record and the session info
 * to the requesting window. It returns ConsoleAccepted only when both replies were
 * ConsoleAccepted. The destructor unregisters the handle only while it is still the application's,
 * then frees it.
 */
#include "HostConsole.h"

#include "vcl/Forms.h"

TFileVerInfo ConsoleVersionInfo()
{
    TFileVerInfo info;
    info.CompanyName = QStringLiteral("QEL");
    info.FileDescription = QStringLiteral("QEL console (Linux stand-in)");
    info.FileVersion = QStringLiteral("4.1.0.0");
    info.InternalName = QStringLiteral("qel-console");
    info.ProductVersion = QStringLiteral("4.1");
    info.ProductName = QStringLiteral("QEL reports");
    return info;
}

THostConsole::THostConsole(TOraSession *session, const QString &schema)
    : m_session(session), m_schema(schema.toUtf8())
{
    m_info.IsConsole = true;
    m_info.FileVerInfo = ConsoleVersionInfo();
    // The handler captures this, so the handle has to be freed before the object goes, which the
    // destructor does.
    m_handle = AllocateHWnd([this](TMessage &message) { HandleMessage(message); });
    Application()->SetHandle(m_handle);
}

THostConsole::~THostConsole()
{
    if (Application()->Handle() == m_handle)
        Application()->SetHandle(0);
    DeallocateHWnd(m_handle);
}

void THostConsole::HandleMessage(TMessage &message)
{
    if (message.Msg != WM_CONSOLE_REQUEST)
        return;
    // The requester's handle comes in WParam, and the answer becomes the message result; other
    // messages are left untouched.
    message.Result = AnswerRequest(static_cast<HWND>(message.WParam));
}

LRESULT THostConsole::AnswerRequest(HWND requester)
{
    ++m_requests;
    // The plug-in may write into the record (its required version and
    // verdict); every request gets a fresh copy.
    TConsoleInfo info = m_info;
    TConsoleSessionInfo sessionInfo;
    sessionInfo.Schema = m_schema.constData();
    sessionInfo.Session = m_session;
    const LRESULT infoAnswer = SendMessage(requester, WM_CONSOLE_INFO, static_cast<WPARAM>(m_handle),
                                           PointerToLParam(&info));
    const LRESULT sessionAnswer = SendMessage(requester, WM_CONSOLE_SESSION, static_cast<WPARAM>(m_handle),
                                              PointerToLParam(&sessionInfo));
    // Both messages are always sent, even when the first is refused. Only requests accepted twice
    // raise m_accepted.
    if (infoAnswer != ConsoleAccepted || sessionAnswer != ConsoleAccepted)
        return ConsoleRefused;
    ++m_accepted;
    return ConsoleAccepted;
}
