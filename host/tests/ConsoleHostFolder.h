#pragma once
// A host folder of its own for a console run of the build's deliverables:
// links to every entry of the build's host folder except DastrelNoSort.so, the copy of Dastrel.so without
// the sort dialog that the library-loading tests put in place of Dastrel.so.
// The console loads every library of its host folder, and the two copies of
// Dastrel must never share one process.

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
