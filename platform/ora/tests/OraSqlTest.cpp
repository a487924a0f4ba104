/*
 * Tests the text helpers for Oracle-style SQL: scanning for parameters and macros, translating
 * statements for the local engine, checking identifiers, macro values and conditions, editing the
 * top-level ORDER BY and WHERE, parsing anonymous blocks into calls, and reading date texts. Each
 * test feeds fixed strings to one group of helpers and compares the exact results, so these texts
 * fix the output down to spaces and letter case. Translation reads the process-wide procedure
 * registry, and one test writes to it before translating.
 */
#include "ora/OraSql.h"
#include "ora/OraTypes.h"
#include "ora/OraValues.h"
#include "ora/ProcRegistry.h"

#include <gtest/gtest.h>

TEST(OraSql, ParametersIncludingTheSpacedFormInOrderOfFirstUse)
{
    // The statement holds an upper-case name, the spaced ": pWHO" form, a lower-case repeat of P1,
    // a quoted literal, a line comment and a double-quoted text. Only the first two count as
    // parameters, both are upper-cased, and :p1 folds into P1.
    const QString sql = "select * from t where a = :P1 and b=: pWHO and c = :p1 and d = ':NOT_A_PARAM' -- :NOR_THIS\n"
                        "and e = \"X:Y\"";
    EXPECT_EQ(OraParamNames(sql), QStringList({"P1", "PWHO"}));
    // The second argument is the session schema the translation works against.
    const TOraTranslatedSql t = TranslateOraSql(sql, "QEL");
    EXPECT_EQ(t.ParamNames, QStringList({"P1", "PWHO"}));
    // Positional markers are numbered by first use, so the third reference, :p1, reuses ?1 and
    // does not become ?3.
    EXPECT_TRUE(t.Sql.contains("a = ?1 and b=?2 and c = ?1"));
    EXPECT_TRUE(t.Sql.contains("':NOT_A_PARAM'"));
}

TEST(OraSql, MacrosAreReplacedOutsideLiteralsAndInactiveOnesVanish)
{
    // Macro names keep the case of their first appearance, and the '&shema' inside quotes is not
    // counted.
    const QString sql = "SELECT '&shema' AS T FROM &shema.x$array T &ORDER &FIELD";
    EXPECT_EQ(OraMacroNames(sql), QStringList({"shema", "ORDER", "FIELD"}));
    // Each entry is a name, a replacement text and an active flag; names match regardless of case,
    // and Field is inactive.
    const QList<TOraMacroValue> macros = {{"SHEMA", "QEL", true}, {"order", "ORDER BY", true}, {"Field", "ID", false}};
    // The inactive FIELD macro is replaced by nothing, which leaves the space after ORDER BY. The
    // quoted '&shema' is untouched, and the dot after &shema stays after its value.
    EXPECT_EQ(ApplyOraMacros(sql, macros), QString("SELECT '&shema' AS T FROM QEL.x$array T ORDER BY "));
}

TEST(OraSql, TranslationMapsTemporaryObjectsDualSysdateAndDollarNames)
{
    // The registry is a process-wide singleton, so this name stays registered as temporary for the
    // rest of the run.
    TOraProcRegistry::Instance().RegisterTempObject("X$SQL_TEST");
    const TOraTranslatedSql t = TranslateOraSql(
        "select qel.x$sql_test.id, sysdate, QEL.V_POS.NAME from QEL.X$SQL_TEST, qel.v_pos, sys.dual, Other.X$SQL_TEST",
        "qel");
    // Names with a dollar sign are double-quoted with their case kept. A registered temporary
    // object under the session schema (qel or QEL alike) moves to temp, while under Other only the
    // quoting applies. sys.dual loses its prefix and sysdate becomes a call.
    EXPECT_EQ(t.Sql, QString("select temp.\"x$sql_test\".id, SYSDATE(), QEL.V_POS.NAME from temp.\"X$SQL_TEST\", "
                             "qel.v_pos, dual, Other.\"X$SQL_TEST\""));
    EXPECT_FALSE(t.IsBlock);
    // Leading spaces before begin still mark the text as a block.
    EXPECT_TRUE(TranslateOraSql("  begin null; end;", "QEL").IsBlock);
}

TEST(OraSql, IdentifierAndMacroValueChecks)
{
    EXPECT_TRUE(IsOraIdentifier("QEL_SCHEMA$1"));
    // The rejected names are: empty, a leading digit, a semicolon, a dot, a space, quotes and
    // comment dashes.
    for (const char *bad : {"", "1ABC", "QEL;DROP", "QEL.X", "a b", "\"QEL\"", "qel--"})
        EXPECT_FALSE(IsOraIdentifier(bad)) << bad;
    // The check form throws EOraError for a bad name instead of returning false.
    EXPECT_THROW(CheckOraIdentifier("x; drop table t", "schema", "Test"), EOraError);

    // Accepted values include empty text, bare keywords, column lists with ASC or DESC, qualified
    // and quoted names, single string literals and numbers.
    for (const char *ok : {"", "ORDER BY", "order  by", "ID", "EMITENT_ID, FILIAL_ID, ID", "NAME DESC, ID ASC",
                           "T.ID", "\"Name\"", "'{6F9619FF-8B86-D011-B42D-00CF4FC964FF}'", "'OraQuery1'", "42", "WHERE"})
        EXPECT_TRUE(IsSafeMacroValue(ok)) << ok;
    // Rejected values include a statement separator, a comment, a comparison, a subquery,
    // concatenation, a literal whose doubled quotes break out, and UNION.
    for (const char *bad : {"ID; DROP TABLE CLIENT", "ID -- x", "1=1 OR 1=1", "(SELECT 1)", "'a' || 'b'",
                            "ID, (SELECT NAME FROM USERS)", "'x'' OR ''1''=''1'", "ID UNION SELECT 1"})
        EXPECT_FALSE(IsSafeMacroValue(bad)) << bad;
}

TEST(OraSql, ConditionChecks)
{
    // A condition may use binds, function calls, IN lists of constants, doubled quotes inside
    // literals and balanced parentheses, with keywords in any case.
    for (const char *ok : {"NAME LIKE :P_NAME", "((1=1)aNd(1=1))", "UPPER(NAME) = 'A''B' AND ID IN (1, 2)",
                           "DATEOF >= :D1 AND NVL(BONUS, 0) > 0"})
        EXPECT_TRUE(IsSafeCondition(ok)) << ok;
    // Rejected conditions include separators, comments, subqueries, unbalanced quotes or
    // parentheses, UNION and macros.
    for (const char *bad : {"1=1; DROP TABLE CLIENT", "ID = 1 --", "ID IN (SELECT ID FROM CLIENT)", "NAME = 'x",
                            "ID = 1) OR (1=1", "ID = 1 UNION SELECT 1", "ID = &X", "/* */ 1=1",
                            // An unterminated literal would swallow the rest of the statement.
                            "NAME = 'x''", "NAME = 'x'' AND ID = 1", "\"NAME = 1"})
        EXPECT_FALSE(IsSafeCondition(bad)) << bad;
}

TEST(OraSql, OrderByAndWhereEditingWorkAtTheTopLevel)
{
    // The inner ORDER BY sits inside parentheses, so only the outer one is top-level and is the
    // only one changed.
    const QString sql = "SELECT A FROM T WHERE B IN (SELECT B FROM U ORDER BY B) ORDER BY A, C";
    EXPECT_EQ(DeleteOraOrderBy(sql), QString("SELECT A FROM T WHERE B IN (SELECT B FROM U ORDER BY B)"));
    EXPECT_EQ(SetOraOrderBy(sql, "C DESC"), QString("SELECT A FROM T WHERE B IN (SELECT B FROM U ORDER BY B) ORDER BY C DESC"));
    // The old WHERE body and the new condition are each parenthesized and joined with AND, ahead
    // of the top-level ORDER BY.
    EXPECT_EQ(AddOraWhereCondition(sql, "A = :X"),
              QString("SELECT A FROM T WHERE (B IN (SELECT B FROM U ORDER BY B)) AND (A = :X) ORDER BY A, C"));
    // Without a WHERE clause, the new one goes before GROUP BY.
    EXPECT_EQ(AddOraWhereCondition("SELECT A, COUNT(*) FROM T GROUP BY A", "A > 1"),
              QString("SELECT A, COUNT(*) FROM T WHERE (A > 1) GROUP BY A"));
    // With no clause after FROM, the condition is appended with a trailing space.
    EXPECT_EQ(AddOraWhereCondition("SELECT A FROM T", "A > 1"), QString("SELECT A FROM T WHERE (A > 1) "));
}

TEST(OraSql, BlocksParseIntoCalls)
{
    // The block holds a positional bind, a literal with a doubled quote, a negative number, NULL,
    // a named argument in the spaced bind form, a null statement and a function assignment.
    const auto calls = ParseOraBlock("begin\n  QEL.PACK.PROC(:A, 'x''y', -2, NULL, P => : B);\n null;\n"
                                     " :RESULT := QEL.PACK.F(:C);\nend;",
                                     "Test");
    // The null statement yields no call, so the block gives two calls.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].ProcName, QString("QEL.PACK.PROC"));
    ASSERT_EQ(calls[0].Args.size(), 5);
    EXPECT_EQ(calls[0].Args[0].Bind, QString("A"));
    // The doubled quote comes back as a single one.
    EXPECT_EQ(calls[0].Args[1].Literal, QVariant(QString("x'y")));
    // A negative number is read as a qlonglong literal.
    EXPECT_EQ(calls[0].Args[2].Literal, QVariant(qlonglong(-2)));
    EXPECT_TRUE(calls[0].Args[3].Literal.isNull());
    EXPECT_EQ(calls[0].Args[4].Name, QString("P"));
    EXPECT_EQ(calls[0].Args[4].Bind, QString("B"));
    EXPECT_EQ(calls[1].Target, QString("RESULT"));
    // Only calls and assignments are taken: a DML statement, or text after end;, raises EOraError.
    EXPECT_THROW(ParseOraBlock("begin delete from t; end;", "Test"), EOraError);
    EXPECT_THROW(ParseOraBlock("begin QEL.P(:A); end; drop table t", "Test"), EOraError);
}

TEST(OraSql, ABlockCutOffInsideItsArgumentsIsAnError)
{
    // Each text stops inside an argument list or an assignment.
    for (const char *text : {"BEGIN P(1,", "BEGIN P(", "BEGIN P(A =>", "BEGIN :R :=", "BEGIN P(1, -"}) {
        try {
            ParseOraBlock(text, "Test");
            ADD_FAILURE() << text;
        } catch (const EOraError &e) {
            // The message starts with the context name passed in, followed by the PLS-00103 code.
            EXPECT_TRUE(e.message().startsWith("Test: PLS-00103")) << e.message().toStdString();
        }
    }
}

// Date texts of the common shapes and the rest read alike: a valid moment, or
// null for a text that is no date or no existing day or time.
TEST(OraSql, DateTextsOfEveryShape)
{
    // Pairs each text with its expected moment; an invalid QDateTime means the result must be
    // null.
    const struct {
        const char *text;
        QDateTime expected;
    } cases[] = {
        {"2026-11-05", QDateTime(QDate(2026, 11, 5), QTime(0, 0))},
        {"2026-11-05 07:08", QDateTime(QDate(2026, 11, 5), QTime(7, 8))},
        {"2026-11-05T07:08:09", QDateTime(QDate(2026, 11, 5), QTime(7, 8, 9))},
        {"2026-11-05 07:08:09.123", QDateTime(QDate(2026, 11, 5), QTime(7, 8, 9, 123))},
        {"2026-02-30 07:08:09", QDateTime()},
        {"2026-11-05 24:00:00", QDateTime()},
        {"2026-11-05 07:60", QDateTime()},
        {"2026-1x-05", QDateTime()},
        {"2026/11/05", QDateTime()},
        {"2026-11-05 07:08:09.1234", QDateTime()},
        {"", QDateTime()},
    };
    // Each case is checked twice: the moment itself, and that the variant is null exactly when no
    // moment is expected.
    for (const auto &c : cases) {
        const QVariant value = OraTextToDateTime(QString::fromLatin1(c.text));
        EXPECT_EQ(value.toDateTime(), c.expected) << c.text;
        EXPECT_EQ(value.isNull(), !c.expected.isValid()) << c.text;
    }
}

// The shapes of date texts: the four of the cursors and the fractions of one
// to three digits, nothing longer or shorter; a final line break is taken too.
TEST(OraSql, DateShapes)
{
    // IsOraDateText checks only the shape, so "2026-02-30 99:99" passes here even though
    // OraTextToDateTime above returns null for such texts.
    const struct {
        const char *text;
        bool date;
    } cases[] = {
        {"2026-11-05", true},          {"2026-11-05 07:08", true},     {"2026-11-05T07:08:09", true},
        {"2026-11-05 07:08:09.1", true}, {"2026-11-05 07:08:09.123", true}, {"2026-02-30 99:99", true},
        {"2026-11-05\n", true},        {"2026-11-05 07:08:09.1234", false}, {"2026-11-05 07:08:09.", false},
        {"2026-11-05 07", false},      {"2026-11-05 07:08:0", false},  {"2026-11-05x07:08", false},
        {"2026-11-5", false},          {"20261-1-05", false},          {" 2026-11-05", false},
        {"2026-11-05 ", false},        {"2026-11-05\n\n", false},      {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsOraDateText(QString::fromLatin1(c.text)), c.date) << c.text;
    // Digits of other scripts are no digits here.
    EXPECT_FALSE(IsOraDateText(QStringLiteral("２０２６-11-05")));
}
