#pragma once
// Showing and printing a saved workbook. The defaults start the desktop's
// viewer (`xdg-open FILE`) and print through LibreOffice
// (`soffice --headless --pt PRINTER FILE`, or `-p FILE` for the default
// printer); each raises EWorkbookError with a clear message when the tool or
// a display is missing. Tests replace the hooks.

#include "xls/XlsTypes.h"

#include <QString>

#include <functional>
#include <utility>

// Raised when no viewer can be started for a saved workbook (no display, no
// xdg-open, or it would not start). The workbook stays saved under FileName,
// so a caller can tell the user where it is and carry on.
class EWorkbookNotShown : public EWorkbookError {
public:
    EWorkbookNotShown(const QString &message, QString fileName)
        : EWorkbookError(message), m_fileName(std::move(fileName))
    {
    }
    QString className() const override { return QStringLiteral("EWorkbookNotShown"); }
    bool inheritsFrom(const QString &name) const override
    {
        return name.compare(QStringLiteral("EWorkbookNotShown"), Qt::CaseInsensitive) == 0 ||
               EWorkbookError::inheritsFrom(name);
    }
    const QString &FileName() const { return m_fileName; }

private:
    QString m_fileName;
};

using TShowWorkbookHook = std::function<void(const QString &fileName)>;
// Called from the event loop when the desktop's viewer, once started, ends in
// failure (xdg-open found no program for the file, say), with what it said.
using TViewerFailed = std::function<void(const QString &fileName, const QString &reason)>;
using TPrintWorkbookHook = std::function<void(const QString &fileName, const QString &printer)>;

// Shows the workbook to the user. The default viewer is watched without
// blocking: when it fails after its start, onFailed is called.
void ShowWorkbook(const QString &fileName, const TViewerFailed &onFailed = {});
// Prints the workbook on the named printer; an empty name means the default printer.
void PrintWorkbook(const QString &fileName, const QString &printer);

// Moves a workbook that no viewer showed out of the temporary folder into the
// user's folder of reports, under a free name, where the user finds it;
// answers its new path (the old one when it cannot be moved).
QString KeepUnshownWorkbook(const QString &fileName);

// Install a hook (an empty function restores the default); answers the previous one.
TShowWorkbookHook SetShowWorkbookHook(TShowWorkbookHook hook);
TPrintWorkbookHook SetPrintWorkbookHook(TPrintWorkbookHook hook);

// The default actions, for hooks that add to them.
void DefaultShowWorkbook(const QString &fileName, const TViewerFailed &onFailed = {});
void DefaultPrintWorkbook(const QString &fileName, const QString &printer);
