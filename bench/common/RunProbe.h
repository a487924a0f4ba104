#pragma once
// Watches a whole report run from its window, as a user sees it: when the
// progress window is up, the longest time it stands still, the longest gap
// between processed events (overall and in each phase: when it began and what
// the window showed as it ended), when each phase began, and - when asked - a
// press of the window's cancel button a given time into a phase.
//
// The phases are read off the progress window and the report's temporary
// folder: gathering the objects ("Loading data"), counting ("Counting data":
// the server's statement, then the report's lines filled), building (any
// other text, or the report's title where counting shows each object's
// caption) and saving (the workbook's part file in the temporary folder,
// or the window's text naming the file for an export without a workbook).
//
// Only gaps while the run's progress window is up count (one that ends as the
// window goes included): opening the window and marking its objects before
// the run, and closing it after, are not the run.
//
// With QEL_BENCH_GAP_STACKS naming a file, a watcher thread writes the main
// thread's stack into it every 20 ms of a gap once it has lasted 40 ms (the
// phase and the gap's age before each), and every 20 ms from a press of
// "Отменить" on (phase "none", the time since the press), to find where the
// long stretches are and what a cancel waits for.

#include <QElapsedTimer>
#include <QLabel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>

namespace QelBench {

enum TRunPhase { rpNone, rpGather, rpCount, rpBuild, rpSave, rpPhases };
extern const char *const kPhaseNames[rpPhases];

class TRunProbe : public QObject {
public:
    // The save phase is seen by a workbook's part file (".<name>.<random>.part")
    // in one of `saveFolders`: the output folder, where the save writes it
    // beside its target, and the temporary folder.
    explicit TRunProbe(QStringList saveFolders);
    ~TRunProbe() override;

    // The text the window shows from the build on (the report's title), where
    // counting shows each object's caption; empty: any text but gathering's
    // and counting's is the build.
    QString buildText;
    TRunPhase cancelIn = rpNone; // presses the window's cancel button in this phase ...
    double cancelAfterS = 0;     // ... this long after it began

    double upAfterS = -1; // when the progress window was first seen
    double endS = -1;     // when it was last seen
    double cancelledAtS = -1;
    TRunPhase cancelledIn = rpNone;
    double longestGapMs = 0;
    double longestGapAtS = 0; // when the longest gap began
    QString longestGapIn;     // what the window showed when it ended
    double phaseGapMs[rpPhases] = {};
    QString phaseGapIn[rpPhases];
    double longestStillS = 0; // the longest time the window was up without a change (a busy bar moves)
    QStringList phases;       // the first text it showed in each phase, in order
    double phaseAt[rpPhases] = {-1, -1, -1, -1, -1};

    // Ends the watch (the events still queued are not counted).
    void Finish();

    // How long each phase lasted (seconds), the run ending at `endS`.
    double PhaseSeconds(int phase, double endS) const;

    // The counters of a run: s (the run, from its start to `total`), up_after_s,
    // still_s, gap_ms, gap_at_s and gap_<phase>_ms; for a cancelled run
    // cancel_at_s and cancel_to_end_s, else <phase>_s. Answers the label: the
    // texts shown, where the longest gap was and where the cancel came.
    QString Report(benchmark::State &state, double total) const;

protected:
    bool event(QEvent *e) override;

private:
    double Now() const { return double(m_clock.nsecsElapsed()) / 1e9; }
    void Post();
    void Still(double now);
    TRunPhase PhaseOf(const QString &label, double now);
    void Sample(double now);
    // The run's progress window while it is shown (null when none is), its
    // bar and its labels, looked for when it is not yet known.
    QWidget *ShownForm();

    QStringList m_saveFolders;
    QPointer<QWidget> m_form;
    QPointer<QProgressBar> m_bar;
    QList<QPointer<QLabel>> m_labels;
    QElapsedTimer m_clock;
    double m_postedAt = 0;
    bool m_upAtPost = false;
    double m_changedAt = -1;
    double m_lookedAt = -1;
    TRunPhase m_phase = rpNone;
    QString m_look;
    bool m_stopped = false;
    bool m_up = false;
    // The stack watcher (QEL_BENCH_GAP_STACKS).
    int m_stacksFd = -1;
    std::atomic<qint64> m_postedNs{0};
    std::atomic<qint64> m_pressedNs{0};
    std::atomic<bool> m_watching{false};
    std::unique_ptr<std::thread> m_watcher;
};

} // namespace QelBench
