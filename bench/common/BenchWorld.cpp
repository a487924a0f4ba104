/*
 * Shared setup for the report benchmarks: a fixed report period and its text form, the heap in
 * use, an optional copy of a result file, an offscreen Qt application, and a demo database built
 * and connected. ServeParamsOnly installs a params-only module that every later parameter lookup
 * receives.
 */
#include "BenchWorld.h"

#include "ParamsOnlyDM.h"

#include "server/DemoData.h"
#include "server/ServerDatabase.h"
#include "server/ServerPackages.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <malloc.h>

namespace QelBench {

QDateTime PeriodStart()
{
    return QDateTime(QDate(2026, 11, 1), QTime(0, 0));
}

QDateTime PeriodEnd(int days)
{
    // Days ahead minus one second ends the period at 23:59:59 of its last day, so PeriodEnd(3)
    // covers three whole days.
    return PeriodStart().addDays(days).addSecs(-1);
}

QString IsoText(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    // glibc's arena bytes in use plus bytes in separately mapped large blocks.
    return info.uordblks + info.hblkhd;
}

void KeepFile(const QString &file, const QString &name)
{
    const QString folder = qEnvironmentVariable("QEL_BENCH_KEEP");
    if (folder.isEmpty())
        return;
    const QString copy = QDir(folder).filePath(QCoreApplication::applicationName() + u'-' + name);
    // QFile::copy won't overwrite, so an earlier copy goes first.
    QFile::remove(copy);
    QFile::copy(file, copy);
}

void StartApplication(const char *name)
{
    if (QApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static, since QApplication keeps the argc reference and argv for its lifetime.
    static int argc = 1;
    static QByteArray program(name);
    static char *argv[] = {program.data(), nullptr};
    new QApplication(argc, argv);
}

TDemoServer::TDemoServer(const QString &scale)
{
    qputenv("QEL_HOST_DIR", Dir.path().toUtf8());
    RegisterServerPackages();
    Db = Dir.filePath(QStringLiteral("bench.db"));
    InitServerDatabase(Db, true, ParseDemoScale(scale));
    Session = std::make_unique<TOraSession>();
    Session->SetServer(Db);
    Session->SetUsername(QStringLiteral("QEL"));
    Session->Connect();
}

void ServeParamDM(IParamDMPtr module)
{
    // Any session and name get this same module.
    SetGetIntParamDMHook([module](IParamDMPtr &out, TOraSession *, const QString &) {
        out = module;
        return true;
    });
}

TMyParams &ServeParamsOnly()
{
    auto *params = new TParamsOnlyDM;
    ServeParamDM(IParamDMPtr(params));
    return params->Params;
}

} // namespace QelBench
