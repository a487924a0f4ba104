/*
 * Times a report run by keeping one User event in flight to itself: each delivery samples the
 * progress window and measures how long the event waited since Post, which is how long the main
 * loop was busy. Sample finds the window once and caches it, reads its labels and bar to move the
 * phase forward, tracks the longest unchanged look, and presses cancel when due. An optional
 * watcher thread reads the atomic stamps that Post and the cancel press set. It signals the main
 * thread with SIGUSR2, whose handler appends a backtrace to the file. Finish stops the posting and
 * joins the watcher, and Report turns the fields into counters.
 */
#include "RunProbe.h"

#include "Pelmora/Pelmora.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace QelBench {

// The names follow TRunPhase's order, so kPhaseNames[phase] names a phase; "none" also heads
// stacks taken after a cancel.
const char *const kPhaseNames[rpPhases] = {"none", "gather", "count", "build", "save"};

namespace {

// What the stack watcher's signal handler reads.
std::atomic<int> g_stacksFd{-1};
std::atomic<int> g_phase{0};
std::atomic<qint64> g_gapNs{0};

// Runs on the main thread as the SIGUSR2 handler. A gap of 45,300,000 ns gives the header "+45
// ms"; up to 48 frames then go straight to the descriptor.
void WriteStack(int)
{
    const int fd = g_stacksFd.load();
    if (fd < 0)
        return;
    char head[96];
    const int n = std::snprintf(head, sizeof head, "=== %s +%lld ms\n", kPhaseNames[g_phase.load()],
                                static_cast<long long>(g_gapNs.load() / 1000000));
    // When the header cannot be written, the stack is skipped too.
    if (n > 0 && ::write(fd, head, size_t(n)) < 0)
        return;
    void *frames[48];
    backtrace_symbols_fd(frames, backtrace(frames, 48), fd);
}

// Whether a workbook is being written in one of `folders` or in a folder of
// theirs (a run builds in a folder of its own under the temporary one): the
// writer's hidden ".<name>.part" file is there.
bool SavingInto(const QStringList &folders)
{
    // QDir::Hidden is needed because the part files' names begin with a dot.
    const auto holdsPart = [](const QDir &dir) {
        return !dir.entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden).isEmpty();
    };
    for (const QString &folder : folders) {
        const QDir dir(folder);
        if (holdsPart(dir))
            return true;
        // Only one level of subfolders is searched.
        for (const QString &sub : dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            if (holdsPart(QDir(dir.filePath(sub))))
                return true;
    }
    return false;
}

// Both threads stamp with this clock, so the watcher can compare the stamps from Post and from the
// press with its own now.
qint64 SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

TRunProbe::TRunProbe(QStringList saveFolders)
    : m_saveFolders(std::move(saveFolders))
{
    m_clock.start();
    const QByteArray stacks = qgetenv("QEL_BENCH_GAP_STACKS");
    if (!stacks.isEmpty()) {
        // The file is opened for appending, so several runs share one file, each starting with
        // "### run".
        m_stacksFd = ::open(stacks.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (::write(m_stacksFd, "### run\n", 8) < 0)
            qWarning("TRunProbe: cannot write %s", stacks.constData());
        g_phase = rpNone;
        void *frames[2];
        backtrace(frames, 2); // loads the unwinder outside the handler
        g_stacksFd = m_stacksFd;
        struct sigaction action = {};
        action.sa_handler = WriteStack;
        sigaction(SIGUSR2, &action, nullptr);
        m_watching = true;
        // The thread that constructs the probe is the one whose stacks are taken.
        m_watcher = std::make_unique<std::thread>([this, main = pthread_self()] {
            qint64 sampledFor = -1, sampledAt = 0;
            while (m_watching) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                const qint64 pressed = m_pressedNs.load();
                // Once a press is stamped, every sample measures from the press, and the 40 ms
                // wait no longer applies.
                const qint64 posted = pressed != 0 ? pressed : m_postedNs.load();
                const qint64 now = SteadyNs();
                // A zero stamp means the window was down at Post, so there is nothing to watch.
                // Before a press, a wait of 30 ms is skipped and one of 45 ms is sampled.
                if (posted == 0 || (pressed == 0 && now - posted < 40000000))
                    continue;
                // The same gap is sampled at most about every 20 ms, so a 100 ms gap gives samples
                // near 40, 60, 80 and 100 ms.
                if (sampledFor == posted && now - sampledAt < 20000000)
                    continue;
                sampledFor = posted;
                sampledAt = now;
                g_gapNs = now - posted;
                pthread_kill(main, SIGUSR2);
            }
        });
    }
    // The first event is posted here, so the chain runs from construction on.
    Post();
}

TRunProbe::~TRunProbe()
{
    Finish();
}

void TRunProbe::Finish()
{
    // Records the unchanged stretch still running. Because m_stopped is set, a second Finish (for
    // example from the destructor) adds nothing.
    if (!m_stopped)
        Still(Now());
    m_stopped = true;
    if (m_watcher) {
        m_watching = false;
        m_watcher->join();
        m_watcher.reset();
        // The handler's descriptor is cleared before close, so the handler never writes to a
        // closed or reused number.
        g_stacksFd = -1;
        ::close(m_stacksFd);
        m_stacksFd = -1;
    }
}

double TRunProbe::PhaseSeconds(int phase, double end) const
{
    // A phase never seen lasts 0. Otherwise it lasts until the next phase that was seen: with
    // gather at 1.0, count unseen and build at 3.5, gather lasts 2.5 s.
    if (phaseAt[phase] < 0)
        return 0;
    for (int next = phase + 1; next < rpPhases; ++next)
        if (phaseAt[next] >= 0)
            return phaseAt[next] - phaseAt[phase];
    return end - phaseAt[phase];
}

QString TRunProbe::Report(benchmark::State &state, double total) const
{
    state.counters["s"] = total;
    state.counters["up_after_s"] = upAfterS;
    state.counters["still_s"] = longestStillS;
    state.counters["gap_ms"] = longestGapMs;
    state.counters["gap_at_s"] = longestGapAtS;
    for (int p = rpGather; p < rpPhases; ++p)
        state.counters[std::string("gap_") + kPhaseNames[p] + "_ms"] = phaseGapMs[p];
    QString label = phases.join(QStringLiteral(" | ")) + QStringLiteral("; longest gap in: ") + longestGapIn;
    if (cancelIn == rpNone) {
        for (int p = rpGather; p < rpPhases; ++p)
            state.counters[std::string(kPhaseNames[p]) + "_s"] = PhaseSeconds(p, total);
        return label;
    }
    state.counters["cancel_at_s"] = cancelledAtS;
    // The value is -1 when the press never came.
    state.counters["cancel_to_end_s"] = cancelledAtS >= 0 ? total - cancelledAtS : -1;
    return label + QStringLiteral("; cancelled in: ") + QLatin1String(kPhaseNames[cancelledIn]);
}

bool TRunProbe::event(QEvent *e)
{
    if (e->type() != QEvent::User)
        return QObject::event(e);
    const double now = Now();
    Sample(now);
    // With the event posted at 2.000 s and delivered at 2.150 s, the gap is 150 ms, charged to the
    // phase seen at delivery.
    const double gapMs = (now - m_postedAt) * 1000.0;
    if (m_upAtPost || m_up) {
        if (gapMs > longestGapMs) {
            longestGapMs = gapMs;
            longestGapAtS = m_postedAt;
            longestGapIn = m_look;
        }
        if (gapMs > phaseGapMs[m_phase]) {
            phaseGapMs[m_phase] = gapMs;
            phaseGapIn[m_phase] = m_look;
        }
    }
    Post();
    return true;
}

void TRunProbe::Post()
{
    if (m_stopped)
        return;
    m_postedAt = Now();
    m_upAtPost = m_up;
    // A zero stamp while the window is down tells the watcher there is nothing to watch.
    m_postedNs = m_up ? SteadyNs() : 0;
    QCoreApplication::postEvent(this, new QEvent(QEvent::User));
}

void TRunProbe::Still(double now)
{
    // m_changedAt is -1 when no stretch is running.
    if (m_changedAt >= 0)
        longestStillS = std::max(longestStillS, now - m_changedAt);
}

TRunPhase TRunProbe::PhaseOf(const QString &label, double now)
{
    if (label.startsWith(ResStr(rstr_act_DataLoading)))
        return rpGather;
    if (label.startsWith(ResStr(rstr_act_DataCounting)))
        return rpCount;
    // While counting shows each object's caption, any text that does not begin with buildText
    // still counts as counting.
    if (m_phase == rpCount && !buildText.isEmpty() && !label.startsWith(buildText))
        return rpCount;
    // Save is the last phase, so once reached the folders are not listed again.
    if (m_phase == rpSave)
        return rpSave;
    // Folders are listed at most once every 20 ms, since listing them at every event would add to
    // the gaps being measured.
    if (now - m_lookedAt >= 0.02) {
        m_lookedAt = now;
        if (SavingInto(m_saveFolders))
            return rpSave;
    }
    return rpBuild;
}

QWidget *TRunProbe::ShownForm()
{
    // Found once while it is up: a search of every window at every event
    // would be a good part of what the run is timed doing.
    const bool whole = m_bar && std::none_of(m_labels.cbegin(), m_labels.cend(),
                                             [](const QPointer<QLabel> &l) { return l.isNull(); });
    // The cached window is kept while it is visible and its bar and every label still exist;
    // QPointer turns null on deletion.
    if (m_form && m_form->isVisible() && whole)
        return m_form;
    m_form = nullptr;
    m_bar = nullptr;
    m_labels.clear();
    // When several visible windows hold a bar, the last one listed is used.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->findChild<QProgressBar *>())
            m_form = w;
    if (!m_form)
        return nullptr;
    m_bar = m_form->findChild<QProgressBar *>();
    for (QLabel *l : m_form->findChildren<QLabel *>())
        m_labels.append(l);
    return m_form;
}

void TRunProbe::Sample(double now)
{
    QWidget *form = ShownForm();
    m_up = form != nullptr;
    if (!form) {
        Still(now);
        m_changedAt = -1;
        return;
    }
    if (upAfterS < 0)
        upAfterS = now;
    endS = now;
    QString label;
    for (const QPointer<QLabel> &l : std::as_const(m_labels))
        label += l->text();
    // The phase only moves forward, so an earlier phase from PhaseOf is ignored. The first text of
    // each new phase is added to phases.
    if (const TRunPhase phase = PhaseOf(label, now); phase > m_phase) {
        m_phase = phase;
        phaseAt[phase] = now;
        g_phase = phase;
        phases << label;
    }
    const QProgressBar *bar = m_bar;
    // A busy bar (no total) is drawn moving by the style while events are processed.
    const bool busy = bar->minimum() == 0 && bar->maximum() == 0;
    const QString look = label + QString::number(bar->value());
    // The look joins the text and the bar's value, so label "X" at 42 gives "X42". A busy bar
    // counts as a change every time, so it never makes an unchanged stretch.
    if (look != m_look || m_changedAt < 0 || busy) {
        Still(now);
        m_look = look;
        m_changedAt = now;
    }
    // A phase shorter than in the timed run is cancelled at the start of the
    // next one (the label says where the press came).
    const bool due = m_phase > cancelIn || (m_phase == cancelIn && now - phaseAt[m_phase] >= cancelAfterS);
    if (cancelIn != rpNone && due && cancelledAtS < 0) {
        for (QPushButton *button : form->findChildren<QPushButton *>()) {
            if (button->isVisible() && button->isEnabled()) {
                cancelledAtS = now;
                cancelledIn = m_phase;
                g_phase = rpNone;
                // From here on, the watcher times from the press rather than from the posts.
                m_pressedNs = SteadyNs();
                button->click();
            }
        }
    }
}

} // namespace QelBench
