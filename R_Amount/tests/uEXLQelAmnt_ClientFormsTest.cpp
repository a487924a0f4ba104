// Card bonuses and questionnaire answers: on a demo database the rows per
// client and the bonuses against direct SQL, the question columns and widened
// bands for all questions and for a sent list, the client-information columns;
// on canned cursors the rows with and without answers, answers joined per
// question, an answer to an unchosen question, a question name that looks like
// a formula and the empty text of an unanswered question.

#include "AmountReportTestFixture.h"

#include "uEXLQelAmnt_ClientForms.h"

#include "xls/BandReport.h"

#include <QJsonArray>

namespace {

using TReport = TEXLQelAmnt_ClientForms;
using TReportPtr = std::unique_ptr<TReport, TDataModuleFree>;

// A correlated subquery that needs the outer alias K. It sums the card's BONUS_MOVE amounts of
// KIND 1 inside the period, uses 0 when there are none, and rounds to two places.
const QString kAccrued = QStringLiteral(
    "(SELECT ROUND(COALESCE(SUM(B.AMOUNT), 0), 2) FROM BONUS_MOVE B WHERE B.CARD = K.NAME AND B.KIND = 1 "
    " AND B.DATEOF BETWEEN '2026-11-01 00:00:00' AND '2026-11-03 23:59:59')");

// A cursor body giving fixed rows, chosen per call.
std::function<void(TOraCall &)> Rows(const QStringList &columns,
                                     const std::function<QList<QVariantList>(TOraCall &)> &rowsOf)
{
    // The row list is rebuilt from the call on every invocation, so a body can answer according to
    // its input arguments, such as the client id.
    return [columns, rowsOf](TOraCall &call) { SetCannedCursor(call, columns, rowsOf(call)); };
}

class AmountClientFormsTest : public AmountReportTest {
public:
    TReportPtr Run(TDataSet *objects) { return Prepared<TReport>(objects, QStringLiteral("Анкеты")); }

    // Copies the registered declaration, swaps its body and keeps the double in the given slot.
    // The last test resets these slots before it spies on the same procedures.
    void Replace(std::optional<TProcDouble> &slot, const char *package, const char *name, std::function<void(TOraCall &)> body)
    {
        TProcDecl decl = *TOraProcRegistry::Instance().Find(QLatin1String(package), QLatin1String(name));
        decl.Body = std::move(body);
        slot.emplace(decl);
    }

    // Canned questions, cards (number, bonus) and answers per client
    // (question, answer).
    void Fake(const QList<QPair<int, QString>> &questions, const QList<QPair<double, double>> &cards,
              const QMap<int, QList<QPair<int, QString>>> &answers)
    {
        // The questions double returns the same rows whatever the arguments are.
        Replace(m_questions, "QEL_REPORT_TEMP_PACK", "GET_QUESTION_ALL", Rows({"ID_QUESTION", "NAME"}, [questions](TOraCall &) {
                    QList<QVariantList> rows;
                    for (const auto &[id, name] : questions)
                        rows << QVariantList{id, name};
                    return rows;
                }));
        Replace(m_cards, "QEL_CLIENT_PACK", "GET_CLIENT_CARDS", Rows({"GRAPH_NUMBER", "TERMINALBONUS"}, [cards](TOraCall &) {
                    QList<QVariantList> rows;
                    for (const auto &[card, bonus] : cards)
                        rows << QVariantList{card, bonus};
                    return rows;
                }));
        // Answers are picked by the call's PID_CLIENT. A client missing from the map gets an empty
        // list from QMap::value and so has no answers.
        Replace(m_answers, "QEL_CLIENT_PACK", "GET_CLIENT_FROMS", Rows({"ID_QUESTION", "ANSWER"}, [answers](TOraCall &call) {
                    QList<QVariantList> rows;
                    for (const auto &[id, text] : answers.value(call.In(QStringLiteral("PID_CLIENT")).toInt()))
                        rows << QVariantList{id, text};
                    return rows;
                }));
    }

    // Cells with their types, merges and column widths of the first sheet.
    QJsonObject Saved(TReport &report)
    {
        // The counter gives every save in one test its own file name, so a later save never
        // overwrites an earlier one that is still being read.
        const QString fileName = m_out.filePath(QStringLiteral("forms%1.xlsx").arg(++m_saved));
        EXPECT_TRUE(report.Save(fileName));
        // The script reads the first sheet with openpyxl and prints JSON holding the non-empty
        // cells, their data types, the merged ranges and the column widths, with hidden columns
        // given width 0. The default=str option turns values that JSON cannot hold, such as dates,
        // into text.
        const QString script = QStringLiteral(
            "import json, sys, openpyxl\n"
            "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
            "print(json.dumps({'cells': {c.coordinate: c.value for row in ws.iter_rows() for c in row if c.value is not None},"
            " 'types': {c.coordinate: c.data_type for row in ws.iter_rows() for c in row if c.value is not None},"
            " 'merges': [str(m) for m in ws.merged_cells.ranges],"
            " 'widths': {k: 0 if v.hidden else v.width for k, v in ws.column_dimensions.items()}}, default=str))\n");
        return PythonJson(script, {fileName}).object();
    }

    // The rows of DS as text maps.
    static QList<QVariantMap> DsRows(TDataSet *ds)
    {
        QList<QVariantMap> rows;
        // Walks the whole dataset from the first row, so the cursor is left at Eof afterwards.
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QVariantMap row;
            for (int i = 0; i < ds->FieldCount(); ++i)
                row.insert(ds->Fields().at(i)->FieldName(), ds->Fields().at(i)->Value());
            rows << row;
        }
        return rows;
    }

    std::optional<TProcDouble> m_questions;
    std::optional<TProcDouble> m_cards;
    std::optional<TProcDouble> m_answers;
    QTemporaryDir m_out;
    int m_saved = 0;
};

TEST_F(AmountClientFormsTest, AllQuestionsGiveAColumnEachAndRowsFollowTheAnswersAndBonuses)
{
    // Mask 7 turns on all three information columns, F, G and H, as the
    // ClientInformationColumnsFollowTheMask cases show.
    m_window.Mask = 7;
    const auto objects = Clients();
    const auto report = Run(objects.get());
    // Question keys are ID_FORM * 1000 + ID_QUESTION, so question 1 of form 2 becomes 2001. They
    // are ordered by form and then by question number, the order the report's fields must follow.
    const TOraRowSet questions =
        m_session->Select(QStringLiteral("SELECT ID_FORM * 1000 + ID_QUESTION, QUESTION FROM QUESTION ORDER BY ID_FORM, QUESTION_NUMBER"), {});
    ASSERT_GT(questions.Rows.size(), 1);
    QStringList fields;
    for (const QVariantList &q : questions.Rows)
        fields << TReport::QuestionField(q.at(0));
    QStringList dsFields;
    // The first eight dataset fields are not question fields, so the comparison starts at field
    // index 8.
    for (int i = 8; i < report->DS->FieldCount(); ++i)
        dsFields << report->DS->Fields().at(i)->FieldName();
    EXPECT_EQ(dsFields, fields) << "one field per question of each form";

    // A client with answers lists all its cards; one without, the cards with a bonus.
    const int expectedRows =
        Scalar(QStringLiteral("SELECT COUNT(*) FROM CARD K WHERE EXISTS (SELECT 1 FROM QUESTION_ANSWER A WHERE A.CLIENT_ID = K.CLIENT_ID) "
                              "OR %1 <> 0").arg(kAccrued))
            .toInt();
    // Summing the accrued bonus over all cards works because a card that is left out has a bonus
    // of 0 and adds nothing.
    const double expectedBonus = Scalar(QStringLiteral("SELECT SUM(%1) FROM CARD K").arg(kAccrued)).toDouble();
    ASSERT_GT(expectedRows, 0);
    EXPECT_EQ(report->DS->RecordCount(), expectedRows);
    EXPECT_NEAR(DsSum(report->DS, "BONUS"), expectedBonus, 0.01);

    // Each row of an answering client carries its answers.
    const QVariantList answered =
        m_session->Select(QStringLiteral("SELECT CLIENT_ID, ID_FORM * 1000 + ID_QUESTION, ANSWER FROM QUESTION_ANSWER "
                                         "ORDER BY CLIENT_ID, ID_FORM, ID_QUESTION LIMIT 1"), {}).Rows.value(0);
    ASSERT_FALSE(answered.isEmpty());
    int rows = 0;
    for (const QVariantMap &row : DsRows(report->DS)) {
        // Only the rows of the client who owns the first answer in client, form and question order
        // are checked; every card row of that client must carry the answer.
        if (row.value(QStringLiteral("ID")).toInt() != answered.at(0).toInt())
            continue;
        ++rows;
        EXPECT_EQ(row.value(TReport::QuestionField(answered.at(1))).toString(), answered.at(2).toString());
    }
    EXPECT_GT(rows, 0);

    const QJsonObject book = Saved(*report);
    const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
    const int n = int(questions.Rows.size());
    // Question names go in header row 7 from ColumnLetters(10) onward, which the next test shows
    // is J.
    for (int k = 0; k < n; ++k)
        EXPECT_EQ(cells.value(TReport::ColumnLetters(10 + k) + QStringLiteral("7")).toString(), questions.Rows.at(k).at(1).toString()) << k;
    // LastColumn is one column past the last question. With three questions, ColumnLetters(10 + 3)
    // gives M, as the next test expects.
    EXPECT_EQ(report->LastColumn(), TReport::ColumnLetters(10 + n));
    EXPECT_EQ(report->ExlRep->Bands().FindBand(QStringLiteral("Detail"))->Range(), QStringLiteral("A9:") + report->LastColumn() + u'9');
    const QJsonArray merges = book.value(QStringLiteral("merges")).toArray();
    EXPECT_TRUE(merges.contains(QStringLiteral("C4:") + report->LastColumn() + u'4'));
    EXPECT_TRUE(merges.contains(QStringLiteral("C5:") + report->LastColumn() + u'5'));
    // No cell text in the saved sheet may begin with '#'.
    for (auto it = cells.begin(); it != cells.end(); ++it)
        EXPECT_FALSE(it.value().toString().startsWith(u'#')) << it.key().toStdString();
    const QJsonObject widths = book.value(QStringLiteral("widths")).toObject();
    // With Mask 7 all three information columns keep a visible width.
    for (const char *col : {"F", "G", "H"})
        EXPECT_GT(widths.value(QLatin1String(col)).toDouble(), 0) << col;
    // The sink must have collected no texts; if it has any, they are joined into the failure
    // message.
    EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
}

TEST_F(AmountClientFormsTest, ASentListOfThreeQuestionsStandsInJToLAndTheBandsReachM)
{
    // Rows of X$ARRAY under this DATA_TYPE form the sent list. ID holds the question number and
    // SUB_ID the form, so the keys become 1001, 1002 and 2001.
    const QString dataType = QStringLiteral("QUESTIONS");
    // Two questions of the first form and one of the second, whose numbers repeat.
    for (const auto &[question, form] : {QPair<int, int>{1, 1}, {2, 1}, {1, 2}})
        m_session->Execute(QStringLiteral("INSERT INTO X$ARRAY (DATA_TYPE, ID, SUB_ID, FIELD_FOR_FIND) VALUES (?, ?, ?, ?)"),
                          {dataType, question, form, QString::number(question)});
    m_window.Mask = 0;
    const auto objects = Clients();
    const auto report = Run(objects.get());
    // Eleven fields are the eight fixed ones plus the three sent questions. The unsent question
    // 1003 gets no field.
    EXPECT_EQ(report->DS->FieldCount(), 11);
    for (const QVariantMap &row : DsRows(report->DS))
        EXPECT_FALSE(row.contains(QStringLiteral("QUESTION_1003")));
    const QJsonObject book = Saved(*report);
    EXPECT_EQ(report->QuestionIds(), (QStringList{QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("2001")}));
    const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
    const QStringList names{QStringLiteral("Возраст"), QStringLiteral("Марка автомобиля"), QStringLiteral("Оцените работу персонала")};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(cells.value(QStringLiteral("%1%2").arg(QChar(u'J' + k)).arg(7)).toString(), names.at(k));
    EXPECT_EQ(report->LastColumn(), QStringLiteral("M"));
    // The summary band and the title band are widened to M together with the question columns.
    EXPECT_EQ(report->ExlRep->Bands().FindBand(QStringLiteral("Summary"))->Range(), QStringLiteral("A11:M21"));
    EXPECT_EQ(report->ExlRep->Bands().FindBand(QStringLiteral("Title"))->Range(), QStringLiteral("A1:M7"));
    const QJsonObject widths = book.value(QStringLiteral("widths")).toObject();
    for (const char *col : {"F", "G", "H"})
        EXPECT_EQ(widths.value(QLatin1String(col)).toDouble(), 0) << "no address, telephone or fax: " << col;
}

TEST_F(AmountClientFormsTest, ClientInformationColumnsFollowTheMask)
{
    struct Case {
        int Mask;
        bool F, G, H;
    };
    // Each case lists which of F, G and H must be visible. F is visible in all four masks, bit 2
    // decides G and bit 4 decides H.
    const Case cases[] = {{1, true, false, false}, {3, true, true, false}, {5, true, false, true}, {7, true, true, true}};
    Fake({{1001, QStringLiteral("Возраст")}}, {{11, 5}}, {});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Mask);
        m_window.Mask = c.Mask;
        // A single client is enough, because only the column widths are checked.
        const auto objects = Clients({1});
        const auto report = Run(objects.get());
        const QJsonObject widths = Saved(*report).value(QStringLiteral("widths")).toObject();
        EXPECT_EQ(widths.value(QStringLiteral("F")).toDouble() > 0, c.F);
        EXPECT_EQ(widths.value(QStringLiteral("G")).toDouble() > 0, c.G);
        EXPECT_EQ(widths.value(QStringLiteral("H")).toDouble() > 0, c.H);
    }
}

TEST_F(AmountClientFormsTest, RowsWithAndWithoutAnswersAndAnswersJoinedPerQuestion)
{
    // Client 1 has no answer, client 2 one, client 3 two answers to one
    // question and one to a question not chosen; all have cards with the
    // bonuses 0 and 40.
    Fake({{1001, QStringLiteral("Возраст")}, {1002, QStringLiteral("=1+1")}}, {{11, 0}, {12, 40}},
         {{2, {{1001, QStringLiteral("30")}}},
          {3, {{1001, QStringLiteral("a")}, {9999, QStringLiteral("чужой")}, {1001, QStringLiteral("b")}}}});
    // Tracing the fakes: client 1 has no answers and keeps only card 12 with its bonus of 40;
    // client 2 keeps both cards with answer "30"; client 3 keeps both cards and joins its two
    // answers to 1001 with a newline into "a\nb". Its answer to 9999 is dropped, because 9999 is
    // not a chosen question.
    const auto objects = Clients({1, 2, 3});
    const auto report = Run(objects.get());
    const QList<QVariantMap> rows = DsRows(report->DS);
    QMap<int, QList<QVariantMap>> perClient;
    for (const QVariantMap &row : rows)
        perClient[row.value(QStringLiteral("ID")).toInt()] << row;
    ASSERT_EQ(perClient.value(1).size(), 1) << "without answers only the card with a bonus";
    EXPECT_EQ(perClient.value(1).first().value(QStringLiteral("BONUS")).toDouble(), 40);
    ASSERT_EQ(perClient.value(2).size(), 2) << "with an answer every card";
    ASSERT_EQ(perClient.value(3).size(), 2);
    for (const QVariantMap &row : perClient.value(2))
        EXPECT_EQ(row.value(QStringLiteral("QUESTION_1001")).toString(), QStringLiteral("30"));
    for (const QVariantMap &row : perClient.value(3))
        EXPECT_EQ(row.value(QStringLiteral("QUESTION_1001")).toString(), QStringLiteral("a\nb"));
    const QJsonObject book = Saved(*report);
    for (const QVariantMap &row : DsRows(report->DS)) {
        // Question 1002 has no answer from anyone, yet its field is an empty string rather than
        // null.
        EXPECT_FALSE(row.value(QStringLiteral("QUESTION_1002")).isNull()) << "an unanswered question is an empty text";
        EXPECT_EQ(row.value(QStringLiteral("QUESTION_1002")).toString(), QString());
    }
    // The question name "=1+1" is stored as a string cell (type 's') in K7, so it is never
    // evaluated.
    EXPECT_EQ(book.value(QStringLiteral("cells")).toObject().value(QStringLiteral("K7")).toString(), QStringLiteral("=1+1"));
    EXPECT_EQ(book.value(QStringLiteral("types")).toObject().value(QStringLiteral("K7")).toString(), QStringLiteral("s"))
        << "a question name is text, never a formula";
}

TEST_F(AmountClientFormsTest, NoQuestionsGiveNoRowsAndTheCardsProcedureGetsThePeriod)
{
    // With no questions at all the report gives no rows, even though a card with a bonus exists.
    Fake({}, {{11, 5}}, {});
    const auto objects = Clients({1});
    EXPECT_EQ(Run(objects.get())->DS->RecordCount(), 0);

    // Resetting the slots lets the calls reach the real procedures, where the spies can record
    // them.
    m_questions.reset();
    m_cards.reset();
    m_answers.reset();
    TProcSpy cards(QStringLiteral("QEL_CLIENT_PACK"), QStringLiteral("GET_CLIENT_CARDS"));
    TProcSpy answers(QStringLiteral("QEL_CLIENT_PACK"), QStringLiteral("GET_CLIENT_FROMS"));
    // Takes the lowest-numbered client with WHO = 0 and checks that PWHO passes that 0 through.
    const int client = m_session->Select(QStringLiteral("SELECT MIN(ID) FROM CLIENT WHERE WHO = 0"), {}).Rows.value(0).value(0).toInt();
    const auto person = Clients({client});
    Run(person.get());
    ASSERT_EQ(cards.Calls.size(), 1);
    ASSERT_EQ(answers.Calls.size(), 1);
    EXPECT_EQ(cards.Calls.first().value(QStringLiteral("PID_CLIENT")).toInt(), client);
    EXPECT_EQ(cards.Calls.first().value(QStringLiteral("PWHO")).toInt(), 0);
    // The cards procedure receives the report's period as PDATEOFSTART and PDATEOFEND, while the
    // answers procedure is checked only for the client id.
    EXPECT_EQ(cards.Calls.first().value(QStringLiteral("PDATEOFSTART")).toDateTime(), kReportFrom);
    EXPECT_EQ(cards.Calls.first().value(QStringLiteral("PDATEOFEND")).toDateTime(), kReportTo);
    EXPECT_EQ(answers.Calls.first().value(QStringLiteral("PID_CLIENT")).toInt(), client);
}

} // namespace
