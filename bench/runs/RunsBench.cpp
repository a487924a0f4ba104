// The long reports of every plug-in as a whole run from the window, the way
// bench/peer/run.py runs them through qel-console (the window opens, `mark all`
// presses the grid's select-all tool, the report runs in mode save), here in
// the benchmark's own process on a cards=100000,days=3 demo database, watched
// by the run probe (RunProbe.h): when the progress window is up, the longest
// time it stands still, the longest gap between processed events in all and
// in each phase (gathering, counting, building, saving), and in a cancelled
// run the time from the press of "Отменить" to the run's end and the files it
// left. Goals: up within 0.5 s, moving at least once a second, gaps under
// 200 ms, a cancel within 1 s.
//
// QEL_BENCH_GAP_STACKS=FILE writes the main thread's stack during long gaps
// (see RunProbe.h).

#include "BenchWorld.h"
#include "RunProbe.h"

#include "ConsoleHost.h"
#include "ScriptRunner.h"
#include "ScriptSteps.h"
#include "uINIConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace QelBench;

struct TReport {
    const char *Name;
    const char *Service;
    const char *Report;
    const char *Extra; // script steps of its own
    bool Mark;
};

// As bench/peer/run.py names and runs them.
const TReport kReports[] = {
    {"pos_turnover", "Qel_Pos", "Оборот по обслуживанию", "", true},
    {"pos_cardtrn", "Qel_Pos", "Транзакции карт", "", true},
    {"amount_turnover", "Qel_Amount", "Оборот по обслуживанию", "set ChBoxTurnOverTotal 0\n", true},
    {"export_trn", "QEL_ExportData", "Транзакции и бонусы", "", false},
    {"cards_servicing", "Qel_Cards", "Отчет по обслуживаниям", "", true},
};
constexpr int kReportCount = int(std::size(kReports));

struct TRunsWorld {
    TDemoServer server{QStringLiteral("cards=100000,days=3")};
    std::unique_ptr<TConsoleHost> host;
};

TRunsWorld &World()
{
    static std::unique_ptr<TRunsWorld> world;
    if (world)
        return *world;
    // The reports are named as the peer's runs name them, in Russian.
    qputenv("QEL_LANG", "ru");
    StartApplication("bench_runs");
    world = std::make_unique<TRunsWorld>();
    // The demo folder is the host folder of the run (TDemoServer says so):
    // it gets the build's programs, libraries and templates.
    const QDir build(QStringLiteral(QEL_BENCH_HOST_DIR));
    for (const QFileInfo &entry : build.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        QFile::link(entry.absoluteFilePath(), world->server.Dir.filePath(entry.fileName()));
    QDir::setCurrent(world->server.Dir.path());
    THostSettings settings;
    settings.DatabaseFile = world->server.Db;
    settings.Command = THostCommand::Script;
    world->host = std::make_unique<TConsoleHost>(settings, world->server.Dir.path());
    std::atexit([] { world.reset(); });
    return *world;
}

// The steps of the report's run until the press of the run button, then that
// press, then the window's close.
QString Script(const TReport &report, const QString &folder, bool run)
{
    if (run)
        return QStringLiteral("run\nclose\n");
    QString text = QStringLiteral("open %1\n").arg(QLatin1String(report.Service));
    if (report.Mark)
        text += QStringLiteral("mark all\n");
    text += QStringLiteral("period 2026-11-01 2026-11-03\ntick \"%1\"\n").arg(QString::fromUtf8(report.Report));
    text += QString::fromUtf8(report.Extra);
    return text + QStringLiteral("mode save\nfolder %1\n").arg(folder);
}

// How long each phase of each report took in its last run without a cancel.
double g_phaseS[kReportCount][rpPhases] = {};

// Arguments: the report (kReports), then 0 for a run to the end that times
// the phases or P*100+S for a run that presses "Отменить" S% into phase P
// (1 gathering, 2 counting, 3 building, 4 saving) as the last run without a
// cancel timed it.
void BM_ResponsiveRun(benchmark::State &state)
{
    TRunsWorld &world = World();
    const int index = int(state.range(0));
    const TReport &report = kReports[index];
    const int phase = int(state.range(1) / 100);
    const double share = double(state.range(1) % 100) / 100.0;
    if (phase > 0 && g_phaseS[index][phase] <= 0) {
        state.SkipWithError("no timed run of this report before (run its argument 0 first)");
        return;
    }
    const QString out = world.server.Dir.filePath(QStringLiteral("run-") + QLatin1String(report.Name));
    for (auto _ : state) {
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        QString output;
        QTextStream stream(&output);
        // The steps before the run and the run itself in one runner (it frees
        // its windows at its end); the probe posts its events from the start
        // and counts only while the run's progress window is up.
        const QString temp = GetRepTempFldr();
        const auto files = [&] {
            return QDir(out).entryList(QDir::Files | QDir::Hidden).size()
                   + QDir(temp).entryList(QDir::Files | QDir::Hidden).size();
        };
        const qsizetype filesBefore = files();
        TRunProbe probe({out, temp});
        probe.buildText = QString::fromUtf8(report.Report);
        if (phase > 0) {
            probe.cancelIn = TRunPhase(phase);
            probe.cancelAfterS = share * g_phaseS[index][phase];
        }
        TScriptRunner runner(*world.host, stream);
        const bool ok = runner.Run(ParseScript(Script(report, out, false) + Script(report, out, true)));
        probe.Finish();
        if (!ok) {
            const std::string failure = (runner.Failure() + QLatin1Char('\n') + output.right(2000)).toStdString();
            state.SkipWithError(failure.c_str());
            return;
        }
        const double total = probe.endS - probe.upAfterS;
        // The probe's times count from its start, before the window opened:
        // the run's own figures count from the progress window's first show.
        for (double &at : probe.phaseAt)
            at = at >= 0 ? at - probe.upAfterS : at;
        if (probe.cancelledAtS >= 0)
            probe.cancelledAtS -= probe.upAfterS;
        probe.longestGapAtS -= probe.upAfterS;
        QString label = probe.Report(state, total);
        // When the window came up after the press is bench/cards' figure: here
        // the probe's clock started before the window opened.
        state.counters.erase("up_after_s");
        if (phase == 0) {
            for (int p = rpGather; p < rpPhases; ++p)
                g_phaseS[index][p] = probe.PhaseSeconds(p, total);
            state.counters["saved"] = double(QDir(out).entryList(QDir::Files).size());
        } else if (probe.cancelledAtS >= 0) {
            // A save cancelled while its file was packed leaves the packing to
            // end alone; the files are counted once it has.
            for (int wait = 0; wait < 300 && files() > filesBefore; ++wait)
                QThread::msleep(100);
            state.counters["files_left"] = double(files() - filesBefore);
        }
        state.SetLabel((QLatin1String(report.Name) + QStringLiteral(": ") + label).toStdString());
    }
}

// Each report to its end, then cancelled in each of its phases. The export
// shows one text from its start to its end: its whole run is the gathering.
void Cases(benchmark::internal::Benchmark *b)
{
    for (int report = 0; report < kReportCount; ++report) {
        const bool phased = QLatin1String(kReports[report].Name) != QLatin1String("export_trn");
        const std::initializer_list<int> phasedArgs = {0, 150, 250, 290, 350, 450, 480};
        const std::initializer_list<int> wholeArgs = {0, 120, 150, 190};
        for (const int arg : phased ? phasedArgs : wholeArgs)
            b->Args({report, arg});
    }
}

} // namespace

BENCHMARK(BM_ResponsiveRun)->Apply(Cases)->Unit(benchmark::kMillisecond)->Iterations(1);
