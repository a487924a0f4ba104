#pragma once
// What the console runs with: qel-console.ini beside the program, then the
// command line.
//
//   [Database]  File=demo/qel-demo.db  User=QEL  Schema=QEL
//   [Access]    <service id>=<access string>   (overrides the one made from
//               the library's access list)
//
//   qel-console [--db FILE] [--demo] [--user NAME] [--schema NAME]
//               [--list | --script FILE]
// A relative database file is taken from the program's folder. A missing
// database file is made with demo data only at the default demo path or with
// --demo; any other missing file is an error.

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

// Reads <hostDir>/qel-console.ini and applies the arguments (without the
// program name). Raises EHostSettingsError on an unknown or incomplete option.
THostSettings ReadHostSettings(const QString &hostDir, const QStringList &args);

// The demo database's place when neither the INI nor the command line names
// one (absolute).
QString DefaultDemoDatabase(const QString &hostDir);

QString HostUsage();
