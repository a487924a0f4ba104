#pragma once
// A host folder of its own for a console run of the build's deliverables:
// links to every entry of the build's host folder except DastrelNoSort.so, the copy of Dastrel.so without
// the sort dialog that the library-loading tests put in place of Dastrel.so.
// The console loads every library of its host folder, and the two copies of
// Dastrel must never share one process.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class TConsoleHostFolder {
public:
    TConsoleHostFolder()
    {
        const QDir build(QStringLiteral(QEL_TEST_HOST_DIR));
        const auto entries = build.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            if (entry.fileName() == QLatin1String("DastrelNoSort.so"))
                continue;
            EXPECT_TRUE(QFile::link(entry.absoluteFilePath(), m_dir.filePath(entry.fileName())))
                << entry.absoluteFilePath().toStdString();
        }
    }

    QString Path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Runs a program (the console, the server command) offscreen with Russian texts
// under the given locale on a host folder of its own; fails the test on a
// time-out or a non-zero exit and gives its standard output.
inline QString RunProgram(const QString &program, const QStringList &args, const QString &folder, const QByteArray &locale = "C")
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QEL_LANG"), QStringLiteral("ru"));
    env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
    env.insert(QStringLiteral("LANG"), QString::fromLatin1(locale));
    const TConsoleHostFolder hostFolder;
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
