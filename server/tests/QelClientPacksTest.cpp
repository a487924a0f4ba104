// The client window's server calls on a demo database: the e-mail update and
// its refusals.

#include "server/ServerDatabase.h"
#include "server/ServerPackages.h"

#include "ora/OraSession.h"
#include "ora/ProcRegistry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class QelClientPacksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterServerPackages();
        s_dir = new QTemporaryDir;
        InitServerDatabase(DbPath(), true, ParseDemoScale(QStringLiteral("cards=60,pos=6,days=5")));
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static QString DbPath() { return s_dir->filePath(QStringLiteral("demo.db")); }

    void SetUp() override
    {
        m_session = std::make_unique<TOraSession>();
        m_session->SetServer(DbPath());
        m_session->SetUsername(QStringLiteral("QEL"));
        m_session->Connect();
    }
    void TearDown() override { m_session->Rollback(); }

    void UpdEmail(const QVariant &id, const QVariant &email)
    {
        const TProcDecl *decl = TOraProcRegistry::Instance().Find(QStringLiteral("QEL_CLIENT_PACK"), QStringLiteral("UPD_EMAIL"));
        ASSERT_NE(decl, nullptr);
        TOraCall call(*m_session, decl->FullName());
        call.SetArg(QStringLiteral("PID_CLIENT"), id);
        call.SetArg(QStringLiteral("PEMAIL"), email);
        m_session->RunProcedure(*decl, call, decl->FullName());
    }
    QVariant Stored(int id)
    {
        return m_session->Select(QStringLiteral("SELECT E_MAIL FROM CLIENT WHERE ID = ?"), {id}).Rows.value(0).value(0);
    }

    std::unique_ptr<TOraSession> m_session;
    static QTemporaryDir *s_dir;
};

QTemporaryDir *QelClientPacksTest::s_dir = nullptr;

TEST_F(QelClientPacksTest, UpdEmailWritesTheTextAndRefusesUnknownClientsAndLongTexts)
{
    const int id = m_session->Select(QStringLiteral("SELECT MIN(ID) FROM CLIENT"), {}).Rows.value(0).value(0).toInt();
    UpdEmail(id, QStringLiteral("a@x.ru,b@y.ru"));
    EXPECT_EQ(Stored(id).toString(), QStringLiteral("a@x.ru,b@y.ru"));
    UpdEmail(id, QString(100, u'a'));
    EXPECT_EQ(Stored(id).toString().size(), 100);
    EXPECT_THROW(UpdEmail(id, QString(101, u'a')), std::exception);
    EXPECT_EQ(Stored(id).toString().size(), 100) << "a refused text changes nothing";
    EXPECT_THROW(UpdEmail(999999, QStringLiteral("a@x.ru")), std::exception);
    UpdEmail(id, QString());
    EXPECT_TRUE(Stored(id).isNull()) << "an empty list is stored as none";
}

} // namespace
