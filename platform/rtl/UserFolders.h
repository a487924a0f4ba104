#pragma once
// Where the program keeps the files it writes while it runs.
//
// When the program folder (HostExeDir) is writable, as in a build tree or a
// copy of the program in a folder of the user's, everything stays beside the
// program: the INI files, ReportTemp, Reports and the console's demo/ folder.
// When it is not, as in an installed package, each goes to a folder of the
// user's (XDG base directories, through QStandardPaths):
//
//   INI files    <config>/qel-reports      the program folder's INI files
//                                          are copied there on first use
//   ReportTemp   <cache>/qel-reports/ReportTemp
//   Reports      <documents>/Reports       (XDG_DOCUMENTS_DIR, else ~/Documents)
//   data         <data>/qel-reports        the console's default database
//
// Paths come without a trailing "/". Nothing here creates a folder except
// SettingsDir, which must hold the copied INI files; the callers force the
// folders they hand out.

#include <QString>

// True when this process may create and write files in the folder.
bool FolderWritable(const QString &folder);

// Whether the program folder counts as writable. Normally the file system
// answers (FolderWritable; a folder that is not there counts as writable,
// its files are made beside the program as before); SetHostDirAccess forces an answer for the whole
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
