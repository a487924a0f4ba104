#pragma once
// The console's own window: the services of the host folder (double click or
// Open opens one), the libraries that failed to load, and the Commands menu
// that sends Find, Sort, Report, Filter and Refresh to the service window
// that was active last. Its texts follow the user's language.

#include <QMainWindow>
#include <QPointer>

class QListWidget;
class TConsoleHost;
#include "vcl/Forms.h"
class IServiceFormCommands;

class TConsoleWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TConsoleWindow(TConsoleHost &host, QWidget *parent = nullptr);
    // Stops following the focus first: destroying the children moves it, and
    // this window is no longer whole by then.
    ~TConsoleWindow() override;

    // Opens the service of the list row; an error is shown in a box.
    void OpenRow(int row);
    // The service window that had the focus last, when still open.
    TCustomForm *ActiveServiceWindow() const { return m_active.data(); }

protected:
    // Closing the console closes the service windows and ends the host; a
    // service window that stays open keeps the console open.
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildMenu();
    void FitToServices();
    void FocusMoved(QWidget *now);
    void SendCommand(void (IServiceFormCommands::*command)());

    TConsoleHost &m_host;
    QListWidget *m_services = nullptr;
    QPointer<TCustomForm> m_active;
    QMetaObject::Connection m_focusFollower;
};
