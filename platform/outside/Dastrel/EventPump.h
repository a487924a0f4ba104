#pragma once
// Lets pending events through while long work holds the main thread: the
// progress window calls Pump at each step and beat of the work. A pass
// processes events for a bounded time, and the next pass waits until the work
// has had a stretch of its own after the end of the last one, so that a queue
// that never empties (a repainting window, an animation) cannot keep the work
// from advancing, and the windows still answer several times a second.

#include <QtGlobal>

#include <functional>

class TEventPump {
public:
    // Milliseconds on a steady clock.
    using TClock = std::function<qint64()>;
    // Processes pending events for at most the given milliseconds.
    using TPass = std::function<void(int maxMs)>;

    // The longest a pass processes events.
    static constexpr int kPassMs = 20;
    // The stretch the work has to itself after a pass before the next one
    // (a pass and the work's own stretch between two beats stay well within
    // the longest a window may go without answering, also on a busy machine,
    // and the work keeps the larger share of the time).
    static constexpr qint64 kGapMs = 40;

    // The steady clock and the application's event loop.
    TEventPump();
    TEventPump(TClock clock, TPass pass);

    // A pass, unless the last one ended less than kGapMs ago; `now` passes
    // anyway (a new text or phase the window should show at once).
    void Pump(bool now);

private:
    TClock m_clock;
    TPass m_pass;
    qint64 m_lastEnd = 0;
    bool m_passed = false;
};
