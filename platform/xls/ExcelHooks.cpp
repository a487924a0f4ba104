/*
 * Shows and prints saved workbook files, either through a replaceable hook or through default
 * actions that start outside programs. Each hook lives in a function-local static reached through
 * ShowHook or PrintHook; SetShowWorkbookHook and SetPrintWorkbookHook swap in a new one and answer
 * the old. ShowWorkbook and PrintWorkbook call the hook when it is set and the default otherwise.
 * The default show checks the file, a display and xdg-open, then starts a viewer that reports a
 * later failure through onFailed from the event loop; the default print runs soffice to its end
 * and throws when it fails.
 */
#include "xls/ExcelHooks.h"

#include "rtl/UserFolders.h"
#include "xls/XlsTypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

namespace {

TShowWorkbookHook &ShowHook()
{
    // A function-local static exists from first use whatever the order of static initialisation,
    // and starts empty, so the default action is used until a hook is set.
    static TShowWorkbookHook hook;
    return hook;
}

TPrintWorkbookHook &PrintHook()
{
    static TPrintWorkbookHook hook;
    return hook;
}

void CheckFile(const char *method, const QString &fileName)
{
    // A directory or a missing path fails this check, and the error names the calling method.
    if (!QFileInfo(fileName).isFile())
        throw EWorkbookError(QStringLiteral("%1: the workbook file \"%2\" does not exist")
                                 .arg(QLatin1String(method), fileName));
}

} // namespace

namespace {

// What a viewer says on its error output is kept up to this size, and read as
// it comes, so that a talkative viewer never blocks on a full pipe.
constexpr qsizetype kViewerErrorBytes = 4096;

// Starts the viewer and watches it from the event loop. The process object
// has no parent: at the program's exit a viewer still running (some desktops'
// xdg-open waits for the viewer) is left running, not killed.
bool StartWatchedViewer(const QString &opener, const QString &fileName, const TViewerFailed &onFailed)
{
    // The process deletes itself from its finished handler; only a failed start deletes it here.
    auto *viewer = new QProcess;
    viewer->setProgram(opener);
    viewer->setArguments({QFileInfo(fileName).absoluteFilePath()});
    // Standard output is discarded, so that pipe can never fill up and stall the viewer.
    viewer->setStandardOutputFile(QProcess::nullDevice());
    // Shared by both handlers and kept alive by them after this function returns.
    auto said = std::make_shared<QByteArray>();
    QObject::connect(viewer, &QProcess::readyReadStandardError, viewer, [viewer, said] {
        const QByteArray more = viewer->readAllStandardError();
        // Only the first kViewerErrorBytes are kept; with 4000 kept and 500 more arriving, 96 are
        // appended and the rest is read and dropped.
        if (said->size() < kViewerErrorBytes)
            said->append(more.left(kViewerErrorBytes - said->size()));
    });
    QObject::connect(viewer, &QProcess::finished, viewer,
                     [viewer, said, fileName, onFailed](int exitCode, QProcess::ExitStatus status) {
                         if ((status != QProcess::NormalExit || exitCode != 0) && onFailed) {
                             // Picks up error output still unread when the process ended.
                             said->append(viewer->readAllStandardError().left(kViewerErrorBytes));
                             QString reason = QString::fromLocal8Bit(*said).trimmed();
                             if (reason.isEmpty())
                                 reason = QStringLiteral("exit code %1").arg(exitCode);
                             onFailed(fileName, reason);
                         }
                         // Deleted after any exit, failed or not, once this handler has returned.
                         viewer->deleteLater();
                     });
    viewer->start();
    // Blocks until the process has started or failed to start.
    if (viewer->waitForStarted())
        return true;
    delete viewer;
    return false;
}

} // namespace

void DefaultShowWorkbook(const QString &fileName, const TViewerFailed &onFailed)
{
    CheckFile("ShowWorkbook", fileName);
    // Neither variable set means no graphical session; EWorkbookNotShown carries the path so the
    // caller can keep the file.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        throw EWorkbookNotShown(QStringLiteral("ShowWorkbook: there is no display to show \"%1\" on; "
                                               "the workbook is saved there").arg(fileName),
                                fileName);
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        throw EWorkbookNotShown(QStringLiteral("ShowWorkbook: xdg-open is not installed, so \"%1\" cannot be shown; "
                                               "the workbook is saved there").arg(fileName),
                                fileName);
    if (!StartWatchedViewer(opener, fileName, onFailed))
        throw EWorkbookNotShown(QStringLiteral("ShowWorkbook: xdg-open could not be started for \"%1\"").arg(fileName),
                                fileName);
}

QString KeepUnshownWorkbook(const QString &fileName)
{
    const QString folder = ReportsDir();
    // When the reports folder cannot be made, the file stays put and its old path is answered.
    if (!QDir().mkpath(folder))
        return fileName;
    const QFileInfo info(fileName);
    QString target = QDir(folder).filePath(info.fileName());
    // A free name is found by counting: with "report.xlsx" taken, "report (2).xlsx" is tried, then
    // "report (3).xlsx".
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = QDir(folder).filePath(QStringLiteral("%1 (%2).%3").arg(info.completeBaseName()).arg(n).arg(info.suffix()));
    if (QFile::rename(fileName, target))
        return target;
    // When renaming fails, a copy is tried and the original removed; a failed removal is not
    // reported.
    if (QFile::copy(fileName, target)) {
        QFile::remove(fileName);
        return target;
    }
    return fileName;
}

void DefaultPrintWorkbook(const QString &fileName, const QString &printer)
{
    CheckFile("PrintWorkbook", fileName);
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        throw EWorkbookError(QStringLiteral("PrintWorkbook: LibreOffice (soffice) is not installed, so \"%1\" "
                                            "cannot be printed").arg(fileName));
    QStringList arguments{QStringLiteral("--headless")};
    // Without a printer name soffice prints on the default printer with -p; otherwise --pt names
    // the printer.
    if (printer.isEmpty())
        arguments << QStringLiteral("-p");
    else
        arguments << QStringLiteral("--pt") << printer;
    arguments << QFileInfo(fileName).absoluteFilePath();
    QProcess process;
    process.start(office, arguments);
    if (!process.waitForStarted())
        throw EWorkbookError(QStringLiteral("PrintWorkbook: soffice could not be started"));
    // No timeout: the caller waits until soffice exits.
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw EWorkbookError(QStringLiteral("PrintWorkbook: soffice failed to print \"%1\" on \"%2\": %3")
                                 .arg(fileName, printer.isEmpty() ? QStringLiteral("the default printer") : printer,
                                      QString::fromLocal8Bit(process.readAllStandardError()).trimmed()));
}

void ShowWorkbook(const QString &fileName, const TViewerFailed &onFailed)
{
    // A set hook replaces the default entirely, and onFailed is not passed to it.
    if (ShowHook())
        ShowHook()(fileName);
    else
        DefaultShowWorkbook(fileName, onFailed);
}

void PrintWorkbook(const QString &fileName, const QString &printer)
{
    if (PrintHook())
        PrintHook()(fileName, printer);
    else
        DefaultPrintWorkbook(fileName, printer);
}

TShowWorkbookHook SetShowWorkbookHook(TShowWorkbookHook hook)
{
    // std::exchange answers the old hook; an empty one makes the callers above fall back to the
    // defaults.
    return std::exchange(ShowHook(), std::move(hook));
}

TPrintWorkbookHook SetPrintWorkbookHook(TPrintWorkbookHook hook)
{
    return std::exchange(PrintHook(), std::move(hook));
}
