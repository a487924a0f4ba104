#include "Dastrel/EventPump.h"

#include "rtl/SteadyClock.h"

#include <QCoreApplication>

#include <utility>

namespace {

void ProcessPending(int maxMs)
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, maxMs);
}

} // namespace

TEventPump::TEventPump()
    : TEventPump(SteadyClockMs, ProcessPending)
{
}

TEventPump::TEventPump(TClock clock, TPass pass)
    : m_clock(std::move(clock))
    , m_pass(std::move(pass))
{
}

void TEventPump::Pump(bool now)
{
    if (!now && m_passed && m_clock() - m_lastEnd < kGapMs)
        return;
    m_pass(kPassMs);
    // The gap runs from the end of the pass: a pass that used its whole time
    // still leaves the work its stretch.
    m_lastEnd = m_clock();
    m_passed = true;
}
