#include "server/DemoData.h"
#include "server/ServerDatabase.h"
#include "server/ServerError.h"
#include "server/ServerSchema.h"
#include "server/SqlStatement.h"
#include "TestDb.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

class SchemaTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("server.db")); }
};

TEST_F(SchemaTest, EmptySchemaHasEveryTableAndEveryViewRuns)
{
    InitServerDatabase(path(), false);
    TTestDb db = OpenTestDb(path());
    for (const QString &table : ServerTableNames())
        EXPECT_EQ(QueryValue(db.get(), QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name=?"),
                             {table}).toInt(), 1) << table.toStdString();
    const QList<QVariantList> views = QueryRows(db.get(), QStringLiteral("SELECT name FROM sqlite_master WHERE type='view'"));
    EXPECT_GE(views.size(), 30);
    for (const QVariantList &view : views)
        EXPECT_NO_THROW(QueryRows(db.get(), QStringLiteral("SELECT * FROM \"%1\"").arg(view.first().toString())))
            << view.first().toString().toStdString();
    // The settings the shared packages read are there from the start.
    EXPECT_EQ(QueryValue(db.get(), QStringLiteral("SELECT VALUE FROM SRV_PARAM WHERE NAME='MAIN_MES'")).toString(),
              QStringLiteral("руб"));
    EXPECT_EQ(QueryValue(db.get(), QStringLiteral("SELECT COUNT(DISTINCT GUID_REPORT) FROM V_VDQEL_EXPORT_DATA")).toInt(), 3);
}

// A new file is in write-ahead log mode: users' edits go on beside other
// users' reports. Its inspection (read-only) reads it as before.
TEST_F(SchemaTest, ANewFileIsInWriteAheadLogMode)
{
    InitServerDatabase(path(), false);
    {
        TTestDb db = OpenTestDb(path());
        EXPECT_EQ(QueryValue(db.get(), QStringLiteral("PRAGMA journal_mode")).toString().toLower(), QStringLiteral("wal"));
    }
    QString text;
    QTextStream out(&text);
    EXPECT_EQ(RunInspectionQuery(path(), QStringLiteral("SELECT NAME FROM SRV_PARAM WHERE NAME='MAIN_MES'"), out), 1);
}

// Marking every card of the window runs the card list's query without its
// order: the view still reads the cards in their own order and looks each
// client up, rather than walking the clients and reaching every card through
// an index (a random read of the card table per card).
TEST_F(SchemaTest, CardViewReadsTheCardsBeforeTheirClients)
{
    InitServerDatabase(path(), true, ParseDemoScale(QStringLiteral("cards=3000,days=1")));
    TTestDb db = OpenTestDb(path());
    QStringList plan;
    for (const QVariantList &row : QueryRows(db.get(), QStringLiteral("EXPLAIN QUERY PLAN SELECT ROWID_QUERY FROM V_QEL_CARD")))
        plan << row.last().toString();
    ASSERT_FALSE(plan.isEmpty());
    EXPECT_EQ(plan.first().toStdString(), "SCAN K") << plan.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(QueryValue(db.get(), QStringLiteral("SELECT COUNT(*) FROM V_QEL_CARD")).toInt(),
              QueryValue(db.get(), QStringLiteral("SELECT COUNT(*) FROM CARD")).toInt());
}

TEST_F(SchemaTest, TemporaryListsArePrivatePerConnectionAndSurviveCommit)
{
    InitServerDatabase(path(), false);
    TTestDb first = OpenTestDb(path());
    TTestDb second = OpenTestDb(path());
    CreateSessionObjects(first.get());
    CreateSessionObjects(first.get()); // a second set-up on the same session changes nothing
    CreateSessionObjects(second.get());

    ExecScript(first.get(), QStringLiteral("BEGIN"));
    ExecSql(first.get(), QStringLiteral("INSERT INTO X$ARRAY (DATA_TYPE, ID, FIELD_FOR_FIND) VALUES ('POS', 1, '1')"));
    ExecSql(first.get(), QStringLiteral("INSERT INTO X$ORDER_LINES_REPORT VALUES ('G', 'Q', 'POS:1')"));
    ExecScript(first.get(), QStringLiteral("COMMIT"));

    EXPECT_EQ(QueryValue(first.get(), QStringLiteral("SELECT COUNT(*) FROM X$ARRAY")).toInt(), 1);
    EXPECT_EQ(QueryValue(first.get(), QStringLiteral("SELECT COUNT(*) FROM X$ORDER_LINES_REPORT")).toInt(), 1);
    EXPECT_EQ(QueryValue(second.get(), QStringLiteral("SELECT COUNT(*) FROM X$ARRAY")).toInt(), 0);
    EXPECT_EQ(QueryValue(second.get(), QStringLiteral("SELECT COUNT(*) FROM X$ORDER_LINES_REPORT")).toInt(), 0);
    // Nothing of a session's lists lands in the file.
    EXPECT_EQ(QueryValue(second.get(), QStringLiteral("SELECT COUNT(*) FROM main.sqlite_master WHERE name LIKE 'X$%'")).toInt(), 0);

    const QStringList names = TempObjectNames();
    EXPECT_EQ(SessionScriptObjectNames(), names);
    for (const char *name : {"X$ARRAY", "X$ORDER_LINES_REPORT", "X$QEL_WORKLINE_TERMINAL", "X$SERVICE", "X$POSGRPITEM",
                             "X$CARD", "X$METRICS"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
}

TEST_F(SchemaTest, InitNeverOverwritesAFile)
{
    InitServerDatabase(path(), false);
    TTestDb db = OpenTestDb(path());
    ExecSql(db.get(), QStringLiteral("INSERT INTO SRV_PARAM (NAME, VALUE) VALUES ('MARK', 'kept')"));
    db.reset();
    EXPECT_THROW(InitServerDatabase(path(), true), EServerError);
    db = OpenTestDb(path());
    EXPECT_EQ(QueryValue(db.get(), QStringLiteral("SELECT VALUE FROM SRV_PARAM WHERE NAME='MARK'")).toString(),
              QStringLiteral("kept"));
    // A folder that does not exist: an error, no file.
    EXPECT_THROW(InitServerDatabase(dir.filePath(QStringLiteral("no/such/dir/x.db")), false), EServerError);
}

TEST_F(SchemaTest, InspectionRunsOnlyOneReadOnlySelect)
{
    InitServerDatabase(path(), false);
    QString text;
    QTextStream out(&text);
    EXPECT_EQ(RunInspectionQuery(path(), QStringLiteral("SELECT NAME, 1.5 AS X FROM CARD_STATE WHERE ID = 1"), out), 1);
    EXPECT_EQ(text, QStringLiteral("NAME|X\nВ работе|1.5\n"));
    for (const char *bad : {"DELETE FROM CARD_STATE", "SELECT 1; DELETE FROM CARD_STATE",
                            "PRAGMA user_version = 3", "WITH x AS (SELECT 1) DELETE FROM CARD_STATE"})
        EXPECT_THROW(RunInspectionQuery(path(), QLatin1String(bad), out), EServerError) << bad;
    TTestDb db = OpenTestDb(path());
    EXPECT_EQ(QueryValue(db.get(), QStringLiteral("SELECT COUNT(*) FROM CARD_STATE")).toInt(), 5);
}

TEST_F(SchemaTest, CommandCreatesDemoDatabaseAndPrintsRows)
{
    QProcess init;
    init.start(QStringLiteral(QEL_SERVER_EXE), {QStringLiteral("init"), path(), QStringLiteral("--demo"),
                                                QStringLiteral("--scale"), QStringLiteral("cards=30,pos=3,days=5")});
    ASSERT_TRUE(init.waitForFinished(60000));
    EXPECT_EQ(init.exitCode(), 0) << init.readAllStandardError().toStdString();
    QProcess sql;
    sql.start(QStringLiteral(QEL_SERVER_EXE), {QStringLiteral("sql"), path(), QStringLiteral("SELECT COUNT(*) AS N FROM CARD")});
    ASSERT_TRUE(sql.waitForFinished(60000));
    EXPECT_EQ(sql.exitCode(), 0);
    // The 30 cards of the scale, the 5 cards no servicing touches, the 8 cards of the
    // clients added for the client reports and the 4 of the namesakes and the clients
    // sharing an address.
    EXPECT_EQ(QString::fromUtf8(sql.readAllStandardOutput()), QStringLiteral("N\n47\n"));
    QProcess again;
    again.start(QStringLiteral(QEL_SERVER_EXE), {QStringLiteral("init"), path()});
    ASSERT_TRUE(again.waitForFinished(60000));
    EXPECT_EQ(again.exitCode(), 1);
}

} // namespace
