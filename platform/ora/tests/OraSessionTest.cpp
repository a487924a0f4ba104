#include "OraTestSchema.h"
#include "ora/OraDataSet.h"
#include "rtl/LongWork.h"
#include "rtl/testing/UserBreak.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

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

// A call inside a call has a savepoint of its own: a nested call that fails
// takes back its own work only, again and again on the same session, and the
// outer call that fails takes back all of its work.
TEST(OraSession, NestedCallsTakeBackOnlyTheirOwnWorkEveryTime)
{
    TestDatabase db;
    auto s = db.Open();
    auto &r = TOraProcRegistry::Instance();
    r.Register({"TEST_PACK", "LOG_AROUND_FAILURE",
                {{"PTEXT", TOraDataType::String, TParamDirection::In}},
                [](TOraCall &c) {
                    c.Exec("INSERT INTO LOG(TEXT) VALUES (?)", {c.In("PTEXT")});
                    TOraCall inner(c.Session(), "TEST_PACK.LOG_AND_FAIL");
                    inner.SetArg("PTEXT", "inner");
                    EXPECT_THROW(c.Session().RunProcedure(*TOraProcRegistry::Instance().Find("TEST_PACK", "LOG_AND_FAIL"),
                                                          inner, "Inner"),
                                 EOraError);
                    c.Exec("INSERT INTO LOG(TEXT) VALUES (?)", {c.In("PTEXT").toString() + " after"});
                    if (c.In("PTEXT") == "fail") c.Fail("outer refused");
                }});
    const TProcDecl &around = *r.Find("TEST_PACK", "LOG_AROUND_FAILURE");
    for (const char *text : {"one", "fail", "two", "three"}) {
        TOraCall call(*s, "TEST");
        call.SetArg("PTEXT", text);
        if (QLatin1String(text) == QLatin1String("fail")) EXPECT_THROW(s->RunProcedure(around, call, "Test"), EOraError);
        else s->RunProcedure(around, call, "Test");
    }
    QStringList texts;
    for (const QVariantList &row : s->Select("SELECT TEXT FROM LOG ORDER BY ROWID", {}).Rows) texts << row.at(0).toString();
    EXPECT_EQ(texts, QStringList({"one", "one after", "two", "two after", "three", "three after"}));
    // The transaction the first change opened waits for the caller, with its savepoints gone.
    EXPECT_TRUE(s->InTransaction());
    s->Rollback();
    EXPECT_EQ(Count(*s, "SELECT COUNT(*) FROM LOG"), 0);
}

// A body declared as one statement runs without a savepoint of its own: its
// statement is atomic as it stands. A statement that fails half way leaves
// none of its rows, the work of the transaction before it stays, the error
// comes back with the caller's prefix, and a change waits for Commit as any.
TEST(OraSession, AOneStatementCallIsAtomicWithoutASavepoint)
{
    TestDatabase db;
    auto s = db.Open();
    auto &r = TOraProcRegistry::Instance();
    s->Execute("CREATE TABLE QEL.KEYS(K INTEGER PRIMARY KEY)", {});
    TProcDecl copy("TEST_PACK", "COPY_KEYS",
                   {{"PFROM", TOraDataType::Integer, TParamDirection::In}, {"PTO", TOraDataType::Integer, TParamDirection::In}},
                   [](TOraCall &c) {
                       c.Exec("INSERT INTO QEL.KEYS(K) SELECT ID FROM QEL.LOG WHERE ID BETWEEN ? AND ? ORDER BY ID",
                              {c.In("PFROM"), c.In("PTO")});
                   });
    copy.OneStatement = true;
    r.Register(copy);
    const TProcDecl &decl = *r.Find("TEST_PACK", "COPY_KEYS");
    for (int id : {1, 2, 3, 4}) s->Execute("INSERT INTO QEL.LOG(ID, TEXT) VALUES (?, 'x')", {id});
    s->Commit();
    const auto run = [&](int from, int to) {
        TOraCall call(*s, "TEST");
        call.SetArg("PFROM", from);
        call.SetArg("PTO", to);
        s->RunProcedure(decl, call, "Copy");
    };
    run(4, 4);
    EXPECT_TRUE(s->InTransaction());
    try {
        run(2, 4); // 2 and 3 go in, 4 is there already: the statement fails as a whole
        ADD_FAILURE() << "the duplicate key was not refused";
    } catch (const EOraError &e) {
        EXPECT_TRUE(e.message().startsWith("Copy: ")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("UNIQUE constraint failed")) << e.message().toStdString();
    }
    EXPECT_EQ(Count(*s, "SELECT COUNT(*) FROM QEL.KEYS"), 1);
    run(1, 3);
    EXPECT_TRUE(s->InTransaction());
    EXPECT_THROW(run(1, 1), EOraError);
    s->Commit();
    EXPECT_EQ(Count(*s, "SELECT COUNT(*) FROM QEL.KEYS"), 4);
    // Inside a call with a savepoint, a failed one-statement call takes back
    // nothing of the outer call's work.
    r.Register({"TEST_PACK", "COPY_AROUND", {}, [&decl](TOraCall &c) {
                    c.Exec("DELETE FROM QEL.KEYS WHERE K = 4", {});
                    TOraCall inner(c.Session(), "TEST_PACK.COPY_KEYS");
                    inner.SetArg("PFROM", 3);
                    inner.SetArg("PTO", 4);
                    EXPECT_THROW(c.Session().RunProcedure(decl, inner, "Inner"), EOraError);
                }});
    TOraCall around(*s, "TEST");
    s->RunProcedure(*r.Find("TEST_PACK", "COPY_AROUND"), around, "Around");
    EXPECT_EQ(Count(*s, "SELECT COUNT(*) FROM QEL.KEYS"), 3);
    s->Rollback();
    EXPECT_EQ(Count(*s, "SELECT COUNT(*) FROM QEL.KEYS"), 4);
}

// Statements are kept by their text: one run again sees the rows another
// session committed and a table made anew, and a text asked for while the
// same text is running (inside a function it calls) gets a statement of its own.
TEST(OraSession, KeptStatementsFollowOtherSessionsSchemaChangesAndRunInsideThemselves)
{
    TestDatabase db;
    auto s = db.Open();
    auto other = db.Open();
    const QString insert = QStringLiteral("INSERT INTO QEL.PAIRS(A, B) VALUES (?, ?)");
    const QString count = QStringLiteral("SELECT COUNT(*), IFNULL(SUM(A), 0) FROM QEL.PAIRS");
    s->Execute("CREATE TABLE QEL.PAIRS(A INTEGER, B TEXT)", {});
    s->Execute(insert, {1, "one"});
    s->Commit();
    EXPECT_EQ(s->Select(count, {}).Rows.at(0).at(0).toInt(), 1);
    other->Execute(insert, {2, "two"});
    other->Commit();
    EXPECT_EQ(s->Select(count, {}).Rows.at(0).at(1).toInt(), 3);
    other->Execute("DROP TABLE QEL.PAIRS", {});
    other->Execute("CREATE TABLE QEL.PAIRS(B TEXT, A INTEGER)", {});
    other->Commit();
    s->Execute(insert, {5, "five"});
    s->Commit();
    const TOraRowSet rows = other->Select("SELECT B, A FROM QEL.PAIRS", {});
    ASSERT_EQ(rows.Rows.size(), 1);
    EXPECT_EQ(rows.Rows.at(0).at(0).toString(), QStringLiteral("five"));
    EXPECT_EQ(rows.Rows.at(0).at(1).toInt(), 5);

    auto &r = TOraProcRegistry::Instance();
    r.Register(TProcDecl::PureFunction("TEST_PACK", "DEPTH", TOraDataType::Integer,
                                       {{"PN", TOraDataType::Integer, TParamDirection::In}}, [](TOraCall &c) {
                                           const int n = c.In("PN").toInt();
                                           c.SetResult(n <= 0 ? 0 : 1 + c.Scalar("SELECT QEL.TEST_PACK.DEPTH(?) + 0 * ? FROM DUAL", {n - 1, n}).toInt());
                                       }));
    EXPECT_EQ(s->Select("SELECT QEL.TEST_PACK.DEPTH(?) + 0 * ? FROM DUAL", {4, 0}).Rows.at(0).at(0).toInt(), 4);
    EXPECT_EQ(s->Select("SELECT QEL.TEST_PACK.DEPTH(?) + 0 * ? FROM DUAL", {2, 0}).Rows.at(0).at(0).toInt(), 2);
}

// Bound texts, dates and blobs are read by SQLite in place: each comes back
// as given, from a result column and from a row written with them, also when
// the same statement runs again with other values.
TEST(OraSession, BoundTextsDatesAndBlobsComeBackAsGiven)
{
    TestDatabase db;
    auto s = db.Open();
    s->Execute("CREATE TABLE QEL.BOUND(T VARCHAR2(100), D DATE, B BLOB)", {});
    const QString insert = QStringLiteral("INSERT INTO QEL.BOUND(T, D, B) VALUES (?, ?, ?)");
    const QString echo = QStringLiteral("SELECT ? AS T, ? AS B FROM DUAL");
    const QList<QVariantList> rows = {
        {QStringLiteral("Привет, мир"), QDateTime(QDate(2026, 11, 2), QTime(13, 45, 7)), QByteArray("\0\1\2", 3)},
        {QStringLiteral(""), QDate(2026, 11, 3), QByteArray()},
        {QString(QStringLiteral("x")).repeated(100), QVariant(), QByteArray(5000, 'b')},
    };
    for (const QVariantList &row : rows) {
        s->Execute(insert, row);
        const TOraRowSet back = s->Select(echo, {row.at(0), row.at(2)});
        EXPECT_EQ(back.Rows.at(0).at(0).toString(), row.at(0).toString());
        EXPECT_EQ(back.Rows.at(0).at(1).toByteArray(), row.at(2).toByteArray());
    }
    const TOraRowSet stored = s->Select("SELECT T, D, B FROM QEL.BOUND ORDER BY ROWID", {});
    ASSERT_EQ(stored.Rows.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(stored.Rows.at(i).at(0).toString(), rows.at(i).at(0).toString()) << i;
        const QVariant date = rows.at(i).at(1);
        const QDateTime expected = date.typeId() == QMetaType::QDate ? QDateTime(date.toDate(), QTime(0, 0)) : date.toDateTime();
        EXPECT_EQ(stored.Rows.at(i).at(1).toDateTime(), expected) << i;
        EXPECT_EQ(stored.Rows.at(i).at(2).toByteArray(), rows.at(i).at(2).toByteArray()) << i;
    }
}

// A fetched column takes its type from its declaration, or, when it has none
// (a computed column or a plain TEXT one), from all of its values; the values
// are then given in that type where they can be.
TEST(OraSession, FetchedColumnsTakeTheirTypeFromTheDeclarationOrFromAllTheirValues)
{
    TestDatabase db;
    auto s = db.Open();
    s->Execute("CREATE TEMP TABLE T_KINDS(N NUMBER, I INTEGER, D DATE, T TEXT, V VARCHAR2(4))", {});
    const QVariantList rows[] = {
        {1, 3.0, 5, QStringLiteral("2024-05-06 07:08:09"), QStringLiteral("ab")},
        {2.5, 4.5, QStringLiteral("2024-05-06"), QStringLiteral("2024-05-06 07:08:09"), QStringLiteral("abcdef")},
        {QVariant(), QVariant(), QStringLiteral("2024-02-30 00:00:00"), QStringLiteral("2024-02-30 00:00:00"), 7},
        {QVariant(), QVariant(), QStringLiteral("not a date"), QStringLiteral("2024-05-07"), QVariant()},
    };
    for (const QVariantList &row : rows)
        s->Execute("INSERT INTO T_KINDS VALUES (?, ?, ?, ?, ?)", row);
    const QDateTime may6(QDate(2024, 5, 6), QTime(7, 8, 9));
    const QDateTime may6Midnight(QDate(2024, 5, 6), QTime(0, 0));
    const QDateTime may7(QDate(2024, 5, 7), QTime(0, 0));
    const struct {
        const char *sql;
        TOraDataType type;
        int size;
        QVariantList values;
    } cases[] = {
        // Declared columns: numbers made floats, whole floats integers, date texts moments.
        {"SELECT N FROM T_KINDS", TOraDataType::Float, 0, {1.0, 2.5, QVariant(), QVariant()}},
        {"SELECT I FROM T_KINDS", TOraDataType::Integer, 0, {qlonglong(3), 4.5, QVariant(), QVariant()}},
        {"SELECT D FROM T_KINDS", TOraDataType::DateTime, 0,
         {qlonglong(5), may6Midnight, QStringLiteral("2024-02-30 00:00:00"), QStringLiteral("not a date")}},
        {"SELECT V FROM T_KINDS", TOraDataType::String, 4,
         {QStringLiteral("ab"), QStringLiteral("abcdef"), QStringLiteral("7"), QVariant()}},
        // A plain TEXT column of date texts only: moments; a text of no existing day stays text.
        {"SELECT T FROM T_KINDS", TOraDataType::DateTime, 0,
         {may6, may6, QStringLiteral("2024-02-30 00:00:00"), may7}},
        // Computed columns by their values.
        {"SELECT N * 2 AS X FROM T_KINDS", TOraDataType::Float, 0, {2.0, 5.0, QVariant(), QVariant()}},
        {"SELECT LENGTH(V) AS X FROM T_KINDS", TOraDataType::Integer, 0,
         {qlonglong(2), qlonglong(6), qlonglong(1), QVariant()}},
        {"SELECT D || '' AS X FROM T_KINDS WHERE N IS NOT NULL", TOraDataType::String, 0,
         {QStringLiteral("5"), QStringLiteral("2024-05-06")}},
        {"SELECT NULL AS MY_DATE, NULL AS X FROM T_KINDS WHERE N = 1", TOraDataType::DateTime, 0, {QVariant()}},
        {"SELECT NULL AS X FROM T_KINDS WHERE N = 1", TOraDataType::String, 0, {QVariant()}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        const TOraRowSet set = s->Select(QString::fromLatin1(c.sql), {});
        ASSERT_EQ(set.Rows.size(), c.values.size());
        EXPECT_EQ(int(set.Columns.at(0).DataType), int(c.type));
        EXPECT_EQ(set.Columns.at(0).Size, c.size);
        for (int r = 0; r < c.values.size(); ++r) {
            const QVariant &got = set.Rows.at(r).at(0);
            EXPECT_EQ(got.typeId(), c.values.at(r).typeId()) << r;
            EXPECT_EQ(got, c.values.at(r)) << r;
        }
    }
}

// A stop of the long work (the progress window's cancel) asked while a long
// read-only statement runs ends it at its next beat with "user break", also
// inside a procedure. The stop is taken once, and a writing statement is never
// cut short (that would undo the whole open transaction).
TEST(OraSession, AStopOfTheLongWorkEndsALongReadingStatement)
{
    TestDatabase db;
    auto s = db.Open();
    const auto numbers = [](int count) {
        return QStringLiteral("WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM N WHERE X < %1) ").arg(count);
    };
    const QString longCount = numbers(3000000) + QStringLiteral("SELECT COUNT(*) FROM N");
    int beats = 0;
    int stopAt = 3;
    const TLongWorkBeat kept = SetLongWorkBeat([&] {
        if (++beats == stopAt)
            AskLongWorkStop(true);
    });
    EXPECT_TRUE(EndsWithUserBreak([&] {
        s->Select(longCount, {});
    })) << "the statement ran to its end after " << beats << " beats";
    EXPECT_EQ(beats, stopAt) << "ended at the beat that saw the stop";
    EXPECT_EQ(Count(*s, numbers(100000) + QStringLiteral("SELECT COUNT(*) FROM N")), 100000) << "taken once";

    TOraProcRegistry::Instance().Register({QStringLiteral("TEST_PACK"), QStringLiteral("LONG_COUNT"), {},
                                           [&](TOraCall &call) { call.Query(longCount); }});
    TOraCall call(*s, QStringLiteral("TEST"));
    beats = 0;
    EXPECT_THROW(s->RunProcedure(*TOraProcRegistry::Instance().Find(QStringLiteral("TEST_PACK"), QStringLiteral("LONG_COUNT")),
                                 call, QStringLiteral("Test")),
                 ETerminated);

    beats = 0;
    stopAt = 1;
    s->Execute(numbers(200000) + QStringLiteral("INSERT INTO LOG(TEXT) SELECT 'n' FROM N"), {});
    EXPECT_GT(beats, 1);
    EXPECT_EQ(Count(*s, QStringLiteral("SELECT COUNT(*) FROM LOG")), 200000);
    EXPECT_TRUE(s->InTransaction());
    s->Rollback();
    AskLongWorkStop(false);
    SetLongWorkBeat(kept);
}

// The values of a computed column are typed once the statement has run: for a
// large result that is long work after the statement's last beat, and it beats
// too. The two statements run the same steps; only the dates are converted.
TEST(OraSession, ConvertingALargeResultBeats)
{
    TestDatabase db;
    auto s = db.Open();
    constexpr int kRows = 50000;
    const auto beatsOf = [&](const QString &value) {
        int beats = 0;
        const TLongWorkBeat kept = SetLongWorkBeat([&] { ++beats; });
        const TOraRowSet rows = s->Select(QStringLiteral("WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM N "
                                                         "WHERE X < %1) SELECT '%2' AS V FROM N")
                                              .arg(kRows)
                                              .arg(value),
                                          {});
        SetLongWorkBeat(kept);
        EXPECT_EQ(rows.Rows.size(), kRows);
        return std::make_pair(beats, rows.Columns.at(0).DataType);
    };
    const auto [textBeats, textType] = beatsOf(QStringLiteral("2026-11-0x"));
    const auto [dateBeats, dateType] = beatsOf(QStringLiteral("2026-11-01 10:00:00"));
    EXPECT_EQ(textType, TOraDataType::String);
    EXPECT_EQ(dateType, TOraDataType::DateTime);
    EXPECT_GE(dateBeats - textBeats, kRows / 4096) << textBeats << " beats for the texts, " << dateBeats << " for the dates";
}

// A cancel pressed while a large result's columns are converted (after the
// statement's last beat) ends the fetch with the user break, and the session
// is as it was: a later cancelled read ends alone, and a later failing
// statement reports its own error, not a user break.
TEST(OraSession, APressWhileConvertingALargeResultEndsWithTheUserBreak)
{
    TestDatabase db;
    auto s = db.Open();
    const auto select = [&](const QString &value) {
        return s->Select(QStringLiteral("WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM N "
                                        "WHERE X < 50000) SELECT '%1' AS V FROM N")
                             .arg(value),
                         {});
    };
    int beats = 0;
    int stopAt = 0;
    const TLongWorkBeat kept = SetLongWorkBeat([&] {
        if (++beats == stopAt)
            AskLongWorkStop(true);
    });
    select(QStringLiteral("2026-11-0x"));
    // The dates' statement runs the same steps; the beats after them convert.
    stopAt = beats + 1;
    beats = 0;
    EXPECT_TRUE(EndsWithUserBreak([&] {
        select(QStringLiteral("2026-11-01 10:00:00"));
    })) << "the conversion ran to its end after " << beats << " beats";
    EXPECT_EQ(beats, stopAt);

    beats = 0;
    stopAt = 2;
    EXPECT_THROW(select(QStringLiteral("2026-11-0x")), ETerminated);
    try {
        s->Select(QStringLiteral("SELECT ABS(-9223372036854775807 - 1) AS V"), {});
        ADD_FAILURE() << "no overflow";
    } catch (const EOraError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("integer overflow"))) << e.message().toStdString();
    }
    stopAt = 0;
    EXPECT_EQ(select(QStringLiteral("2026-11-01 10:00:00")).Rows.size(), 50000);
    AskLongWorkStop(false);
    SetLongWorkBeat(kept);
}

// A statement run again keeps the columns it read the first time, until the
// schema under it changes: SQLite compiles it again, and the names, types and
// widths of the new columns are read anew.
TEST(OraSession, AKeptStatementReadsItsColumnsAgainAfterASchemaChange)
{
    TestDatabase db;
    auto s = db.Open();
    const QString select = QStringLiteral("SELECT * FROM QEL.SHAPED");
    const auto columnsOf = [&] {
        QStringList columns;
        for (const TOraColumn &c : s->Select(select, {}).Columns)
            columns << QStringLiteral("%1 %2 %3").arg(c.Name, OraDataTypeName(c.DataType)).arg(c.Size);
        return columns.join(u',').toStdString();
    };
    s->Execute("CREATE TABLE QEL.SHAPED(A VARCHAR2(10), B NUMBER)", {});
    s->Execute("INSERT INTO QEL.SHAPED VALUES ('x', 1.5)", {});
    EXPECT_EQ(columnsOf(), "A STRING 10,B FLOAT 0");
    EXPECT_EQ(columnsOf(), "A STRING 10,B FLOAT 0");
    s->Execute("ALTER TABLE QEL.SHAPED ADD COLUMN C DATE", {});
    EXPECT_EQ(columnsOf(), "A STRING 10,B FLOAT 0,C DATETIME 0");
    s->Execute("DROP TABLE QEL.SHAPED", {});
    s->Execute("CREATE TABLE QEL.SHAPED(D INTEGER, A VARCHAR2(30), B NUMBER)", {});
    s->Execute("INSERT INTO QEL.SHAPED VALUES (1, 'y', 2)", {});
    EXPECT_EQ(columnsOf(), "D INTEGER 0,A STRING 30,B FLOAT 0");
    // A column without a declared type still takes its type from each result's values.
    const QString computed = QStringLiteral("SELECT ? AS V FROM DUAL");
    EXPECT_EQ(s->Select(computed, {7}).Columns.at(0).DataType, TOraDataType::Integer);
    EXPECT_EQ(s->Select(computed, {QStringLiteral("z")}).Columns.at(0).DataType, TOraDataType::String);
    EXPECT_EQ(s->Select(computed, {2.5}).Columns.at(0).DataType, TOraDataType::Float);
}

// A session held by a static made before the default session was first set
// goes at exit after the default session's own static: it must not let go of
// its guard a second time (that freed the guard while the session still used
// it, and Qt read the freed block as a session deleted while shared).
TEST(OraSession, DefaultSessionHeldByAnEarlierStaticGoesAtExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
                if (message.contains(QLatin1String("deleted directly")))
                    std::_Exit(4);
            });
            // Made before the session, gone right after it: the run ends there.
            struct TEnd {
                ~TEnd() { std::_Exit(0); }
            };
            static TEnd end;
            static std::unique_ptr<TOraSession> session;
            session = std::make_unique<TOraSession>();
            TOraSession::SetDefaultSession(session.get());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
