#pragma once
// A host folder of its own for a console run of the build's deliverables:
// links to every entry of the build's program folder, which holds the program
// only (the test copy of Dastrel.so without the sort dialog lies in test-bin:
// the console loads every library of its host folder, and the two copies of
// Dastrel must never share one process).
// UseSmtp gives the folder a Settings.ini of its own that points the plug-ins'
// mail settings at a loopback SMTP server (LoopbackSmtp.h).

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "../../platform/outside/tests/LoopbackSmtp.h"

class TConsoleHostFolder {
public:
    TConsoleHostFolder()
    {
        const QDir build(QStringLiteral(QEL_TEST_HOST_DIR));
        const auto entries = build.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            EXPECT_TRUE(QFile::link(entry.absoluteFilePath(), m_dir.filePath(entry.fileName())))
                << entry.absoluteFilePath().toStdString();
        }
    }

    QString Path() const { return m_dir.path(); }

    // The parameters module reads "E-MAIL&Srv", "E-MAIL&Port" and "E-MAIL&From"
    // from the [E-MAIL] section of Settings.ini beside the host executable:
    // this folder gets a Settings.ini of its own (never the build's, which is
    // only linked) with the server on 127.0.0.1 at the port and the sender.
    void UseSmtp(int port, const QString &from = QStringLiteral("reports@qel.example"))
    {
        const QString file = m_dir.filePath(QStringLiteral("Settings.ini"));
        QFile::remove(file);
        QFile ini(file);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly)) << file.toStdString();
        ini.write(QStringLiteral("[E-MAIL]\nSrv=127.0.0.1\nPort=%1\nFrom=%2\n").arg(port).arg(from).toUtf8());
    }

private:
    QTemporaryDir m_dir;
};

// Runs a program (the console, the server command) offscreen with Russian texts
// under the given locale on the host folder; fails the test on a time-out or a
// non-zero exit and gives its standard output.
inline QString RunProgram(const QString &program, const QStringList &args, const QString &folder,
                          const TConsoleHostFolder &hostFolder, const QByteArray &locale = "C")
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QEL_LANG"), QStringLiteral("ru"));
    env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
    env.insert(QStringLiteral("LANG"), QString::fromLatin1(locale));
    env.insert(QStringLiteral("QEL_HOST_DIR"), hostFolder.Path());
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.start(program, args);
    if (!process.waitForFinished(400000)) {
        ADD_FAILURE() << "timed out: " << program.toStdString();
        return {};
    }
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 0) << out.toStdString() << process.readAllStandardError().toStdString();
    return out;
}

// The same on a host folder of its own.
inline QString RunProgram(const QString &program, const QStringList &args, const QString &folder, const QByteArray &locale = "C")
{
    const TConsoleHostFolder hostFolder;
    return RunProgram(program, args, folder, hostFolder, locale);
}
