/*
 * Answers a window's end-of-life notification. Every call is counted; a matching id (compared
 * case-insensitively) runs the closed action only the first time, and a null or different id
 * answers NotifyServiceNotFound.
 */
#include "HostCallback.h"


THostServiceCallback::THostServiceCallback(QString serviceId, std::function<void()> closed)
    : m_serviceId(std::move(serviceId)), m_onClosed(std::move(closed))
{
}

int THostServiceCallback::NotifyService(void *, const char *serviceId, int)
{
    ++m_notifications;
    if (!serviceId || m_serviceId.compare(QString::fromUtf8(serviceId), Qt::CaseInsensitive) != 0)
        return NotifyServiceNotFound;
    if (!m_closed) {
        m_closed = true;
        if (m_onClosed)
            m_onClosed();
    }
    return NotifyServiceOk;
}
