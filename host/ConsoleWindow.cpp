/*
 * Builds the console's main window from the host's loaded libraries: one list row per service,
 * with the service id stored in Qt::UserRole, a label for libraries that failed to load, and an
 * Open button. Opening a row goes through TConsoleHost::OpenService and records the new window as
 * active. An application-wide focus hook keeps that active window current as the focus moves into
 * service windows. The Commands menu sends a member pointer of IServiceFormCommands to the active
 * window's command interface, found through the host's entry, and closing asks each visible
 * service window to close first.
 */
#include "ConsoleWindow.h"

#include "ConsoleHost.h"

#include "Pelmora/Pelmora.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString ConsoleTitle() { return RusEng(QStringLiteral("Консоль QEL"), QStringLiteral("QEL console")); }

// A service without an icon of its own shows the theme's program icon.
QIcon ServiceIcon(const THostService &service)
{
    // A null icon means the service gave none. fromTheme returns the style's file icon when the
    // theme has no icon by that name.
    if (!service.Icon.isNull())
        return service.Icon;
    return QIcon::fromTheme(QStringLiteral("application-x-executable"),
                            QApplication::style()->standardIcon(QStyle::SP_FileIcon));
}

} // namespace

TConsoleWindow::TConsoleWindow(TConsoleHost &host, QWidget *parent) : QMainWindow(parent), m_host(host)
{
    setWindowTitle(ConsoleTitle());
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->addWidget(new QLabel(RusEng(QStringLiteral("Сервисы:"), QStringLiteral("Services:")), central));
    m_services = new QListWidget(central);
    m_services->setObjectName(QStringLiteral("lstServices"));
    // Rows follow the library order, then each library's service order. The row text shows the
    // caption and library name, but OpenRow reads only the id in UserRole.
    for (const auto &library : host.Libraries().Libraries) {
        for (const THostService &service : library->Services()) {
            auto *item = new QListWidgetItem(ServiceIcon(service), QStringLiteral("%1  (%2)").arg(service.UserCaption(), library->Name()));
            item->setData(Qt::UserRole, service.Id);
            m_services->addItem(item);
        }
    }
    layout->addWidget(m_services);
    if (!host.Libraries().Errors.isEmpty()) {
        auto *errors = new QLabel(RusEng(QStringLiteral("Не загружены:"), QStringLiteral("Not loaded:")) + QLatin1Char('\n') + host.Libraries().Errors.join(QLatin1Char('\n')), central);
        errors->setObjectName(QStringLiteral("labLoadErrors"));
        errors->setWordWrap(true);
        layout->addWidget(errors);
    }
    auto *open = new QPushButton(RusEng(QStringLiteral("Открыть"), QStringLiteral("Open")), central);
    open->setObjectName(QStringLiteral("btnOpen"));
    layout->addWidget(open);
    setCentralWidget(central);
    // currentRow() is -1 when no row is current; OpenRow ignores that and any other out-of-range
    // row.
    connect(open, &QPushButton::clicked, this, [this] { OpenRow(m_services->currentRow()); });
    connect(m_services, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { OpenRow(m_services->row(item)); });
    // The connection is kept so the destructor can cut it by hand, earlier than Qt would drop it
    // along with this window's QObject.
    m_focusFollower =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { FocusMoved(now); });
    BuildMenu();
    // This runs after BuildMenu because the menu bar counts toward the minimumSizeHint that
    // FitToServices reads.
    FitToServices();
    // The service windows place themselves below the console when maximised.
    Application()->SetMainWindow(this);
}

TConsoleWindow::~TConsoleWindow()
{
    disconnect(m_focusFollower);
    // The main window is cleared only while it is still this one, so a main window set later by
    // other code is left alone.
    if (Application()->MainWindow() == this)
        Application()->SetMainWindow(nullptr);
}

// Opens wide enough for the longest service line and tall enough for at
// least four of them whole (up to twelve), within most of the screen.
void TConsoleWindow::FitToServices()
{
    int widest = 0;
    // An invalid icon size falls back to the style's small icon size, so the width estimate still
    // leaves room for the icon.
    const int iconWidth = m_services->iconSize().isValid() ? m_services->iconSize().width()
                                                          : style()->pixelMetric(QStyle::PM_SmallIconSize);
    for (int i = 0; i < m_services->count(); ++i)
        widest = std::max(widest, m_services->fontMetrics().horizontalAdvance(m_services->item(i)->text()) + iconWidth);
    // chrome is the list frame on both sides, plus the width of a vertical scrollbar, plus a fixed
    // 48 pixel margin.
    const int chrome = 2 * m_services->frameWidth() + m_services->verticalScrollBar()->sizeHint().width() + 48;
    // For example, 2 services give 4 rows and 30 give 12; beyond twelve the list scrolls.
    const int rows = std::clamp(m_services->count(), 4, 12);
    // A row as the list lays it out: the style's item height with its icon.
    const int fallbackRow = std::max(m_services->fontMetrics().height(), iconWidth) + 6;
    // With rowHeight 22, spacing 0 and frame 1, four rows make a list of 4 * 22 + 2 = 90 pixels.
    // An empty list, or a smaller row hint, uses the font and icon estimate.
    const int rowHeight = std::max(m_services->count() > 0 ? m_services->sizeHintForRow(0) : 0, fallbackRow);
    const int listHeight = rows * (rowHeight + 2 * m_services->spacing()) + 2 * m_services->frameWidth();
    // The window's height for that list: what the layout asks with the list
    // held at that height (menu bar, labels and button included).
    m_services->setMinimumHeight(listHeight);
    const int height = minimumSizeHint().height();
    // The minimum is set only to read the layout's hint, then reset, so the user can still shrink
    // the list below it.
    m_services->setMinimumHeight(0);
    // The window is never narrower than 420 pixels.
    QSize wanted(std::max(widest + chrome, 420), height);
    if (const QScreen *screen = QApplication::primaryScreen())
        wanted = wanted.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(wanted);
}

// The service windows are asked to close first: one that stays open (its
// close question answered "Cancel") keeps the console open as well.
void TConsoleWindow::closeEvent(QCloseEvent *event)
{
    for (const auto &entry : m_host.OpenServices()) {
        TCustomForm *window = entry->Window.data();
        if (!window || !window->Visible())
            continue;
        // The QPointer is read again after Close, since closing may have destroyed the window and
        // cleared it.
        RunUserEvent([window] { window->Close(); });
        if (entry->Window && entry->Window->Visible()) {
            // The first window that stays open stops the loop, so the windows after it are not
            // asked.
            event->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(event);
    // The event loop ends only once every visible service window has closed.
    QCoreApplication::quit();
}

void TConsoleWindow::BuildMenu()
{
    QMenu *menu = menuBar()->addMenu(RusEng(QStringLiteral("&Команды"), QStringLiteral("&Commands")));
    menu->setObjectName(QStringLiteral("menuCommands"));
    // Each entry pairs the two labels with a command of IServiceFormCommands, and RusEng picks the
    // label in the user's language.
    const struct {
        const char *Russian;
        const char *English;
        void (IServiceFormCommands::*Command)();
    } commands[] = {
        {"&Найти", "&Find", &IServiceFormCommands::Find},
        {"&Сортировка", "&Sort", &IServiceFormCommands::Sort},
        {"&Отчет", "&Report", &IServiceFormCommands::GridReport},
        {"&Фильтр", "F&ilter", &IServiceFormCommands::Filter},
        {"О&бновить", "R&efresh", &IServiceFormCommands::RefreshData},
    };
    for (const auto &c : commands) {
        // The member pointer is copied out because commands is local to BuildMenu. A lambda
        // holding c by reference would point into a dead array once the method returns.
        auto command = c.Command;
        menu->addAction(RusEng(QString::fromUtf8(c.Russian), QString::fromUtf8(c.English)), this, [this, command] { SendCommand(command); });
    }
}

void TConsoleWindow::FocusMoved(QWidget *now)
{
    // A null widget means the focus left the application; the last active window is kept.
    if (!now)
        return;
    // Focus on a widget outside every service window, such as the console's own list, leaves
    // m_active unchanged, so the menu still targets the last service window.
    for (const auto &entry : m_host.OpenServices()) {
        TCustomForm *window = entry->Window.data();
        // isAncestorOf walks the widget tree, so focus on any child control of a service window
        // makes it active.
        if (window && window->Widget() && window->Widget()->isAncestorOf(now))
            m_active = window;
    }
}

void TConsoleWindow::SendCommand(void (IServiceFormCommands::*command)())
{
    // EntryOf finds nothing when no window was active or the QPointer was cleared. Commands is
    // null once the window reported its end through its callback.
    const TOpenService *entry = m_host.EntryOf(m_active.data());
    if (!entry || !entry->Commands) {
        ShowMessage(RusEng(QStringLiteral("Нет активного окна сервиса."), QStringLiteral("No service window is active.")));
        return;
    }
    IServiceFormCommands *commands = entry->Commands.get();
    // The command runs through RunUserEvent, the same wrapper closeEvent uses to close windows.
    RunUserEvent([commands, command] { (commands->*command)(); });
}

void TConsoleWindow::OpenRow(int row)
{
    if (row < 0 || row >= m_services->count())
        return;
    // The service id, not the row text, picks the service.
    const QString id = m_services->item(row)->data(Qt::UserRole).toString();
    try {
        TCustomForm *window = m_host.OpenService(id);
        window->Show();
        // The window is made active here, so the menu reaches it even before the focus moves into
        // it.
        m_active = window;
    } catch (const std::exception &e) {
        // The error text goes through UserLangErrorText into a modal box titled like the console;
        // the list and the active window stay as they were.
        MessageBox(this, UserLangErrorText(QString::fromUtf8(e.what())), ConsoleTitle(), MB_OK | MB_ICONERROR);
    }
}
