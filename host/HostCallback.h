#pragma once
// The host's callback object, one per opened service window: the window
// calls NotifyService(nullptr, its service id, 1) while it is destroyed; the
// callback then drops the window's command interface and answers 0, or 3
// when the id is not the one it was made for.

#include "HostContract/QelHostContract.h"

#include <QString>

#include <functional>

class THostServiceCallback : public THostCallback {
public:
    // closed runs once, when the window reports its end.
    THostServiceCallback(QString serviceId, std::function<void()> closed);

    int NotifyService(void *reserved, const char *serviceId, int code) override;

    const QString &ServiceId() const { return m_serviceId; }
    bool Closed() const { return m_closed; }
    int Notifications() const { return m_notifications; }

private:
    QString m_serviceId;
    std::function<void()> m_onClosed;
    bool m_closed = false;
    int m_notifications = 0;
};
