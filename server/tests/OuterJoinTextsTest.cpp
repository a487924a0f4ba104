// The windows' outer-join texts, as the system stores them, against their ANSI
// forms on the demo database: the same rows and marks, and the same marks when
// such a text is handed to TEMP_SELECT_PACK.RCHECK_ALL.

#include "server/ServerDatabase.h"
#include "server/ServerPackages.h"

#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "ora/OraSession.h"
#include "ora/ProcRegistry.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Service key used in three places: the marks Mark writes, the quoted &GUID_SERVICE macro that
// Rows fills, and the PGUID_SERVICE argument. Because all three use the same value, the marks
// written here are the ones the texts join to.
const QString kGuid = QStringLiteral("{5E0A3C52-7D11-4A7B-9F3E-2B1C0D4E6F70}");
// Data type written into the question rows of X$ARRAY and bound to :P_DATA_TYPE. The 'OTHER' row
// that MarkSomeRows adds does not match it, so the join condition on DATA_TYPE must keep that row
// out.
const QString kQuestions = QStringLiteral("QUESTIONS");

// One list's text in two forms with the same macros and columns. The oracle form joins with (+)
// marks and the ansi form with LEFT JOIN. order and field are the values for the &ORDER and &FIELD
// macros.
struct TextCase {
    const char *name;
    QStringList oracle;
    QStringList ansi;
    QString order;
    QString field;
    bool hasDataType; // the text takes the list's data type as a parameter
};

// The question-set picker's two texts, the card and the client main windows' lists.
const QList<TextCase> &Cases()
{
    // The cases are built once and kept for the whole run. Their order is relied on: the tests
    // index Cases()[2] as the cards text and Cases()[3] as the clients text, and expectedMarks
    // lists its counts in this same order.
    static const QList<TextCase> cases = {
        {"questions not in the set",
         {"SELECT DECODE(XA.ID, NULL, '-', '+') AS RCHECK,", "       t.id_question as ID, ", "       t.id_form, ",
          "       t.question_number, ", "       t.question as question_name ",
          "FROM &shema.v_qel_questions t, &shema.X$ARRAY XA", "WHERE t.id_question = XA.ID(+) ",
          "  AND t.id_form = XA.SUB_ID(+)", "  AND XA.DATA_TYPE(+) = :p_data_type", "&ORDER &FIELD"},
         {"SELECT DECODE(XA.ID, NULL, '-', '+') AS RCHECK, t.id_question as ID, t.id_form, t.question_number,",
          "       t.question as question_name",
          "FROM &shema.v_qel_questions t LEFT JOIN &shema.X$ARRAY XA",
          "  ON t.id_question = XA.ID AND t.id_form = XA.SUB_ID AND XA.DATA_TYPE = :p_data_type", "&ORDER &FIELD"},
         QStringLiteral("order by"), QStringLiteral("id_question, id_form"), true},
        {"the question set",
         {"SELECT DECODE(XA.ID, NULL,'-','+') AS RCHECK,", "       v.* ", "FROM &SHEMA.V_QEL_QUESTIONS_SELECT v,",
          "     &SHEMA.X$ARRAY XA", "WHERE v.ID = XA.ID(+)", "  AND v.id_form =XA.SUB_ID(+)",
          "  AND XA.DATA_TYPE(+)=:P_DATA_TYPE", "&ORDER &FIELD"},
         {"SELECT DECODE(XA.ID, NULL,'-','+') AS RCHECK, v.*", "FROM &SHEMA.V_QEL_QUESTIONS_SELECT v",
          "LEFT JOIN &SHEMA.X$ARRAY XA ON v.ID = XA.ID AND v.id_form = XA.SUB_ID AND XA.DATA_TYPE = :P_DATA_TYPE",
          "&ORDER &FIELD"},
         QStringLiteral("order by"), QStringLiteral("ID_FORM, QUESTION_NUMBER"), true},
        {"cards",
         {"SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK, ", "       CRD.*",
          "FROM &shema.v_qel_card CRD , &SHEMA.X$ORDER_LINES_REPORT X", "WHERE &GUID_SERVICE = X.GUID_SERVICE(+) AND",
          "      &NAME_QUERY   = X.NAME_QUERY(+) AND", "      CRD.ROWID_QUERY = X.ROWID_QUERY(+) ", "&ORDER &FIELD"},
         {"SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK, CRD.*",
          "FROM &shema.v_qel_card CRD LEFT JOIN &SHEMA.X$ORDER_LINES_REPORT X",
          "  ON &GUID_SERVICE = X.GUID_SERVICE AND &NAME_QUERY = X.NAME_QUERY AND CRD.ROWID_QUERY = X.ROWID_QUERY",
          "&ORDER &FIELD"},
         QStringLiteral("order by"), QStringLiteral("name"), false},
        {"clients",
         {"SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK,", "CL.* ", "FROM &shema.v_qel_client CL, ",
          "&SHEMA.X$ORDER_LINES_REPORT X", "WHERE &GUID_SERVICE = X.GUID_SERVICE(+) AND",
          "&NAME_QUERY   = X.NAME_QUERY(+) AND", "CL.ROWID_QUERY = X.ROWID_QUERY(+)   ", "&ORDER &FIELD"},
         {"SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK, CL.*",
          "FROM &shema.v_qel_client CL LEFT JOIN &SHEMA.X$ORDER_LINES_REPORT X",
          "  ON &GUID_SERVICE = X.GUID_SERVICE AND &NAME_QUERY = X.NAME_QUERY AND CL.ROWID_QUERY = X.ROWID_QUERY",
          "&ORDER &FIELD"},
         QStringLiteral("ORDER BY"), QStringLiteral("ID"), false},
    };
    return cases;
}

// One demo database is built per suite in a temporary directory. Each test gets a new fixture
// object, and with it a new session on that file. TearDown rolls back what the test wrote, so
// marks from one test do not show up in the next.
class OuterJoinTextsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The packages are registered before the database is built and before any session calls
        // TEMP_SELECT_PACK.
        RegisterServerPackages();
        // The directory is a static pointer because the static suite hooks own it. Deleting it in
        // TearDownTestSuite removes the directory together with the database file.
        s_dir = new QTemporaryDir;
        InitServerDatabase(s_dir->filePath(QStringLiteral("demo.db")), true,
                           ParseDemoScale(QStringLiteral("cards=40,pos=4,days=5")));
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    void SetUp() override
    {
        // Each session connects to the same file path that SetUpTestSuite built, as user QEL.
        session.SetServer(s_dir->filePath(QStringLiteral("demo.db")));
        session.SetUsername(QStringLiteral("QEL"));
        session.Connect();
    }
    void TearDown() override { session.Rollback(); }

    // Every row of the text as the windows open it, cells as text.
    QList<QStringList> Rows(const QStringList &text, const TextCase &c, const QString &queryName = QStringLiteral("OraQuery1"))
    {
        // The text is opened the way a window opens it. queryName defaults to OraQuery1, which is
        // the name Mark and FilledText use, so the quoted &NAME_QUERY matches the stored marks.
        TOraQuery query;
        query.SetName(queryName);
        query.SetSession(&session);
        query.SetSQL(text);
        query.MacroByName(QStringLiteral("shema")).SetValue(QStringLiteral("QEL"));
        query.MacroByName(QStringLiteral("ORDER")).SetValue(c.order);
        query.MacroByName(QStringLiteral("FIELD")).SetValue(c.field);
        // Only the card and client texts have &GUID_SERVICE, so the lookup skips the question
        // texts. The values are wrapped in quotes so that the macro expands to a string literal in
        // the SQL.
        if (query.Macros().FindMacro(QStringLiteral("GUID_SERVICE"))) {
            query.MacroByName(QStringLiteral("GUID_SERVICE")).SetValue(u'\'' + kGuid + u'\'');
            query.MacroByName(QStringLiteral("NAME_QUERY")).SetValue(u'\'' + queryName + u'\'');
        }
        // Only the two question texts bind :P_DATA_TYPE. The parameter name is looked up in upper
        // case, while the first question text writes it as :p_data_type.
        if (c.hasDataType) query.ParamByName(QStringLiteral("P_DATA_TYPE")).SetAsString(kQuestions);
        query.Open();
        QList<QStringList> rows;
        // Every row is read to Eof with each cell converted to text. Comparing the oracle and ansi
        // results therefore compares the RCHECK mark and every column, in the order set by &ORDER
        // &FIELD.
        for (query.First(); !query.Eof(); query.Next()) {
            QStringList cells;
            for (const TField *field : query.Fields()) cells << field->AsString();
            rows << cells;
        }
        return rows;
    }

    // The text as RCHECK_ALL receives it: macros and parameters filled in.
    static QString FilledText(const QStringList &text, const TextCase &c)
    {
        // RCHECK_ALL takes finished SQL, so the macros are replaced by plain text substitution.
        // &shema is matched case-insensitively because the texts write it as both &shema and
        // &SHEMA. NAME_QUERY is fixed to 'OraQuery1'. No :P_DATA_TYPE value is filled in, so only
        // the card and client texts, which have no parameter, can be passed through this.
        return text.join(u'\n')
            .replace(QStringLiteral("&shema"), QStringLiteral("QEL"), Qt::CaseInsensitive)
            .replace(QStringLiteral("&GUID_SERVICE"), u'\'' + kGuid + u'\'')
            .replace(QStringLiteral("&NAME_QUERY"), QStringLiteral("'OraQuery1'"))
            .replace(QStringLiteral("&ORDER"), c.order)
            .replace(QStringLiteral("&FIELD"), c.field);
    }

    // Writes one mark as a (service, query name, row key) triple into X$ORDER_LINES_REPORT, using
    // bound placeholders.
    void Mark(const QString &guid, const QString &queryName, const QString &rowId)
    {
        session.Execute(QStringLiteral("INSERT INTO X$ORDER_LINES_REPORT (GUID_SERVICE, NAME_QUERY, ROWID_QUERY) "
                                       "VALUES (?, ?, ?)"),
                        {guid, queryName, rowId});
    }

    // Some rows of every list marked, and marks of other lists and services beside them.
    void MarkSomeRows()
    {
        // Three question marks of kQuestions: question 1 of form 1, question 3 of form 1 and
        // question 2 of form 2. FIELD_FOR_FIND holds the id as text.
        for (const auto &[id, form] : {std::pair{1, 1}, std::pair{3, 1}, std::pair{2, 2}})
            session.Execute(QStringLiteral("INSERT INTO X$ARRAY (DATA_TYPE, ID, SUB_ID, FIELD_FOR_FIND) VALUES (?, ?, ?, ?)"),
                            {kQuestions, id, form, QString::number(id)});
        // Same id as a kQuestions row but a different data type. The question texts must not count
        // it.
        session.Execute(QStringLiteral("INSERT INTO X$ARRAY (DATA_TYPE, ID, SUB_ID, FIELD_FOR_FIND) VALUES ('OTHER', 2, 1, '2')"),
                        {});
        // The first three cards by name are marked. Their ROWID_QUERY values are taken from
        // V_QEL_CARD itself, so they match the join key the card text uses.
        const TOraRowSet cards = session.Select(QStringLiteral("SELECT ROWID_QUERY FROM V_QEL_CARD ORDER BY NAME LIMIT 3"), {});
        for (const QVariantList &row : cards.Rows) Mark(kGuid, QStringLiteral("OraQuery1"), row[0].toString());
        // Two client marks under kGuid and OraQuery1. These are the ones the clients text should
        // see.
        Mark(kGuid, QStringLiteral("OraQuery1"), QStringLiteral("CLIENT:2"));
        Mark(kGuid, QStringLiteral("OraQuery1"), QStringLiteral("CLIENT:5"));
        // These two marks differ only in query name or in service. Neither may appear in the
        // clients list, which is why the clients case expects 2 marks and not 4.
        Mark(kGuid, QStringLiteral("OtherQuery"), QStringLiteral("CLIENT:3"));
        Mark(QStringLiteral("{OTHER}"), QStringLiteral("OraQuery1"), QStringLiteral("CLIENT:4"));
    }

    // Counts the rows whose first cell, RCHECK, is "+". value(0) gives an empty string for an
    // empty row, and the comparison adds 1 or 0.
    static int MarkCount(const QList<QStringList> &rows)
    {
        int n = 0;
        for (const QStringList &r : rows) n += r.value(0) == u"+";
        return n;
    }

    TOraSession session;
    static QTemporaryDir *s_dir;
};
QTemporaryDir *OuterJoinTextsTest::s_dir = nullptr;

} // namespace

TEST_F(OuterJoinTextsTest, EachTextGivesTheRowsAndMarksOfItsAnsiForm)
{
    MarkSomeRows();
    // Expected marks in the order of Cases(). Each question text sees the three kQuestions rows,
    // the cards text sees the three marked cards, and the clients text sees CLIENT:2 and CLIENT:5
    // only.
    const int expectedMarks[] = {3, 3, 3, 2};
    for (int i = 0; i < Cases().size(); ++i) {
        const TextCase &c = Cases()[i];
        const QList<QStringList> oracle = Rows(c.oracle, c);
        const QList<QStringList> ansi = Rows(c.ansi, c);
        // More rows than marks means some rows are unmarked, so the '-' branch of DECODE is
        // checked as well as '+'.
        EXPECT_GT(oracle.size(), expectedMarks[i]) << c.name;
        EXPECT_EQ(oracle, ansi) << c.name;
        EXPECT_EQ(MarkCount(oracle), expectedMarks[i]) << c.name;
    }
}

TEST_F(OuterJoinTextsTest, RcheckAllTakesAnOuterJoinText)
{
    MarkSomeRows();
    // A failed ASSERT_NE here returns from the lambda only, not from the test, so the loop below
    // goes on to the next text.
    const auto rcheckAll = [&](const QString &sql, const QString &kind) {
        const TProcDecl *decl = TOraProcRegistry::Instance().Find(QStringLiteral("TEMP_SELECT_PACK"), QStringLiteral("RCHECK_ALL"));
        ASSERT_NE(decl, nullptr);
        TOraCall call(session, decl->FullName());
        call.SetArg(QStringLiteral("PGUID_SERVICE"), kGuid);
        call.SetArg(QStringLiteral("PNAME_QUERY"), QStringLiteral("OraQuery1"));
        call.SetArg(QStringLiteral("PSQL"), sql);
        call.SetArg(QStringLiteral("PTYPERCHECK"), kind);
        session.RunProcedure(*decl, call, decl->FullName());
    };
    // Only the cards and clients texts are used, because FilledText binds no :P_DATA_TYPE for the
    // question texts.
    for (const TextCase &c : {Cases()[2], Cases()[3]}) {
        const QList<QStringList> before = Rows(c.oracle, c);
        // Inverting flips every row's mark: the three marked cards become unmarked and every other
        // card becomes marked. The check below therefore compares the marks row by row.
        rcheckAll(FilledText(c.oracle, c), ServerConst::cnstINVERT);
        const QList<QStringList> after = Rows(c.oracle, c);
        // Inverting must change marks only, so the row count and order stay as before.
        ASSERT_EQ(after.size(), before.size()) << c.name;
        for (int r = 0; r < before.size(); ++r)
            EXPECT_NE(after[r].value(0), before[r].value(0)) << c.name << " row " << r;
        // After the change, the oracle text still reads the same rows and marks as its ANSI form.
        EXPECT_EQ(after, Rows(c.ansi, c)) << c.name;
        // cnstALL marks every row, so the count of "+" must equal the number of rows.
        rcheckAll(FilledText(c.oracle, c), ServerConst::cnstALL);
        EXPECT_EQ(MarkCount(Rows(c.oracle, c)), before.size()) << c.name;
    }
    // The marks of other lists and services are left alone.
    EXPECT_EQ(session.Select(QStringLiteral("SELECT COUNT(*) FROM X$ORDER_LINES_REPORT WHERE GUID_SERVICE <> ? "
                                            "OR NAME_QUERY <> 'OraQuery1'"),
                             {kGuid})
                  .Rows[0][0]
                  .toInt(),
              2);
}

TEST_F(OuterJoinTextsTest, RcheckAllRefusesAShapeItCannotTranslateAndFunctionsThatChangeData)
{
    // The registry is process-wide, so the function is registered once per process through a
    // static initializer. A repeated run of the test in the same process does not register it
    // twice.
    static const bool registered = [] {
        TOraProcRegistry::Instance().Register(TProcDecl::Function(
            QStringLiteral("TEST_PACK"), QStringLiteral("TOUCH"), TOraDataType::Float, {}, [](TOraCall &call) {
                // TOUCH writes to CARD. If RCHECK_ALL ever evaluated a text that calls it, the sum
                // of bonuses checked at the end would change.
                call.Exec(QStringLiteral("UPDATE CARD SET CURRENT_BONUS = 0"));
                call.SetResult(1);
            }));
        return true;
    }();
    ASSERT_TRUE(registered);
    MarkSomeRows();
    // Bonus total taken before the refused calls, to check at the end that none of them wrote
    // data.
    const double bonus = session.Select(QStringLiteral("SELECT SUM(CURRENT_BONUS) FROM CARD"), {}).Rows[0][0].toDouble();
    const QString cards = FilledText(Cases()[2].oracle, Cases()[2]);
    // Each case is a changed cards text and the piece of text its error must contain. The
    // replacement string "X.ROWID_QUERY(+) " keeps its trailing space so it matches only the last
    // condition of the cards text.
    const struct {
        QString sql;
        const char *error;
    } cases[] = {
        {QString(cards).replace(QStringLiteral("X.ROWID_QUERY(+) "), QStringLiteral("X.ROWID_QUERY(+) OR 1 = 1 ")),
         "under OR"},
        {QString(cards).replace(QStringLiteral("CRD.ROWID_QUERY = X.ROWID_QUERY(+)"),
                                QStringLiteral("(CRD.ROWID_QUERY = X.ROWID_QUERY(+))")),
         "inside parentheses"},
        {QString(cards).replace(QStringLiteral("CRD.*"), QStringLiteral("CRD.*, QEL.TEST_PACK.TOUCH() AS T")),
         "TEST_PACK.TOUCH"},
    };
    for (const auto &c : cases) {
        try {
            const TProcDecl *decl = TOraProcRegistry::Instance().Find(QStringLiteral("TEMP_SELECT_PACK"), QStringLiteral("RCHECK_ALL"));
            TOraCall call(session, decl->FullName());
            call.SetArg(QStringLiteral("PGUID_SERVICE"), kGuid);
            call.SetArg(QStringLiteral("PNAME_QUERY"), QStringLiteral("OraQuery1"));
            call.SetArg(QStringLiteral("PSQL"), c.sql);
            call.SetArg(QStringLiteral("PTYPERCHECK"), ServerConst::cnstALL);
            session.RunProcedure(*decl, call, decl->FullName());
            // Reaching this line means the call returned without an error, which is a failure for
            // every case here.
            ADD_FAILURE() << c.error;
        } catch (const EOraError &e) {
            // The error message must name the shape or the function that was refused.
            EXPECT_TRUE(e.message().contains(QLatin1String(c.error))) << e.message().toStdString();
        }
    }
    // 7 marks: the three cards and four client marks written by MarkSomeRows. The refused calls
    // added none and removed none.
    EXPECT_EQ(session.Select(QStringLiteral("SELECT COUNT(*) FROM X$ORDER_LINES_REPORT"), {}).Rows[0][0].toInt(), 7);
    // TOUCH never ran, so the total bonus is unchanged.
    EXPECT_DOUBLE_EQ(session.Select(QStringLiteral("SELECT SUM(CURRENT_BONUS) FROM CARD"), {}).Rows[0][0].toDouble(), bonus);
}

TEST_F(OuterJoinTextsTest, TheCommandLineRunsATextWithMacrosAndParameters)
{
    const QString db = s_dir->filePath(QStringLiteral("demo.db"));
    // Starts the server executable in its "ora" mode on the suite's database and waits up to 60
    // seconds. Standard output and standard error are returned together, with stdout first, so
    // refusal texts can be searched in one string.
    const auto run = [&](const QStringList &args, int &exitCode) {
        QProcess process;
        process.start(QStringLiteral(QEL_SERVER_EXE), QStringList{QStringLiteral("ora"), db} + args);
        EXPECT_TRUE(process.waitForFinished(60000));
        exitCode = process.exitCode();
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    };
    int code = -1;
    // The first question text is passed with its parameter given by -p and each macro by -m, the
    // same values Rows would fill.
    const QString rows = run({Cases()[0].oracle.join(u'\n'), QStringLiteral("-p"), QStringLiteral("p_data_type=QUESTIONS"),
                              QStringLiteral("-m"), QStringLiteral("shema=QEL"), QStringLiteral("-m"),
                              QStringLiteral("ORDER=order by"), QStringLiteral("-m"), QStringLiteral("FIELD=id_question, id_form")},
                             code);
    EXPECT_EQ(code, 0) << rows.toStdString();
    const QStringList lines = rows.split(u'\n', Qt::SkipEmptyParts);
    // A header line of column names and seven data rows, separated by "|". Empty lines are dropped
    // by the split.
    ASSERT_EQ(lines.size(), 8) << rows.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("RCHECK|ID|ID_FORM|QUESTION_NUMBER|QUESTION_NAME"));
    // The rows come ordered by id_question and then id_form. No marks exist in that process's
    // session, so RCHECK is "-".
    EXPECT_EQ(lines[1], QStringLiteral("-|1|1|1|Возраст"));
    EXPECT_EQ(lines[2], QStringLiteral("-|1|2|1|Оцените работу персонала"));

    // Worked example: 2026-02-28 plus one day is 1 March 2026. The MONTH format pads the month
    // name with spaces, which is why the expected text has a fixed-width gap.
    const QString dates = run({QStringLiteral("SELECT TO_CHAR(:D + 1, 'DD MONTH YYYY') AS D FROM DUAL WHERE ROWNUM = 1"),
                               QStringLiteral("-p"), QStringLiteral("D=2026-02-28")},
                              code);
    EXPECT_EQ(code, 0) << dates.toStdString();
    EXPECT_EQ(dates, QStringLiteral("D\n01 МАРТ     2026\n"));

    // Read-only unless asked otherwise; a macro value that is not a name is refused.
    const QString refused = run({QStringLiteral("DELETE FROM CARD")}, code);
    // Without --write, a statement other than a single SELECT ends with exit code 1.
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(refused.contains(QStringLiteral("only a single SELECT"))) << refused.toStdString();
    // The macro value contains a semicolon and a second statement, so it is refused before
    // anything runs.
    const QString badMacro = run({QStringLiteral("SELECT * FROM CARD &ORDER"), QStringLiteral("-m"),
                                  QStringLiteral("ORDER=; DROP TABLE CARD")},
                                 code);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(badMacro.contains(QStringLiteral("refused"))) << badMacro.toStdString();
    // Asked to write, it runs a statement that changes data and commits it.
    const QString written = run({QStringLiteral("UPDATE CARD SET CURRENT_BONUS = CURRENT_BONUS WHERE NAME = :N"),
                                 QStringLiteral("-p"), QStringLiteral("N=-1"), QStringLiteral("--write")},
                                code);
    // N=-1 matches no card name, so the write succeeds and reports 0 changed rows. The UPDATE also
    // sets the bonus to its own value, so no data actually changes.
    EXPECT_EQ(code, 0) << written.toStdString();
    EXPECT_EQ(written, QStringLiteral("changed 0 rows\n"));
}
