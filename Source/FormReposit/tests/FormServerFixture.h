#pragma once
// A demo server database shared by the tests of a suite, a session on it per
// test, a temporary host folder (settings files) and a recording message sink.

#include "uComFormGFG.h"
#include "uComFunctions.h"
#include "uDastrelInt.h"
#include "uINIConfig.h"
#include "uOvxResLib.h"

#include "ora/OraDataSet.h"
#include "ora/OraSession.h"
#include "server/ServerDatabase.h"
#include "server/ServerPackages.h"
#include "vcl/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

class FormServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterServerPackages();
        s_dir = new QTemporaryDir;
        InitServerDatabase(DbPath(), true, ParseDemoScale(QStringLiteral("cards=20,pos=6,days=3")));
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static QString DbPath() { return s_dir->filePath(QStringLiteral("demo.db")); }

    void SetUp() override
    {
        m_previousHost = qgetenv("QEL_HOST_DIR");
        qputenv("QEL_HOST_DIR", m_host_dir.path().toUtf8());
        // Relative default folders (the settings' "Out") land in the test's own folder.
        m_previousDir = QDir::currentPath();
        QDir::setCurrent(m_host_dir.path());
        FinalizeComFunctions();
        FinalizeComFormGFG();
        FinalizeINIConfig();
        // The form library and the button images from the build's host folder,
        // as an installed host has them.
        for (const char *library : {"Dastrel.so", "OvxRes.so"})
            QFile::link(QStringLiteral(QEL_TEST_HOST_DIR "/") + QLatin1String(library),
                        m_host_dir.filePath(QLatin1String(library)));
        uOvxResLib::FinalizeOvxResLib();
        m_sink.SetDefaultAnswer(IDOK);
        m_session = std::make_unique<TOraSession>();
        m_session->SetServer(DbPath());
        m_session->SetUsername(QStringLiteral("QEL"));
        m_session->Connect();
    }
    void TearDown() override
    {
        uDastrelInt::FinalizeDastrelInt();
        uOvxResLib::FinalizeOvxResLib();
        FinalizeComFunctions();
        FinalizeComFormGFG();
        FinalizeINIConfig();
        TOraSession::SetDefaultSession(nullptr);
        qputenv("QEL_HOST_DIR", m_previousHost);
        QDir::setCurrent(m_previousDir);
    }

    static inline QTemporaryDir *s_dir = nullptr;
    QTemporaryDir m_host_dir;
    QByteArray m_previousHost;
    QString m_previousDir;
    TRecordingMessageSink m_sink;
    TMessageSinkScope m_sinkScope{&m_sink};
    std::unique_ptr<TOraSession> m_session;
};
