/*
 * Answers milliseconds from a test source while one is installed, or else from one timer shared by
 * the whole process.
 */
#include "rtl/SteadyClock.h"

#include <QElapsedTimer>

#include <atomic>

namespace {

std::atomic<TSteadyClockSource> g_source{nullptr};

} // namespace

qint64 SteadyClockMs()
{
    if (const TSteadyClockSource source = g_source.load(std::memory_order_relaxed))
        return source();
    // The timer starts on the first call made without a source; C++ initialises this static only
    // once, even across threads.
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

TSteadyClockSource SetSteadyClockSource(TSteadyClockSource source)
{
    return g_source.exchange(source);
}
