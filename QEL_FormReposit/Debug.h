#pragma once
// A stopwatch over the system's millisecond tick count.

#include <QElapsedTimer>
#include <QString>

class TTickInfo {
public:
    void Start();
    void Stop();
    // Milliseconds: so far while running, else from start to stop.
    qint64 Elapsed() const;
    QString ElapsedText() const { return ElapsedText(Elapsed()); }
    // "minutes:seconds:milliseconds", the milliseconds as three digits: 61500 gives "1:1:500".
    static QString ElapsedText(qint64 ms);
    bool Running() const { return m_running; }

private:
    QElapsedTimer m_clock;
    bool m_running = false;
    qint64 m_start = 0;
    qint64 m_stop = 0;
};
