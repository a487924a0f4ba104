#include "ConsoleWindow.h"

#include "ConsoleHost.h"

#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

TConsoleWindow::TConsoleWindow(TConsoleHost &host, QWidget *parent) : QMainWindow(parent), m_host(host)
{
    setWindowTitle(QStringLiteral("QEL console"));
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->addWidget(new QLabel(QStringLiteral("Services:"), central));
    m_services = new QListWidget(central);
    m_services->setObjectName(QStringLiteral("lstServices"));
    for (const auto &library : host.Libraries().Libraries) {
        for (const THostService &service : library->Services()) {
            auto *item = new QListWidgetItem(service.Icon, QStringLiteral("%1  (%2)").arg(service.Caption, library->Name()));
            item->setData(Qt::UserRole, service.Id);
            m_services->addItem(item);
        }
    }
    layout->addWidget(m_services);
    if (!host.Libraries().Errors.isEmpty()) {
        auto *errors = new QLabel(QStringLiteral("Not loaded:\n") + host.Libraries().Errors.join(QLatin1Char('\n')), central);
        errors->setObjectName(QStringLiteral("labLoadErrors"));
        errors->setWordWrap(true);
        layout->addWidget(errors);
    }
    auto *open = new QPushButton(QStringLiteral("Open"), central);
    open->setObjectName(QStringLiteral("btnOpen"));
    layout->addWidget(open);
    setCentralWidget(central);
    connect(open, &QPushButton::clicked, this, [this] { OpenRow(m_services->currentRow()); });
    connect(m_services, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { OpenRow(m_services->row(item)); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { FocusMoved(now); });
    BuildMenu();
}

void TConsoleWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    QCoreApplication::quit();
}

void TConsoleWindow::BuildMenu()
{
    QMenu *menu = menuBar()->addMenu(QStringLiteral("&Commands"));
    menu->setObjectName(QStringLiteral("menuCommands"));
    const struct {
        const char *Text;
        void (IServiceFormCommands::*Command)();
    } commands[] = {
        {"&Find", &IServiceFormCommands::Find},       {"&Sort", &IServiceFormCommands::Sort},
        {"&Report", &IServiceFormCommands::GridReport}, {"F&ilter", &IServiceFormCommands::Filter},
        {"R&efresh", &IServiceFormCommands::RefreshData},
    };
    for (const auto &c : commands) {
        auto command = c.Command;
        menu->addAction(QString::fromLatin1(c.Text), this, [this, command] { SendCommand(command); });
    }
}

void TConsoleWindow::FocusMoved(QWidget *now)
{
    if (!now)
        return;
    for (const auto &entry : m_host.OpenServices()) {
        TCustomForm *window = entry->Window.data();
        if (window && window->Widget() && window->Widget()->isAncestorOf(now))
            m_active = window;
    }
}

void TConsoleWindow::SendCommand(void (IServiceFormCommands::*command)())
{
    const TOpenService *entry = m_host.EntryOf(m_active.data());
    if (!entry || !entry->Commands) {
        ShowMessage(QStringLiteral("No service window is active."));
        return;
    }
    IServiceFormCommands *commands = entry->Commands.get();
    RunUserEvent([commands, command] { (commands->*command)(); });
}

void TConsoleWindow::OpenRow(int row)
{
    if (row < 0 || row >= m_services->count())
        return;
    const QString id = m_services->item(row)->data(Qt::UserRole).toString();
    try {
        TCustomForm *window = m_host.OpenService(id);
        window->Show();
        m_active = window;
    } catch (const std::exception &e) {
        MessageBox(this, QString::fromUtf8(e.what()), QStringLiteral("QEL console"), MB_OK | MB_ICONERROR);
    }
}
