#pragma once
// The tests on the demo server: a demo server database per test program, a
// session on it per test (its changes rolled back afterwards), a fresh host
// folder for Settings.ini and a recording message sink.

#include "uComFunctions.h"
#include "uINIConfig.h"

#include "ora/OraSession.h"
#include "server/ServerDatabase.h"
#include "server/ServerPackages.h"
#include "vcl/Dialogs.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

inline const QString kSchema = QStringLiteral("QEL");

// The host folder (QEL_HOST_DIR) on a fresh temporary folder for the life of
// the object, the settings read anew on the way in and out.
class TTestHostDir {
public:
    TTestHostDir() : m_previous(qgetenv("QEL_HOST_DIR"))
    {
        qputenv("QEL_HOST_DIR", m_dir.path().toUtf8());
        FinalizeINIConfig();
    }
    ~TTestHostDir()
    {
        FinalizeINIConfig();
        qputenv("QEL_HOST_DIR", m_previous);
    }
    TTestHostDir(const TTestHostDir &) = delete;
    TTestHostDir &operator=(const TTestHostDir &) = delete;
    QString Path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

class ServerSessionTest : public ::testing::Test {
public:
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

    std::unique_ptr<TOraSession> NewSession() const
    {
        auto session = std::make_unique<TOraSession>();
        session->SetServer(DbPath());
        session->SetUsername(kSchema);
        session->Connect();
        return session;
    }

    void SetUp() override
    {
        m_sink.SetDefaultAnswer(IDOK);
        m_session = NewSession();
    }
    void TearDown() override
    {
        if (m_session && m_session->InTransaction())
            m_session->Rollback();
    }

    QVariant Scalar(const QString &sql, const QVariantList &binds = {}) const
    {
        return m_session->Select(sql, binds).Rows.value(0).value(0);
    }
    void SetServerSetting(const QString &name, const QVariant &value) const
    {
        m_session->Execute(QStringLiteral("UPDATE SRV_PARAM SET VALUE = ? WHERE NAME = ?"), {value, name});
    }
    void DeleteServerSetting(const QString &name) const
    {
        m_session->Execute(QStringLiteral("DELETE FROM SRV_PARAM WHERE NAME = ?"), {name});
    }

    static inline QTemporaryDir *s_dir = nullptr;
    TTestHostDir m_host;
    TRecordingMessageSink m_sink;
    TMessageSinkScope m_scope{&m_sink};
    std::unique_ptr<TOraSession> m_session;
};
