#include "OraTestSchema.h"
#include "ora/OraDataSet.h"

#include <gtest/gtest.h>

namespace {
int Count(TOraSession &s, const QString &sql)
{
    return s.Select(sql, {}).Rows.at(0).at(0).toInt();
}
} // namespace

TEST(OraSession, NeverConnectsOnItsOwnAndReportsAnUnplannedConnection)
{
    TOraSession session;
    session.SetName("MainSession");
    session.SetNeverConnect(true);
    int beforeConnect = 0;
    session.BeforeConnect = TEvent<TOraSession *>(&session, [&](TOraSession *) { ++beforeConnect; });

    TOraQuery query;
    query.SetSession(&session);
    query.SetSQLText("SELECT 1 FROM DUAL");
    try {
        query.Open();
        FAIL() << "opened on a closed session";
    } catch (const EOraError &e) {
        EXPECT_TRUE(e.message().contains("not connected")) << e.message().toStdString();
    }
    EXPECT_EQ(beforeConnect, 1);
    EXPECT_FALSE(session.Connected());

    try {
        session.Connect();
        FAIL() << "connected without a database";
    } catch (const EOraError &e) {
        EXPECT_TRUE(e.message().contains("unplanned connection")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("MainSession"));
    }
    EXPECT_EQ(beforeConnect, 2);
    EXPECT_FALSE(session.Connected());
}

TEST(OraSession, SchemaNameIsCheckedAsAnIdentifier)
{
    TestDatabase db;
    TOraSession session;
    EXPECT_THROW(session.SetSchema("QEL\" AS x; ATTACH 'evil.db' AS \"y"), EOraError);
    EXPECT_THROW(session.SetSchema("qel.x"), EOraError);
    session.SetServer(db.Path());
    session.SetUsername("a b");
    EXPECT_THROW(session.Connect(), EOraError); // the user name would be the schema
    EXPECT_FALSE(session.Connected());
}

TEST(OraSession, SavepointsAndRollbackToThem)
{
    TestDatabase db;
    auto s = db.Open();
    s->Execute("INSERT INTO QEL.LOG(TEXT) VALUES ('one')", {});
    s->Savepoint("BeforeOpenStructWindow");
    s->Execute("INSERT INTO QEL.LOG(TEXT) VALUES ('two')", {});
    EXPECT_EQ(Count(*s, "SELECT COUNT(*) FROM QEL.LOG"), 2);
    s->RollbackToSavepoint("BeforeOpenStructWindow");
    EXPECT_EQ(Count(*s, "SELECT COUNT(*) FROM QEL.LOG"), 1);
    // The savepoint stays: work and roll back to it again.
    s->Execute("INSERT INTO QEL.LOG(TEXT) VALUES ('three')", {});
    s->RollbackToSavepoint("beforeopenstructwindow");
    EXPECT_EQ(Count(*s, "SELECT COUNT(*) FROM QEL.LOG"), 1);
    s->Commit();
    EXPECT_FALSE(s->InTransaction());
    EXPECT_THROW(s->RollbackToSavepoint("BeforeOpenStructWindow"), EOraError);
    EXPECT_THROW(s->Savepoint("x; DROP TABLE LOG"), EOraError);
    EXPECT_THROW(s->Select("SELECT 1 FROM DUAL; DELETE FROM LOG", {}), EOraError);
    EXPECT_EQ(Count(*s, "SELECT COUNT(*) FROM LOG;"), 1);

    // Committed work survives; the other session sees it, uncommitted work it does not.
    s->Execute("INSERT INTO LOG(TEXT) VALUES ('four')", {});
    auto other = db.Open();
    EXPECT_EQ(Count(*other, "SELECT COUNT(*) FROM QEL.LOG"), 1);
    s->Rollback();
    EXPECT_EQ(Count(*s, "SELECT COUNT(*) FROM LOG"), 1);
}

TEST(OraSession, TemporaryListsArePrivatePerSessionAndKeptAcrossCommit)
{
    TestDatabase db;
    auto a = db.Open();
    auto b = db.Open();
    a->Execute("INSERT INTO QEL.X$TEST_LIST(DATA_TYPE, ID) VALUES ('CL', 1)", {});
    a->Execute("INSERT INTO X$TEST_LIST(DATA_TYPE, ID) VALUES ('CL', 3)", {});
    a->Commit();
    EXPECT_EQ(Count(*a, "SELECT COUNT(*) FROM QEL.X$TEST_LIST"), 2);
    EXPECT_EQ(Count(*b, "SELECT COUNT(*) FROM QEL.X$TEST_LIST"), 0);
    // The per-session view reads the session's own list through the schema name.
    const TOraRowSet rows = a->Select("SELECT QEL.V_TEST_LIST_CLIENT.NAME FROM QEL.V_TEST_LIST_CLIENT ORDER BY 1", {});
    ASSERT_EQ(rows.Rows.size(), 2);
    EXPECT_EQ(rows.Rows[1][0].toString(), QString("Gamma"));
    // Rolled back rows go; committed ones stay.
    a->Execute("INSERT INTO X$TEST_LIST(DATA_TYPE, ID) VALUES ('CL', 2)", {});
    a->Rollback();
    EXPECT_EQ(Count(*a, "SELECT COUNT(*) FROM QEL.X$TEST_LIST"), 2);
}

TEST(OraSession, DefaultSessionAndDataSets)
{
    TestDatabase db;
    auto s = db.Open();
    {
        TOraSession::SetDefaultSession(s.get());
        TOraQuery q;
        q.SetSQLText("SELECT COUNT(*) AS N FROM QEL.CLIENT");
        q.Open();
        EXPECT_EQ(q.FieldByName("n")->AsInteger(), 3);
        TOraQuery own;
        own.SetSession(s.get());
        EXPECT_EQ(s->DataSets(), QList<TDataSet *>{&own});
    }
    EXPECT_TRUE(s->DataSets().isEmpty());
    {
        auto temp = std::make_unique<TOraSession>();
        TOraSession::SetDefaultSession(temp.get());
    }
    EXPECT_EQ(TOraSession::DefaultSession(), nullptr);
}

TEST(OraSession, ACallThatChangesNothingLeavesNoTransactionOpen)
{
    TestDatabase db;
    auto reader = db.Open();
    auto writer = db.Open();
    TOraCall call(*reader, "TEST");
    const TProcDecl *clients = TOraProcRegistry::Instance().Find("TEST_PACK", "CLIENTS");
    ASSERT_NE(clients, nullptr);
    call.SetArg("PWHO", 10);
    reader->RunProcedure(*clients, call, "Test");
    EXPECT_FALSE(reader->InTransaction());
    // So the other session can commit at once.
    writer->Execute("INSERT INTO LOG(TEXT) VALUES ('w')", {});
    writer->Commit();
    EXPECT_EQ(reader->Select("SELECT COUNT(*) FROM LOG", {}).Rows[0][0].toInt(), 1);

    const TProcDecl *log = TOraProcRegistry::Instance().Find("TEST_PACK", "LOG");
    TOraCall write(*reader, "TEST");
    write.SetArg("PTEXT", "r");
    reader->RunProcedure(*log, write, "Test");
    EXPECT_TRUE(reader->InTransaction()); // a change waits for Commit or Rollback
    reader->Rollback();
}
