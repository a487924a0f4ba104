#pragma once
// The console host: the database session and schema it owns, the handshake
// window, the service libraries of its folder and the service windows it
// opened. Windows, scripted runs and --list all work through it.

#include "HostCallback.h"
#include "HostConsole.h"
#include "HostSettings.h"
#include "ServiceLibrary.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

#include "vcl/Forms.h"
class TOraSession;

struct TOpenService {
    QString ServiceId;
    QString Caption;
    QPointer<TCustomForm> Window;
    TInterfacePtr<IServiceFormCommands> Commands; // dropped when the window reports its end
};

class TConsoleHost {
public:
    // Opens the database (made with demo data when missing), answers the
    // handshake and loads the libraries of libraryFolder.
    TConsoleHost(const THostSettings &settings, const QString &libraryFolder);
    // Frees the windows still open, unloads the libraries, closes the session.
    ~TConsoleHost();
    TConsoleHost(const TConsoleHost &) = delete;
    TConsoleHost &operator=(const TConsoleHost &) = delete;

    const THostSettings &Settings() const { return m_settings; }
    TOraSession *Session() const { return m_session.get(); }
    const THostConsole &Console() const { return *m_console; }
    const TServiceLibraries &Libraries() const { return m_libraries; }
    bool MadeDemoDatabase() const { return m_madeDemo; }

    // The access string the service is opened with: the INI's, else the
    // library's.
    QString AccessString(const TServiceLibrary &library, const THostService &service) const;

    // Opens the service (by id, caption or library name) and returns its
    // window, not shown yet. Raises EServiceLibraryError for an unknown
    // service or a library that gives no window; exceptions of the window's
    // construction pass out.
    TCustomForm *OpenService(const QString &service);

    // The windows opened so far (a closed one has a null Window).
    const std::vector<std::unique_ptr<TOpenService>> &OpenServices() const { return m_open; }
    // The entry of a window, or nullptr.
    TOpenService *EntryOf(const TCustomForm *window) const;
    // Frees the windows that are still open and runs the deferred frees.
    void FreeWindows();

private:
    THostSettings m_settings;
    bool m_madeDemo = false;
    std::unique_ptr<TOraSession> m_session;
    std::unique_ptr<THostConsole> m_console;
    TServiceLibraries m_libraries;
    std::vector<std::unique_ptr<TOpenService>> m_open;
    // Kept until the libraries are unloaded: a window calls its callback
    // while it is destroyed.
    std::vector<std::unique_ptr<THostServiceCallback>> m_callbacks;
};
