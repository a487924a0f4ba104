// qel-console: the host console stand-in. It owns the database session and
// schema, answers the plug-ins' handshake, loads the service libraries of its
// folder and opens their windows, lists them (--list) or drives them from a
// script (--script FILE, offscreen).

#include "ConsoleHost.h"
#include "ConsoleWindow.h"
#include "HostDatabase.h"
#include "HostDisplay.h"
#include "HostSettings.h"
#include "HostStartFailure.h"
#include "OffscreenNoise.h"
#include "ScriptRunner.h"

#include "Pelmora/Pelmora.h"
#include "rtl/HostPaths.h"
#include "rtl/TempFolder.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

namespace {

void PrintServices(const TConsoleHost &host, QTextStream &out)
{
    const QStringList lines = host.Libraries().Listing();
    out << RusEng(QStringLiteral("Сервисы"), QStringLiteral("Services")) << " (" << lines.size() << "):\n";
    for (const QString &line : lines)
        out << "  " << line << '\n';
    const QString notLoaded = RusEng(QStringLiteral("не загружена"), QStringLiteral("not loaded"));
    for (const QString &error : host.Libraries().Errors)
        out << notLoaded << ": " << error << '\n';
}

// --help and -h answer before Qt starts: without a display the application
// object would end the program before the usage is printed.
bool AsksForHelp(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--help" || arg == "-h")
            return true;
    }
    return false;
}

bool RunsWithoutAWindow(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--script" || arg == "--list")
            return true;
    }
    return false;
}

int RunScript(TConsoleHost &host, const QString &file, QTextStream &out, QTextStream &err)
{
    const std::vector<TScriptStep> steps = LoadScript(file);
    TScriptRunner runner(host, out);
    if (runner.Run(steps))
        return 0;
    err << "qel-console: " << file << ": " << runner.Failure() << '\n';
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (AsksForHelp(argc, argv)) {
        QTextStream(stdout) << HostUsage();
        return 0;
    }
    // Scripted runs and the listing need no display, and say nothing of the
    // screen they do not have. The window needs one: without it Qt would
    // abort the program.
    if (RunsWithoutAWindow(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        DropOffscreenNotices();
    } else if (DisplayMissing(argc, argv)) {
        QTextStream(stderr) << NoDisplayText() << '\n';
        return 1;
    }
    EnsurePrivateRuntimeDir();
    // The workbooks that ended runs showed, once a day old.
    RemoveTempLeftovers();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    try {
        const THostSettings settings = ReadHostSettings(HostExeDir(), app.arguments().mid(1));
        TConsoleHost host(settings, HostExeDir());
        // A note beside the listing and the script's output, not in them.
        if (host.MadeDemoDatabase())
            err << "qel-console: " << MadeDemoDatabaseText(settings.DatabaseFile) << Qt::endl;
        if (settings.Command == THostCommand::List) {
            PrintServices(host, out);
            return 0;
        }
        if (settings.Command == THostCommand::Script)
            return RunScript(host, settings.ScriptFile, out, err);
        TConsoleWindow window(host);
        window.show();
        const int result = app.exec();
        host.FreeWindows();
        return result;
    } catch (const EHostSettingsError &e) {
        err << "qel-console: " << e.message() << '\n' << HostUsage();
        return 2;
    } catch (const std::exception &e) {
        // A start from the desktop's menu shows no standard error: on a
        // display the reason also comes in a box.
        ReportStartFailure(e, StartsOnADisplay(), err);
        return 1;
    }
}
