#pragma once
// A host folder of its own for a console test: links to chosen test
// deliverables and to the outside libraries of the build's host folder, a
// demo database made once per test program, and QEL_HOST_DIR pointing at the
// folder while the object lives.

#include "HostSettings.h"

#include "server/ServerDatabase.h"
#include "server/ServerPackages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class THostTestFolder {
public:
    explicit THostTestFolder(const QStringList &deliverables)
        : m_buildHost(QString::fromLocal8Bit(qgetenv("QEL_HOST_DIR"))), m_previous(qgetenv("QEL_HOST_DIR"))
    {
        if (m_buildHost.isEmpty())
            m_buildHost = QStringLiteral(QEL_TEST_HOST_DIR);
        for (const QString &name : deliverables)
            Link(QStringLiteral(QEL_HOST_TEST_DELIVERABLES) + QLatin1Char('/') + name);
        // The same file as the build's copy, so that the process loads it once.
        Link(m_buildHost + QStringLiteral("/Dastrel.so"));
        qputenv("QEL_HOST_DIR", m_dir.path().toLocal8Bit());
    }
    ~THostTestFolder()
    {
        if (m_previous.isEmpty())
            qunsetenv("QEL_HOST_DIR");
        else
            qputenv("QEL_HOST_DIR", m_previous);
    }
    THostTestFolder(const THostTestFolder &) = delete;
    THostTestFolder &operator=(const THostTestFolder &) = delete;

    QString Path() const { return m_dir.path(); }
    QString FilePath(const QString &name) const { return m_dir.filePath(name); }
    void Link(const QString &target)
    {
        ASSERT_TRUE(QFile::link(target, m_dir.filePath(QFileInfo(target).fileName()))) << target.toStdString();
    }
    void Write(const QString &name, const QByteArray &text)
    {
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Settings for a console on the shared demo database.
    THostSettings Settings(const QStringList &args = {}) const
    {
        return ReadHostSettings(m_dir.path(), QStringList{QStringLiteral("--db"), DemoDatabase()} + args);
    }

    // A small demo database, made once per test program.
    static QString DemoDatabase()
    {
        static QTemporaryDir dir;
        static const QString path = [] {
            const QString file = dir.filePath(QStringLiteral("demo.db"));
            RegisterServerPackages();
            InitServerDatabase(file, true, ParseDemoScale(QStringLiteral("cards=20,pos=6,days=3")));
            return file;
        }();
        return path;
    }

private:
    QTemporaryDir m_dir;
    QString m_buildHost;
    QByteArray m_previous;
};
