#pragma once
// Where the program keeps the files it writes while it runs.
//
// An installed program has the marker file InstalledMarkerName beside it (the
// package puts it there). Then each file the program writes goes to a folder
// of the user who runs it, whoever that is: root, who may write into the
// program folder, too. Without the marker (a build tree, or a copy of the
// program in a folder of the user's), a writable program folder (HostExeDir)
// keeps everything beside the program: the INI files, ReportTemp, Reports and
// the console's demo/ folder; a read-only one sends each to a folder of the
// user's as well. The user's folders (XDG base directories, through
// QStandardPaths):
//
//   INI files    <config>/qel-reports      the program folder's INI files
//                                          are copied there on first use
//   ReportTemp   <cache>/qel-reports/ReportTemp
//   Reports      <documents>/Reports       (XDG_DOCUMENTS_DIR, else ~/Documents)
//   data         <data>/qel-reports        the console's default database
//   Out          <documents>/Out           the default send folder of an
//                                          installed program (beside Reports)
//
// Paths come without a trailing "/". Nothing here creates a folder except
// SettingsDir, which must hold the copied INI files; the callers force the
// folders they hand out.

#include <QString>

// True when this process may create and write files in the folder.
bool FolderWritable(const QString &folder);

// The marker file of an installed program, beside the program.
extern const char *const InstalledMarkerName;
// True when the folder holds the marker file.
bool IsInstalledProgram(const QString &hostDir);

// Whether the program folder counts as writable. The folder of an installed
// program never does. Otherwise the file system answers (FolderWritable; a
// folder that is not there counts as writable, its files are made beside the
// program as before); SetHostDirAccess forces an answer for the whole
// process, for tests that run as root, who writes into any folder.
enum class THostDirAccess { Probe, Writable, ReadOnly };
void SetHostDirAccess(THostDirAccess access);
bool HostDirWritable(const QString &hostDir);

// The folder of the INI files (Settings.ini, ComFormGFG.INI, qel-console.ini).
// For a read-only program folder, the INI files of the program folder that
// the user's folder lacks are copied into it first (owner read and write),
// once per process; the user's copies are never overwritten.
QString SettingsDir(const QString &hostDir);
QString SettingsDir();
// A file of that folder.
QString SettingsFile(const QString &name);

// The folder in which workbooks are built (the ReportTemp default).
QString ReportTempDir();
// The default folder for saved reports (the Reports default).
QString ReportsDir();
// The folder of the console's data (its default database below demo/).
QString DataDir(const QString &hostDir);
// The default folder of reports prepared for sending. An installed program,
// started from a menu, has no current folder of any meaning to its user:
// there it is Out beside the Reports folder (ReportsDir). Anywhere else, Out
// in the current folder.
QString SendDir();
