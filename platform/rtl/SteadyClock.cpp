#include "rtl/SteadyClock.h"

#include <QElapsedTimer>

qint64 SteadyClockMs()
{
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}
