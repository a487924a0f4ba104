#pragma once
// Test suites over one demo database each: the suite names its demo scale
// (`static constexpr const char *kDemoScale`) and the database is made once per
// suite in a temporary folder. DemoSessionTest also gives each test a fresh
// session on it whose work is rolled back afterwards.

#include "server/ServerDatabase.h"
#include "server/ServerPackages.h"

#include "ora/OraSession.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

template <typename Suite>
class DemoDbTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterServerPackages();
        s_dir = new QTemporaryDir;
        InitServerDatabase(DbPath(), true, ParseDemoScale(QString::fromLatin1(Suite::kDemoScale)));
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static QString DbPath() { return s_dir->filePath(QStringLiteral("demo.db")); }

    // A session on the suite's database as `user`.
    static std::unique_ptr<TOraSession> Open(const QString &user = QStringLiteral("QEL"))
    {
        auto session = std::make_unique<TOraSession>();
        session->SetServer(DbPath());
        session->SetUsername(user);
        session->Connect();
        return session;
    }

private:
    static inline QTemporaryDir *s_dir = nullptr;
};

template <typename Suite>
class DemoSessionTest : public DemoDbTest<Suite> {
protected:
    void SetUp() override { m_session = DemoDbTest<Suite>::Open(); }
    void TearDown() override { m_session->Rollback(); }

    std::unique_ptr<TOraSession> m_session;
};
