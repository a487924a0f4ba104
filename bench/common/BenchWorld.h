#pragma once
// What the report benchmarks set up alike: the offscreen application, a demo
// database of a given scale in a temporary host folder with a session on it,
// the parameters module the reports ask for, the demo period and the heap
// counter.

#include "uParamDMInt.h"
#include "uParams.h"

#include "ora/OraSession.h"

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <memory>

namespace QelBench {

// The first second of every demo database's period.
QDateTime PeriodStart();
// The last second of the period's first `days` days.
QDateTime PeriodEnd(int days);
// The server's text of a date and time ("yyyy-MM-dd HH:mm:ss").
QString IsoText(const QDateTime &dt);

// Heap in use, the chunks malloc maps apart included: large blocks go to mmap
// until the first one is freed and malloc raises its threshold, so counting the
// arena alone made the figure depend on what ran before.
size_t HeapInUse();

// When QEL_BENCH_KEEP names a folder, copies `file` there as
// "<benchmark program>-<name>" (an earlier copy replaced), so the report's workbook and the direct path's can
// be compared after the run.
void KeepFile(const QString &file, const QString &name);

// The benchmark's application, offscreen, made on the first call. It is never
// destroyed: the benchmarks' worlds are static and their windows must go
// before the application does.
void StartApplication(const char *name);

// A demo database of `scale` (as the server command takes it) in a temporary
// folder that is the host folder of the run, and a session on it.
struct TDemoServer {
    explicit TDemoServer(const QString &scale);
    TDemoServer(const TDemoServer &) = delete;
    TDemoServer &operator=(const TDemoServer &) = delete;

    QTemporaryDir Dir;
    QString Db;
    std::unique_ptr<TOraSession> Session;
};

// Every request for the parameters module gets `module` from now on.
void ServeParamDM(IParamDMPtr module);
// The same with a module that only holds parameters; gives them for filling.
TMyParams &ServeParamsOnly();

} // namespace QelBench
