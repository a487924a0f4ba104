/*
 * TTickInfo measures millisecond spans on one clock, which is started on first use. Elapsed reads
 * the live span while running and the frozen Start-to-Stop span after Stop.
 */
#include "Debug.h"

void TTickInfo::Start()
{
    if (!m_clock.isValid())
        m_clock.start();
    m_running = true;
    m_start = m_clock.elapsed();
}

void TTickInfo::Stop()
{
    m_stop = m_clock.isValid() ? m_clock.elapsed() : 0;
    m_running = false;
}

qint64 TTickInfo::Elapsed() const
{
    if (m_running)
        return m_clock.elapsed() - m_start;
    return m_stop - m_start;
}

QString TTickInfo::ElapsedText(qint64 ms)
{
    QString text = ms >= 60000 ? QString::number(ms / 60000) + u':' : QStringLiteral("0:");
    const qint64 rest = ms % 60000;
    text += rest >= 1000 ? QString::number(rest / 1000) + u':' : QStringLiteral("0:");
    // Example: 125432 ms gives "2:5:432". The seconds are not padded, only the milliseconds are.
    return text + QStringLiteral("%1").arg(ms % 1000, 3, 10, QChar(u'0'));
}
