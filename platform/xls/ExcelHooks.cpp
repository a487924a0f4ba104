#include "xls/ExcelHooks.h"

#include "xls/XlsTypes.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

TShowWorkbookHook &ShowHook()
{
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
    if (!QFileInfo(fileName).isFile())
        throw EWorkbookError(QStringLiteral("%1: the workbook file \"%2\" does not exist")
                                 .arg(QLatin1String(method), fileName));
}

} // namespace

void DefaultShowWorkbook(const QString &fileName)
{
    CheckFile("ShowWorkbook", fileName);
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        throw EWorkbookNotShown(QStringLiteral("ShowWorkbook: there is no display to show \"%1\" on; "
                                               "the workbook is saved there").arg(fileName),
                                fileName);
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        throw EWorkbookNotShown(QStringLiteral("ShowWorkbook: xdg-open is not installed, so \"%1\" cannot be shown; "
                                               "the workbook is saved there").arg(fileName),
                                fileName);
    if (!QProcess::startDetached(opener, {QFileInfo(fileName).absoluteFilePath()}))
        throw EWorkbookNotShown(QStringLiteral("ShowWorkbook: xdg-open could not be started for \"%1\"").arg(fileName),
                                fileName);
}

void DefaultPrintWorkbook(const QString &fileName, const QString &printer)
{
    CheckFile("PrintWorkbook", fileName);
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        throw EWorkbookError(QStringLiteral("PrintWorkbook: LibreOffice (soffice) is not installed, so \"%1\" "
                                            "cannot be printed").arg(fileName));
    QStringList arguments{QStringLiteral("--headless")};
    if (printer.isEmpty())
        arguments << QStringLiteral("-p");
    else
        arguments << QStringLiteral("--pt") << printer;
    arguments << QFileInfo(fileName).absoluteFilePath();
    QProcess process;
    process.start(office, arguments);
    if (!process.waitForStarted())
        throw EWorkbookError(QStringLiteral("PrintWorkbook: soffice could not be started"));
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw EWorkbookError(QStringLiteral("PrintWorkbook: soffice failed to print \"%1\" on \"%2\": %3")
                                 .arg(fileName, printer.isEmpty() ? QStringLiteral("the default printer") : printer,
                                      QString::fromLocal8Bit(process.readAllStandardError()).trimmed()));
}

void ShowWorkbook(const QString &fileName)
{
    if (ShowHook())
        ShowHook()(fileName);
    else
        DefaultShowWorkbook(fileName);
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
    return std::exchange(ShowHook(), std::move(hook));
}

TPrintWorkbookHook SetPrintWorkbookHook(TPrintWorkbookHook hook)
{
    return std::exchange(PrintHook(), std::move(hook));
}
