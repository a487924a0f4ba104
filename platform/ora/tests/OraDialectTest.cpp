// The Oracle dialect on the test server: outer joins, ROWNUM, date arithmetic,
// format models, ADD_MONTHS, double-quoted names and server functions in SQL.

#include "OraTestSchema.h"
#include "ora/OraDataSet.h"
#include "ora/OraSql.h"
#include "ora/OraSqlRewrite.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {

class OraDialectTest : public ::testing::Test {
protected:
    // Runs before each test, so every test starts on a fresh database and a fresh session and no
    // test sees rows left by another.
    void SetUp() override { session = db.Open(); }

    // The first column of the first row of an Oracle-dialect text.
    QVariant Value(const QString &sql, const QVariantList &binds = {})
    {
        // Every helper passes the same third argument, "Test", so the helpers differ only in what
        // they read from the result.
        const TOraRowSet rows = session->Select(sql, binds, QStringLiteral("Test"));
        // An empty result and a row whose first value is null both come back as a null QVariant,
        // so a test expecting QVariant() cannot tell the two apart.
        if (rows.Rows.isEmpty()) return {};
        // Only the first column of the first row is read; any further rows or columns are ignored.
        const QVariant v = rows.Rows[0][0];
        // Dates as the server keeps them.
        return v.typeId() == QMetaType::QDateTime ? QVariant(v.toDateTime().toString("yyyy-MM-dd HH:mm:ss")) : v;
    }
    // Counts rows rather than reading a value, which is what the ROWNUM and date-bound tests
    // check.
    int Count(const QString &sql, const QVariantList &binds = {})
    {
        return int(session->Select(sql, binds, QStringLiteral("Test")).Rows.size());
    }
    // The error text of a statement that must fail.
    QString Error(const QString &sql, const QVariantList &binds = {})
    {
        // A statement that unexpectedly succeeds returns "(no error)" instead of throwing, so the
        // caller's contains() check fails and prints the SQL with that text.
        try {
            session->Select(sql, binds, QStringLiteral("Test"));
        } catch (const EOraError &e) {
            return e.message();
        }
        return QStringLiteral("(no error)");
    }

    // Declared before session, so it is constructed first and destroyed after the session that was
    // opened on it.
    TestDatabase db;
    std::unique_ptr<TOraSession> session;
};

// Translates the text with schema "QEL" without touching any database, returning the refusal
// message or "(translated)" so a missing refusal shows up in the failure output.
QString RefusalOf(const QString &sql)
{
    try {
        TranslateOraSql(sql, QStringLiteral("QEL"));
    } catch (const EOraError &e) {
        return e.message();
    }
    return QStringLiteral("(translated)");
}

// Midnight of today plus the offset, in the same text form Value gives dates; for example Day(-1)
// run on 2024-03-01 gives "2024-02-29 00:00:00".
QString Day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

} // namespace

// --- outer joins ---

TEST(OraOuterJoin, CommaItemsBecomeLeftJoinsWithTheirConditions)
{
    // Expected texts are compared character for character, so the exact spacing matters, such as
    // the space left before ")" in the sub-select case and the lowercase "select" kept from the
    // input.
    const struct {
        const char *oracle;
        const char *ansi;
    } cases[] = {
        {"SELECT A.X FROM T A, U B WHERE A.ID = B.ID(+) AND B.K(+) = :P AND A.Z BETWEEN 1 AND 2 ORDER BY 1",
         "SELECT A.X FROM T A LEFT JOIN U B ON A.ID = B.ID AND B.K = :P WHERE A.Z BETWEEN 1 AND 2 ORDER BY 1"},
        // The outer item goes after every inner item; the WHERE goes when it is left empty.
        {"select * from U B, T A, V C where A.ID = B.ID (+) and 'g' = B.G(+) and C.ID = A.C",
         "select * FROM T A, V C LEFT JOIN U B ON A.ID = B.ID AND 'g' = B.G WHERE C.ID = A.C"},
        {"SELECT * FROM T A, QEL.U WHERE A.ID = U.ID(+)", "SELECT * FROM T A LEFT JOIN QEL.U ON A.ID = U.ID"},
        // Each SELECT level on its own.
        {"SELECT (SELECT COUNT(*) FROM T A, U B WHERE A.ID = B.ID(+)) N FROM DUAL",
         "SELECT (SELECT COUNT(*) FROM T A LEFT JOIN U B ON A.ID = B.ID ) N FROM DUAL"},
        {"SELECT * FROM T A, U B WHERE A.ID = B.ID(+) UNION SELECT * FROM T A, U B WHERE A.ID(+) = B.ID",
         "SELECT * FROM T A LEFT JOIN U B ON A.ID = B.ID UNION SELECT * FROM U B LEFT JOIN T A ON A.ID = B.ID"},
    };
    // Pure text rewriting, with no database, so these cases check only the shape of the output.
    for (const auto &c : cases) EXPECT_EQ(RewriteOraOuterJoins(c.oracle).toStdString(), c.ansi);
}

TEST(OraOuterJoin, OtherShapesAreRefusedWithTheAnsiAdvice)
{
    // Each refusal must name "(+)", the specific reason in why, and "ANSI", so a refusal for the
    // wrong reason still fails.
    const struct {
        const char *sql;
        const char *why;
    } cases[] = {
        {"SELECT * FROM T A, U B WHERE A.ID = B.ID(+) OR A.X = 1", "under OR"},
        {"SELECT * FROM T A, U B WHERE (A.ID = B.ID(+))", "inside parentheses"},
        {"SELECT * FROM T A, U B WHERE NVL(B.ID(+), 0) = A.ID", "inside parentheses"},
        {"SELECT * FROM T A, U B, V C WHERE A.ID = B.ID(+) + C.ID(+)", "two outer aliases"},
        {"SELECT * FROM T A, U B WHERE A.ID = B.ID(+) AND B.ID(+) = B.K(+)", "both sides"},
        {"SELECT * FROM T A, U B WHERE A.ID = X.ID(+)", "not an alias of the FROM list"},
        {"SELECT * FROM T A WHERE A.ID(+) = 1", "every item"},
        {"SELECT * FROM T A JOIN W ON W.ID = A.ID, U B WHERE A.ID = B.ID(+)", "JOIN"},
        {"SELECT B.ID(+) FROM T A, U B", "outside the WHERE"},
        {"SELECT * FROM T A, U B WHERE A.ID = ID(+)", "alias.column"},
    };
    for (const auto &c : cases) {
        const QString error = RefusalOf(c.sql);
        // All three parts are required together; the SQL and the full message are printed when any
        // one of them is missing.
        EXPECT_TRUE(error.contains(QLatin1String("(+)")) && error.contains(QLatin1String(c.why))
                    && error.contains(QLatin1String("ANSI")))
            << c.sql << " -> " << error.toStdString();
    }
}

TEST_F(OraDialectTest, AnOuterJoinKeepsTheRowsWithoutAPartner)
{
    // The :S = 'OK' condition carries (+), so it moves into the ON clause; a client with no OK
    // card keeps its row with a null card name instead of being filtered out.
    const TOraRowSet rows = session->Select(
        "SELECT C.ID, K.NAME FROM QEL.CLIENT C, QEL.CARD K WHERE C.ID = K.CLIENT_ID(+) AND K.STATE(+) = :S "
        "ORDER BY C.ID",
        {QStringLiteral("OK")});
    // One row per client: three clients, whether or not each has a partner.
    ASSERT_EQ(rows.Rows.size(), 3);
    EXPECT_EQ(rows.Rows[0][1].toLongLong(), 7000000000001LL);
    // The second client has no card in state OK, so its NAME is null.
    EXPECT_TRUE(rows.Rows[1][1].isNull());
    EXPECT_EQ(rows.Rows[2][1].toLongLong(), 7000000000003LL);
}

// --- ROWNUM ---

TEST_F(OraDialectTest, RownumLimitsItsOwnSelect)
{
    // Each case pairs a text with the number of rows it must return.
    const struct {
        const char *sql;
        int rows;
    } cases[] = {
        {"SELECT NAME FROM QEL.CARD WHERE ROWNUM <= 2", 2},
        {"SELECT NAME FROM QEL.CARD WHERE STATE = 'OK' AND ROWNUM < 2;", 1},
        {"SELECT NAME FROM QEL.CARD WHERE ROWNUM <= 0", 0},
        // The limit of a sub-select stays on it: every client keeps its row.
        {"SELECT C.ID, (SELECT K.NAME FROM QEL.CARD K WHERE K.CLIENT_ID = C.ID AND ROWNUM = 1) AS K "
         "FROM QEL.CLIENT C ORDER BY C.ID",
         3},
        {"SELECT * FROM (SELECT NAME FROM QEL.CARD ORDER BY NAME DESC) WHERE ROWNUM <= 1", 1},
    };
    for (const auto &c : cases) EXPECT_EQ(Count(c.sql), c.rows) << c.sql;
    // The outer ROWNUM applies to the ordered sub-select, so the single row kept is the largest
    // NAME, 7000000000003.
    EXPECT_EQ(Value("SELECT * FROM (SELECT NAME FROM QEL.CARD ORDER BY NAME DESC) WHERE ROWNUM <= 1").toLongLong(),
              7000000000003LL);
    // The ROWNUM term becomes 1=1, so the surrounding AND stays valid, and LIMIT 5 is placed at
    // the end of its own sub-select, before its closing parenthesis; the trailing comment is kept.
    EXPECT_EQ(RewriteOraRownum("SELECT X FROM (SELECT Y FROM T WHERE ROWNUM <= 5 AND Z = 1) Q -- note").toStdString(),
              "SELECT X FROM (SELECT Y FROM T WHERE 1=1 AND Z = 1 LIMIT 5) Q -- note");
}

TEST(OraRownum, FormsThatWouldLimitAnotherSelectAreRefused)
{
    // Every form here would limit something other than the plain rows of its own SELECT, so each
    // must be refused.
    for (const char *sql : {"SELECT NAME FROM CARD WHERE ROWNUM <= 2 ORDER BY NAME",
                            "SELECT NAME FROM CARD WHERE ROWNUM <= 2 OR STATE = 'OK'",
                            "SELECT ROWNUM, NAME FROM CARD", "SELECT NAME FROM CARD WHERE ROWNUM > 1",
                            "SELECT NAME FROM CARD WHERE ROWNUM = 2", "SELECT COUNT(*) FROM CARD WHERE ROWNUM <= 2",
                            "SELECT DISTINCT STATE FROM CARD WHERE ROWNUM <= 2",
                            "SELECT NAME FROM CARD WHERE ROWNUM <= 2 UNION SELECT NAME FROM CARD",
                            "SELECT NAME FROM CARD WHERE (ROWNUM <= 2)",
                            "SELECT NAME FROM CARD WHERE STATE IN (SELECT STATE FROM CARD) AND ROWNUM <= :N"}) {
        const QString error = RefusalOf(sql);
        // Only the message prefix is checked, not the reason that follows it.
        EXPECT_TRUE(error.startsWith(QLatin1String("TranslateOraSql: ROWNUM"))) << sql << " -> " << error.toStdString();
    }
}

// --- date arithmetic ---

TEST_F(OraDialectTest, DateArithmeticCountsInDays)
{
    // 2024 is a leap year, so :D + 1 lands on 2024-02-29 and 1 + :D + 1 on 2024-03-01.
    const QDateTime d(QDate(2024, 2, 28), QTime(0, 0));
    // Fractions count as parts of a day: :D - 1/24 is one hour earlier, 2024-02-27 23:00:00, and
    // :D - -0.5 adds half a day. Date minus date gives days, so 2024-03-02 18:00 minus 2024-02-28
    // is 3.75.
    const struct {
        const char *sql;
        QVariantList binds;
        QVariant expected;
    } cases[] = {
        {"SELECT TRUNC(SYSDATE - 1) FROM DUAL", {}, Day(-1)},
        {"SELECT TRUNC(SYSDATE) - 7 FROM DUAL", {}, Day(-7)},
        {"SELECT :D + 1 FROM DUAL", {d}, QStringLiteral("2024-02-29 00:00:00")},
        {"SELECT 1 + :D + 1 FROM DUAL", {d}, QStringLiteral("2024-03-01 00:00:00")},
        {"SELECT :D - 1/24 FROM DUAL", {d}, QStringLiteral("2024-02-27 23:00:00")},
        {"SELECT :D - -0.5 FROM DUAL", {d}, QStringLiteral("2024-02-28 12:00:00")},
        {"SELECT TO_DATE('02.03.2024', 'DD.MM.YYYY') - TO_DATE('28.02.2024', 'DD.MM.YYYY') FROM DUAL", {}, 3},
        {"SELECT TO_DATE('2024-03-02 18:00', 'YYYY-MM-DD HH24:MI') - TRUNC(:D) FROM DUAL", {d}, 3.75},
        {"SELECT DATEOF + 1 FROM QEL.CLIENT WHERE ID = 1", {}, QStringLiteral("2024-03-02 10:20:30")},
        {"SELECT DATEOF - :D FROM QEL.CLIENT WHERE ID = 2", {d}, 3},
        // Numbers as before.
        {"SELECT 7 - 2 FROM DUAL", {}, 5},
        {"SELECT BONUS - 1 + 0.25 FROM QEL.CLIENT WHERE ID = 1", {}, 0.75},
        {"SELECT ID - -1 - 2 FROM QEL.CLIENT WHERE ID = 3", {}, 2},
        {"SELECT :N * 2 - 1 FROM DUAL", {5}, 9},
        {"SELECT 3 + 7 / 2 FROM DUAL", {}, 6.5},
        {"SELECT NULL + 1 FROM DUAL", {}, QVariant()},
    };
    for (const auto &c : cases) {
        const QVariant v = Value(c.sql, c.binds);
        // Double expectations are compared numerically; all others, including whole-number results
        // such as 3, are compared as text.
        if (c.expected.typeId() == QMetaType::Double) EXPECT_DOUBLE_EQ(v.toDouble(), c.expected.toDouble()) << c.sql;
        else EXPECT_EQ(v.toString().toStdString(), c.expected.toString().toStdString()) << c.sql;
    }
}

TEST_F(OraDialectTest, SysdateMinusOneIsYesterday)
{
    // Only the date part is checked, because the time of SYSDATE moves while the test runs.
    const QString yesterday = Value("SELECT SYSDATE - 1 FROM DUAL").toString();
    EXPECT_TRUE(yesterday.startsWith(QDate::currentDate().addDays(-1).toString("yyyy-MM-dd"))) << yesterday.toStdString();
    // The two SYSDATE calls are expected to give the same moment, so the difference is exactly one
    // day.
    EXPECT_EQ(Value("SELECT SYSDATE - (SYSDATE - 1) FROM DUAL").toInt(), 1);
}

TEST_F(OraDialectTest, ADateBoundPlusOneKeepsOnlyTheDaysBeforeIt)
{
    // From the cases above, client 1's DATEOF is 2024-03-01 10:20:30 and client 2's is 2024-03-02
    // 00:00:00. The bound 2024-03-01 + 1 is 2024-03-02 00:00, so only client 1 is strictly below
    // it.
    EXPECT_EQ(Count("SELECT ID FROM QEL.CLIENT WHERE DATEOF < :D2 + 1", {QDate(2024, 3, 1)}), 1);
    // The bounds become 2024-02-29 and 2024-03-02; BETWEEN is inclusive, so client 2, exactly at
    // the upper bound, is counted with client 1.
    EXPECT_EQ(Count("SELECT ID FROM QEL.CLIENT WHERE DATEOF BETWEEN :D1 - 1 AND :D2 + 1",
                    {QDate(2024, 3, 1), QDate(2024, 3, 1)}),
              2);
}

TEST_F(OraDialectTest, DateArithmeticThatCannotBeReadIsRefused)
{
    for (const char *sql : {"SELECT SYSDATE - INTERVAL '1' DAY FROM DUAL", "SELECT 'on ' || SYSDATE - 1 FROM DUAL",
                            "SELECT CASE WHEN 1 = 1 THEN 2 END + :D FROM DUAL"}) {
        // The date is bound to every case, even where the text has no :D, and each message must
        // mention date arithmetic.
        const QString error = Error(sql, {QDate(2024, 1, 1)});
        EXPECT_TRUE(error.contains(QLatin1String("date arithmetic"))) << sql << " -> " << error.toStdString();
    }
    // Two dates added together and a number minus a date each have their own message.
    EXPECT_TRUE(Error("SELECT :D + :D FROM DUAL", {QDate(2024, 1, 1), QDate(2024, 1, 1)}).contains("date + date"));
    EXPECT_TRUE(Error("SELECT 1 - SYSDATE FROM DUAL").contains("minus a date"));
}

// --- TO_CHAR, TO_DATE, ADD_MONTHS ---

TEST_F(OraDialectTest, ToCharReadsItsFormatByElements)
{
    // 2024-11-05 is a Tuesday, which the DY and dy cases read as ВТ and вт.
    const QString d = QStringLiteral("'2024-11-05 14:07:09'"); // a Tuesday
    // MONTH pads the name with spaces, as in "НОЯБРЬ   ", while FM drops that padding. A number
    // too wide for its format, such as 12345 with "999", comes back as a row of #.
    const struct {
        QString value;
        const char *format;
        const char *expected;
    } cases[] = {
        {d, "DD.MM.YYYY HH24:MI:SS", "05.11.2024 14:07:09"},
        {d, "DD MONTH YYYY", "05 НОЯБРЬ   2024"},
        {d, "FMDD Month YYYY", "5 Ноябрь 2024"},
        {d, "DD-MON-YY", "05-НОЯ-24"},
        {d, "dy, dd mon", "вт, 05 ноя"},
        {d, "DY HH:MI", "ВТ 02:07"},
        {d, "\"год\" YYYY\", день\" DD", "год 2024, день 05"},
        {"'2024-09-30'", "Month", "Сентябрь"},
        {"1234.5", "999,990.00", "   1,234.50"},
        {"1234.5", "FM999,990.09", "1,234.5"},
        {"-0.5", "FM990.99", "-0.5"},
        {"0.5", "9.99", "  .50"},
        {"7", "000", " 007"},
        {"-1234567", "9,999,999", "-1,234,567"},
        {"12", "9,999", "    12"},
        {"12345", "999", "####"},
        {"2.345", "FM0.00", "2.35"},
    };
    for (const auto &c : cases) {
        // The value goes in unquoted because each case already carries its own quotes or is a bare
        // number; the format is quoted here.
        const QString sql = QStringLiteral("SELECT TO_CHAR(%1, '%2') FROM DUAL").arg(c.value, QString(c.format));
        EXPECT_EQ(Value(sql).toString().toStdString(), c.expected) << sql.toStdString();
    }
}

TEST_F(OraDialectTest, ToDateReadsRussianMonthNames)
{
    const struct {
        const char *text;
        const char *format;
        const char *expected;
    } cases[] = {
        {"05 НОЯБРЯ 2024", "DD MONTH YYYY", "2024-11-05 00:00:00"},
        {"5 ноябрь 2024", "DD Month YYYY", "2024-11-05 00:00:00"},
        {"5-ноя-24", "DD-MON-YY", "2024-11-05 00:00:00"},
        {"31.12.2024 23:59", "DD.MM.YYYY HH24:MI", "2024-12-31 23:59:00"},
        {"2026-01-31 13:45:10", "YYYY-MM-DD HH24:MI:SS", "2026-01-31 13:45:10"},
        {"07:30 пт 05/01/2024", "HH:MI DY DD/MM/YYYY", "2024-01-05 07:30:00"},
    };
    for (const auto &c : cases) {
        // The text is read as UTF-8 so the Cyrillic month and day names reach the SQL intact.
        const QString sql = QStringLiteral("SELECT TO_DATE('%1', '%2') FROM DUAL").arg(QString::fromUtf8(c.text), QString(c.format));
        EXPECT_EQ(Value(sql).toString().toStdString(), c.expected) << sql.toStdString();
    }
}

TEST_F(OraDialectTest, UnsupportedFormatElementsAreNamed)
{
    const struct {
        const char *sql;
        // named is the quoted element or phrase the message must contain, so an unsupported
        // element is reported by its own name.
        const char *named;
    } cases[] = {
        {"SELECT TO_CHAR(SYSDATE, 'Q') FROM DUAL", "\"Q\""},
        {"SELECT TO_CHAR(SYSDATE, 'DDD') FROM DUAL", "\"DDD\""},
        {"SELECT TO_CHAR(SYSDATE, 'YYYY-WW') FROM DUAL", "\"WW\""},
        {"SELECT TO_CHAR(1.5, 'L99.9') FROM DUAL", "\"L\""},
        {"SELECT TO_CHAR(1.5, '99D9') FROM DUAL", "\"D\""},
        {"SELECT TO_DATE('2024', 'YYYY J') FROM DUAL", "\"J\""},
        {"SELECT TO_DATE('2024-13-01', 'YYYY-MM-DD') FROM DUAL", "not a valid date"},
        {"SELECT TO_DATE('2024-01-01x', 'YYYY-MM-DD') FROM DUAL", "left over"},
        {"SELECT TO_CHAR('abc', '999') FROM DUAL", "invalid number"},
    };
    for (const auto &c : cases) {
        const QString error = Error(c.sql);
        EXPECT_TRUE(error.contains(QLatin1String(c.named))) << c.sql << " -> " << error.toStdString();
    }
}

TEST_F(OraDialectTest, AddMonthsKeepsTheLastDayOfTheMonth)
{
    // The date comes in as text, and ADD_MONTHS always returns a full date and time.
    const struct {
        const char *from;
        int months;
        const char *expected;
    } cases[] = {
        {"2026-02-28", 1, "2026-03-31 00:00:00"}, {"2026-01-31", 1, "2026-02-28 00:00:00"},
        {"2024-01-31", 1, "2024-02-29 00:00:00"}, {"2024-02-29", 12, "2025-02-28 00:00:00"},
        {"2026-04-30 08:15:00", 1, "2026-05-31 08:15:00"}, {"2026-03-31", -1, "2026-02-28 00:00:00"},
        {"2026-03-15", -1, "2026-02-15 00:00:00"}, {"2026-01-30", 1, "2026-02-28 00:00:00"},
    };
    for (const auto &c : cases) {
        const QString sql = QStringLiteral("SELECT ADD_MONTHS('%1', %2) FROM DUAL").arg(QString(c.from)).arg(c.months);
        EXPECT_EQ(Value(sql).toString().toStdString(), c.expected) << sql.toStdString();
    }
}

// --- names and server functions ---

TEST_F(OraDialectTest, ADoubleQuotedNameIsNeverAString)
{
    // The quoted NAME is read as the column, so only the one client named Alpha matches.
    EXPECT_EQ(Count("SELECT ID FROM QEL.CLIENT WHERE \"NAME\" = 'Alpha'"), 1);
    // A quoted name with no such column fails instead of turning into the string 'NAMEE', which
    // would make the condition always true.
    EXPECT_TRUE(Error("SELECT ID FROM QEL.CLIENT WHERE \"NAMEE\" = 'NAMEE'").contains("no such column: NAMEE"));
    // Server procedure bodies run on the same connection: the same rule holds there.
    EXPECT_THROW(session->Execute("INSERT INTO LOG(TEXT) VALUES (\"text\")", {}, "Test"), EOraError);
}

TEST_F(OraDialectTest, OnlyPureServerFunctionsAreCalledFromSqlText)
{
    // The function-local static registers the function only once per process, however many times
    // this test runs.
    static const bool registered = [] {
        // The function's body writes to LOG, which makes it a function that changes data.
        TOraProcRegistry::Instance().Register(TProcDecl::Function(
            "TEST_PACK", "NEXT_LOG_ID", TOraDataType::Float, {}, [](TOraCall &c) {
                c.Exec("INSERT INTO LOG(TEXT) VALUES ('called')");
                c.SetResult(c.Scalar("SELECT MAX(ID) FROM LOG"));
            }));
        return true;
    }();
    ASSERT_TRUE(registered);

    TOraQuery query;
    query.SetSession(session.get());
    query.SetSQL({"SELECT ID FROM QEL.CLIENT"});
    // The filter calls the data-changing function, so Open must throw.
    query.SetFilterSQL("ID = QEL.TEST_PACK.NEXT_LOG_ID()");
    try {
        query.Open();
        ADD_FAILURE() << "a function that changes data ran in a filter";
    } catch (const EOraError &e) {
        EXPECT_TRUE(e.message().contains("TEST_PACK.NEXT_LOG_ID")) << e.message().toStdString();
    }
    // LOG is still empty, which shows the function's body never ran, not even once before the
    // refusal.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM QEL.LOG").toInt(), 0);
    // Plain SQL text is refused the same way as a filter, and the message names the function.
    EXPECT_TRUE(Error("SELECT TEST_PACK.NEXT_LOG_ID() FROM DUAL").contains("TEST_PACK.NEXT_LOG_ID"));

    // A pure one is called as before.
    query.SetFilterSQL("ID = QEL.TEST_PACK.ADD(1, 1)");
    query.Open();
    // The filter using QEL.TEST_PACK.ADD(1, 1) is expected to keep exactly one client.
    EXPECT_EQ(query.RecordCount(), 1);
}
