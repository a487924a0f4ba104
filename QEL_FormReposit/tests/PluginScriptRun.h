#pragma once
// The end-to-end tests of the plug-ins: a demo database made by the server
// command, queries on it through the server command, and console scripts run
// on a host folder of their own (with a loopback SMTP server for the mail
// runs).

#include "PythonJson.h"

#include "ConsoleHostFolder.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A demo database of `scale` made in `dir` by the server command; its path.
inline QString InitDemoDatabase(const QTemporaryDir &dir,
                                const QString &scale = QStringLiteral("cards=60,pos=6,days=10"))
{
    const QString db = dir.filePath(QStringLiteral("demo.db"));
    RunProgram(QStringLiteral(QEL_SERVER_EXE),
               {QStringLiteral("init"), db, QStringLiteral("--demo"), QStringLiteral("--scale"), scale}, dir.path());
    return db;
}

// The rows of a query through the server command, each a list of its cells
// ("NULL" for a null value), the header skipped.
inline QList<QStringList> ServerRows(const QString &db, const QString &sql)
{
    QProcess server;
    server.start(QStringLiteral(QEL_SERVER_EXE), {QStringLiteral("sql"), db, sql});
    server.waitForFinished(60000);
    const QStringList lines = QString::fromUtf8(server.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QList<QStringList> rows;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QStringList cells = lines.at(i).split(u'|');
        for (QString &cell : cells)
            cell = cell.trimmed();
        rows << cells;
    }
    return rows;
}

// The first cell of a query's last row as a number; -1 for no row.
inline double ServerValue(const QString &db, const QString &sql)
{
    const QList<QStringList> rows = ServerRows(db, sql);
    return rows.isEmpty() ? -1 : rows.last().value(0).toDouble();
}

// A console script file written anew; its path.
inline QString WriteScript(const QString &path, const QString &text)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(text.toUtf8());
    return path;
}

// The console run of a script on a database; its standard output.
inline QString RunScript(const QString &db, const QString &script, const QString &folder,
                         const TConsoleHostFolder &host, const QByteArray &locale = "C")
{
    return RunProgram(QStringLiteral(QEL_CONSOLE_EXE), {QStringLiteral("--db"), db, QStringLiteral("--script"), script},
                      folder, host, locale);
}

// The same on a host folder of its own.
inline QString RunScript(const QString &db, const QString &script, const QString &folder,
                         const QByteArray &locale = "C")
{
    return RunProgram(QStringLiteral(QEL_CONSOLE_EXE), {QStringLiteral("--db"), db, QStringLiteral("--script"), script},
                      folder, locale);
}

// A host folder whose mail settings point at a loopback SMTP server.
struct TMailHost {
    TMailHost() { Host.UseSmtp(Smtp.Port()); }
    TLoopbackSmtp Smtp;
    TConsoleHostFolder Host;
};
