#pragma once
// What the console runs with: qel-console.ini of the settings folder (beside
// the program, or the user's own when the program's folder is read-only; see
// rtl/UserFolders.h), then the command line.
//
//   [Database]  File=demo/qel-demo.db  User=QEL  Schema=QEL
//   [Access]    <service id>=<access string>   (overrides the one made from
//               the library's access list)
//
//   qel-console [--db FILE] [--demo] [--user NAME] [--schema NAME]
//               [--list | --script FILE]
// A relative database file of the INI is taken from the data folder: the
// program's folder, or the user's own when the program's folder is read-only.
// A missing database file is made with demo data only at the default demo
// path or with --demo; any other missing file is an error.

#include "rtl/Exception.h"

#include <QString>
#include <QStringList>

QEL_EXCEPTION_CLASS(EHostSettingsError, Exception);

enum class THostCommand { Window, List, Script, Help };

struct THostSettings {
    QString DatabaseFile; // absolute
    QString User = QStringLiteral("QEL");
    QString Schema = QStringLiteral("QEL");
    THostCommand Command = THostCommand::Window;
    QString ScriptFile;
    // A missing database file is made with demo data: at the default demo
    // path, or anywhere with --demo.
    bool MakeDemo = false;
    QString IniFile; // where the settings came from

    // The access string the INI sets for a service ("" when none).
    QString AccessOverride(const QString &serviceId) const;
};

// The default database: demo/qel-demo.db in the data folder of the program
// folder hostDir (absolute). It is the one missing file the console makes
// with demo data without being asked (--demo).
QString DefaultDatabaseFile(const QString &hostDir);

// Reads qel-console.ini of hostDir's settings folder and applies the arguments (without the
// program name). Raises EHostSettingsError on an unknown or incomplete option.
THostSettings ReadHostSettings(const QString &hostDir, const QStringList &args);

QString HostUsage();
