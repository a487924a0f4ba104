/*
 * Hosts service windows taken from loaded libraries in a console application. The constructor
 * prepares the database file, opens a session on it, creates the console and loads the libraries.
 * OpenService finds a service by name and asks its library for a window, passing an access string
 * and a callback, then records the window in an entry of m_open. EntryOf maps a window back to its
 * entry. The destructor frees the windows first and then releases the entries, libraries,
 * callbacks, console and session in that order, clearing the default session if it is this host's.
 */
#include "ConsoleHost.h"

#include "HostDatabase.h"

#include "ora/OraSession.h"
#include "vcl/Forms.h"

#include <QCoreApplication>
#include <QEvent>

TConsoleHost::TConsoleHost(const THostSettings &settings, const QString &libraryFolder) : m_settings(settings)
{
    // The database is ensured before the session opens the same file. m_madeDemo keeps what
    // EnsureDatabase returned.
    m_madeDemo = EnsureDatabase(m_settings.DatabaseFile, m_settings.MakeDemo);
    m_session = OpenHostSession(m_settings.DatabaseFile, m_settings.User, m_settings.Schema);
    m_console = std::make_unique<THostConsole>(m_session.get(), m_settings.Schema);
    m_libraries = LoadServiceLibraries(libraryFolder);
}

TConsoleHost::~TConsoleHost()
{
    // Windows go first, while the session, console and libraries they may use still exist.
    FreeWindows();
    m_open.clear();
    m_libraries.Libraries.clear();
    m_callbacks.clear();
    m_console.reset();
    // The default session is cleared only when it is this host's, so a default set elsewhere
    // stays.
    if (TOraSession::DefaultSession() == m_session.get())
        TOraSession::SetDefaultSession(nullptr);
    m_session.reset();
}

QString TConsoleHost::AccessString(const TServiceLibrary &library, const THostService &service) const
{
    // A non-empty override from the settings wins over the library's own access string.
    const QString configured = m_settings.AccessOverride(service.Id);
    return configured.isEmpty() ? library.AccessString(service.Id) : configured;
}

TCustomForm *TConsoleHost::OpenService(const QString &name)
{
    const TServiceLibrary *library = nullptr;
    const THostService *service = m_libraries.Find(name, &library);
    if (!service)
        throw EServiceLibraryError(QStringLiteral("TConsoleHost.OpenService: no service %1").arg(name));
    auto entry = std::make_unique<TOpenService>();
    entry->ServiceId = service->Id;
    entry->Caption = service->Caption;
    TOpenService *raw = entry.get();
    // The callback captures the entry's raw pointer. When invoked, it drops the entry's command
    // interface.
    auto callback = std::make_unique<THostServiceCallback>(service->Id, [raw] { raw->Commands.reset(); });
    TCustomForm *window = library->InitServiceForm(service->Id, AccessString(*library, *service), callback.get());
    // The callback is stored before the window is checked, so the host owns it even when the throw
    // below happens.
    m_callbacks.push_back(std::move(callback));
    if (!window)
        throw EServiceLibraryError(QStringLiteral("TConsoleHost.OpenService: %1 gave no window").arg(service->Caption));
    entry->Window = window;
    entry->Commands = TInterfacePtr<IServiceFormCommands>(ServiceFormCommandsOf(window));
    m_open.push_back(std::move(entry));
    return window;
}

// A linear search over the open entries. It returns null for a window this host did not open.
TOpenService *TConsoleHost::EntryOf(const TCustomForm *window) const
{
    for (const auto &entry : m_open) {
        if (entry->Window == window)
            return entry.get();
    }
    return nullptr;
}

void TConsoleHost::FreeWindows()
{
    // Windows that were closed are freed by their queued frees first.
    Application()->ProcessMessages();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto &entry : m_open) {
        entry->Commands.reset();
        // Commands are released before the window is freed. Window.data() is null for a window
        // already deleted, so it is skipped.
        if (TCustomForm *window = entry->Window.data())
            window->Free();
    }
    // A second pass runs the deletions that Free queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
