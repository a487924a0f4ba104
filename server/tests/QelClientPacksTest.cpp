// The client window's server calls on a demo database: the e-mail update and
// its refusals; the procedures of the bonus and questionnaire reports.

#include "DemoDbTest.h"
#include "server/ServerDatabase.h"
#include "server/ServerPackages.h"

#include "ora/OraSession.h"
#include "ora/ProcRegistry.h"
#include "rtl/Exception.h"
#include "rtl/ServerRefusal.h"

#include <QRegularExpression>
#include <QSet>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Tests of client-window procedures run against a demo session built by the fixture template.
class QelClientPacksTest : public DemoSessionTest<QelClientPacksTest> {
public:
    static constexpr const char *kDemoScale = "cards=60,pos=6,days=5";

protected:
    // Errors raised by the procedure propagate as exceptions, which the tests below rely on; the
    // ASSERT only ends this helper early when the declaration is absent.
    void UpdEmail(const QVariant &id, const QVariant &email)
    {
        const TProcDecl *decl = TOraProcRegistry::Instance().Find(QStringLiteral("QEL_CLIENT_PACK"), QStringLiteral("UPD_EMAIL"));
        ASSERT_NE(decl, nullptr);
        TOraCall call(*m_session, decl->FullName());
        call.SetArg(QStringLiteral("PID_CLIENT"), id);
        call.SetArg(QStringLiteral("PEMAIL"), email);
        m_session->RunProcedure(*decl, call, decl->FullName());
    }
    // The cursor of a procedure of `package` called with `args`.
    TOraRowSetPtr Cursor(const QString &package, const QString &name, const QVariantMap &args)
    {
        // Binds each map entry as an argument by name and returns the OUT cursor called DATASET.
        const TProcDecl *decl = TOraProcRegistry::Instance().Find(package, name);
        EXPECT_NE(decl, nullptr) << name.toStdString();
        TOraCall call(*m_session, decl->FullName());
        for (auto it = args.begin(); it != args.end(); ++it)
            call.SetArg(it.key(), it.value());
        m_session->RunProcedure(*decl, call, decl->FullName());
        return call.OutCursor(QStringLiteral("DATASET"));
    }
    // Yields an invalid QVariant when the query returns no rows, since QList::value then gives a
    // default value.
    QVariant Scalar(const QString &sql) { return m_session->Select(sql, {}).Rows.value(0).value(0); }
    static int Column(const TOraRowSet &rows, const char *name) { return rows.ColumnIndex(QLatin1String(name)); }
    QVariantMap Period(const QVariant &client, const QVariant &who)
    {
        // All period-based calls here use the fixed range 1 to 5 November 2026, the same range the
        // direct queries spell out.
        return {{QStringLiteral("PID_CLIENT"), client},
                {QStringLiteral("PWHO"), who},
                {QStringLiteral("PDATEOFSTART"), QDate(2026, 11, 1)},
                {QStringLiteral("PDATEOFEND"), QDate(2026, 11, 5)}};
    }
    // The client and its kind of the first line of the period (line L, service S) meeting `condition`.
    QVariantList FirstClientWith(const char *condition)
    {
        // The condition is spliced into the SQL as text and may use the aliases L, SV, C and S;
        // the result is empty when no line of the period matches.
        return m_session->Select(QStringLiteral(
            "SELECT SV.CLIENT_ID, C.WHO FROM SERVICING_LINE L JOIN SERVICING SV ON SV.ID = L.ID_SERVICING "
            "  JOIN CLIENT C ON C.ID = SV.CLIENT_ID JOIN SERVICE S ON S.ID = L.ID_SERVICE "
            " WHERE %1 AND L.DATEOF BETWEEN '2026-11-01' AND '2026-11-05 23:59:59' ORDER BY L.ID LIMIT 1")
            .arg(QLatin1String(condition)), {}).Rows.value(0);
    }
    QVariant Stored(int id)
    {
        return m_session->Select(QStringLiteral("SELECT E_MAIL FROM CLIENT WHERE ID = ?"), {id}).Rows.value(0).value(0);
    }
};

TEST_F(QelClientPacksTest, UpdEmailWritesTheTextAndRefusesUnknownClientsAndLongTexts)
{
    // The lowest client ID, so the test always edits an existing client.
    const int id = m_session->Select(QStringLiteral("SELECT MIN(ID) FROM CLIENT"), {}).Rows.value(0).value(0).toInt();
    UpdEmail(id, QStringLiteral("a@x.ru,b@y.ru"));
    EXPECT_EQ(Stored(id).toString(), QStringLiteral("a@x.ru,b@y.ru"));
    // One hundred characters is the longest accepted text; 101 is refused.
    UpdEmail(id, QString(100, u'a'));
    EXPECT_EQ(Stored(id).toString().size(), 100);
    EXPECT_THROW(UpdEmail(id, QString(101, u'a')), std::exception);
    EXPECT_EQ(Stored(id).toString().size(), 100) << "a refused text changes nothing";
    EXPECT_THROW(UpdEmail(999999, QStringLiteral("a@x.ru")), std::exception);
    // An empty QString is sent, and the stored value is expected to be NULL rather than an empty
    // text.
    UpdEmail(id, QString());
    EXPECT_TRUE(Stored(id).isNull()) << "an empty list is stored as none";
}

// A refusal the user meets carries its reason in Russian and in English.
TEST_F(QelClientPacksTest, UpdEmailRefusalsCarryBothLanguages)
{
    const int id = m_session->Select(QStringLiteral("SELECT MIN(ID) FROM CLIENT"), {}).Rows.value(0).value(0).toInt();
    // Returns the message of a caught Exception, or an empty string when the call did not fail,
    // which then fails the ORA-20001 check below; only Exception is caught here.
    const auto refusal = [this](const QVariant &client, const QString &text) {
        try {
            UpdEmail(client, text);
        } catch (const Exception &e) {
            return e.message();
        }
        return QString();
    };
    // Both refusals, the unknown client and the overlong text, must follow the same two-language
    // form.
    for (const QString &message : {refusal(999999, QStringLiteral("a@x.ru")), refusal(id, QString(101, u'a'))}) {
        ASSERT_TRUE(message.contains(QStringLiteral("ORA-20001: "))) << message.toStdString();
        const QString russian = UserErrorText(message, true);
        const QString english = UserErrorText(message, false);
        // The Russian text must contain Cyrillic letters, while the English one contains none and
        // has no ORA- prefix left.
        EXPECT_TRUE(russian.contains(QRegularExpression(QStringLiteral("[А-Яа-я]")))) << russian.toStdString();
        EXPECT_FALSE(english.contains(QRegularExpression(QStringLiteral("[А-Яа-я]")))) << english.toStdString();
        EXPECT_FALSE(english.startsWith(QStringLiteral("ORA-"))) << english.toStdString();
    }
}

// Question numbers repeat across the forms: both question cursors number a
// question by its form, so a client's answers and the question list agree and
// no two questions share a number; a sent list restricts both.
TEST_F(QelClientPacksTest, QuestionCursorsNumberQuestionsPerFormAndFollowTheSentList)
{
    // With no list in X$ARRAY the cursor returns every question, one row per QUESTION row.
    const TOraRowSetPtr all = Cursor(QStringLiteral("QEL_REPORT_TEMP_PACK"), QStringLiteral("GET_QUESTION_ALL"), {});
    ASSERT_EQ(all->Rows.size(), Scalar(QStringLiteral("SELECT COUNT(*) FROM QUESTION")).toInt());
    QSet<int> ids;
    for (const QVariantList &row : all->Rows)
        ids << row.at(Column(*all, "ID_QUESTION")).toInt();
    // Equal counts mean no two questions share an ID_QUESTION across the forms.
    EXPECT_EQ(ids.size(), all->Rows.size()) << "one number per form and question";
    EXPECT_TRUE(ids.contains(1001) && ids.contains(2001));

    // The lowest client with answers, together with its WHO kind, which GET_CLIENT_FROMS needs to
    // match the client.
    const int client = Scalar(QStringLiteral("SELECT MIN(CLIENT_ID) FROM QUESTION_ANSWER")).toInt();
    const QVariant who = Scalar(QStringLiteral("SELECT WHO FROM CLIENT WHERE ID = %1").arg(client));
    const QVariantMap args{{QStringLiteral("PID_CLIENT"), client}, {QStringLiteral("PWHO"), who}};
    const TOraRowSetPtr answers = Cursor(QStringLiteral("QEL_CLIENT_PACK"), QStringLiteral("GET_CLIENT_FROMS"), args);
    EXPECT_EQ(answers->Rows.size(), Scalar(QStringLiteral("SELECT COUNT(*) FROM QUESTION_ANSWER WHERE CLIENT_ID = %1").arg(client)).toInt());
    for (const QVariantList &row : answers->Rows)
        EXPECT_TRUE(ids.contains(row.at(Column(*answers, "ID_QUESTION")).toInt()));
    // Flipping WHO to 1 - who must return nothing, so the kind is part of the client's identity.
    EXPECT_TRUE(Cursor(QStringLiteral("QEL_CLIENT_PACK"), QStringLiteral("GET_CLIENT_FROMS"),
                       {{QStringLiteral("PID_CLIENT"), client}, {QStringLiteral("PWHO"), 1 - who.toInt()}})
                    ->Rows.isEmpty())
        << "the client of the other kind";

    // The list: question 2 of form 1 and question 1 of form 2.
    m_session->Execute(QStringLiteral("INSERT INTO X$ARRAY (DATA_TYPE, ID, SUB_ID, FIELD_FOR_FIND) VALUES "
                                      "('QUESTIONS', 2, 1, '2'), ('QUESTIONS', 1, 2, '1')"),
                       {});
    const TOraRowSetPtr listed = Cursor(QStringLiteral("QEL_REPORT_TEMP_PACK"), QStringLiteral("GET_QUESTION_ALL"), {});
    ASSERT_EQ(listed->Rows.size(), 2);
    EXPECT_EQ(listed->Rows.at(0).at(Column(*listed, "ID_QUESTION")).toInt(), 1002);
    EXPECT_EQ(listed->Rows.at(1).at(Column(*listed, "ID_QUESTION")).toInt(), 2001);
    const TOraRowSetPtr some = Cursor(QStringLiteral("QEL_CLIENT_PACK"), QStringLiteral("GET_CLIENT_FROMS"), args);
    // The answers cursor must also respect the list, returning only the two listed questions.
    for (const QVariantList &row : some->Rows)
        EXPECT_TRUE(QSet<int>({1002, 2001}).contains(row.at(Column(*some, "ID_QUESTION")).toInt()));
    // Clears the list so the question cursors return to the unrestricted form.
    m_session->Execute(QStringLiteral("DELETE FROM X$ARRAY"), {});
}

// The servicings carry the line's accrual and the card's balance after the
// servicing; the prizes are the write-offs without a servicing at prize
// terminals; the cards carry what was accrued in the period.
TEST_F(QelClientPacksTest, BonusCursorsOfAClientFollowTheMoves)
{
    // The first prize write-off of the period: KIND 2 with no servicing; its card's client and WHO
    // drive the calls below.
    const QVariantList prize = m_session->Select(QStringLiteral(
        "SELECT K.CLIENT_ID, C.WHO FROM BONUS_MOVE B JOIN CARD K ON K.NAME = B.CARD JOIN CLIENT C ON C.ID = K.CLIENT_ID "
        " WHERE B.ID_SERVICING IS NULL AND B.KIND = 2 AND B.DATEOF BETWEEN '2026-11-01' AND '2026-11-05 23:59:59' "
        " ORDER BY B.ID LIMIT 1"), {}).Rows.value(0);
    ASSERT_FALSE(prize.isEmpty()) << "the demo data has prize write-offs";
    const QVariantMap args = Period(prize.at(0), prize.at(1));
    const TOraRowSetPtr prizes = Cursor(QStringLiteral("QEL_CLIENT_PACK"), QStringLiteral("GET_CLIENT_PRIZETRN"), args);
    ASSERT_FALSE(prizes->Rows.isEmpty());
    for (const QVariantList &row : prizes->Rows) {
        // Each prize row must come from a terminal flagged IS_PRIZE, carry a name and a positive
        // amount, and leave a balance no lower than half a kopek below zero.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT IS_PRIZE FROM TERMINAL WHERE ID = %1").arg(row.at(Column(*prizes, "TERMINAL")).toInt())).toInt(), 1);
        EXPECT_FALSE(row.at(Column(*prizes, "PRIZE_NAME")).toString().isEmpty());
        EXPECT_GT(row.at(Column(*prizes, "TERMINALBONUS")).toDouble(), 0);
        EXPECT_GE(row.at(Column(*prizes, "CURRENTBONUS")).toDouble(), -0.005) << "never more than the balance";
    }

    // A copy of the period arguments with PBONUS_INFO set to 1, so the balance column is filled.
    const QVariantMap trnArgs = [&] {
        QVariantMap a = args;
        a.insert(QStringLiteral("PBONUS_INFO"), 1);
        return a;
    }();
    const TOraRowSetPtr trn = Cursor(QStringLiteral("QEL_CLIENT_PACK"), QStringLiteral("GET_CLIENT_TRN"), trnArgs);
    // The client's lines in the period, shared by the row-count query and the accrual sum so both
    // cover exactly the same lines.
    const QString lines = QStringLiteral(
        "FROM SERVICING_LINE L JOIN SERVICING SV ON SV.ID = L.ID_SERVICING WHERE SV.CLIENT_ID = %1 "
        "AND L.DATEOF BETWEEN '2026-11-01 00:00:00' AND '2026-11-05 23:59:59'").arg(prize.at(0).toInt());
    ASSERT_EQ(trn->Rows.size(), Scalar(QStringLiteral("SELECT COUNT(*) ") + lines).toInt());
    double accrued = 0;
    for (const QVariantList &row : trn->Rows)
        accrued += row.at(Column(*trn, "TERMINALBONUS")).toDouble();
    EXPECT_NEAR(accrued, Scalar(QStringLiteral("SELECT SUM(L.BONUS_ACCRUED) ") + lines).toDouble(), 0.01);
    if (!trn->Rows.isEmpty()) {
        // The balance after the last servicing, unless a move follows it.
        const QVariantList last = trn->Rows.last();
        // Balance as a signed sum of the card's moves up to the last row's time: KIND 2 subtracts,
        // other kinds add; accruals of 50 and 30 with a write-off of 20 give 60.00. DATEOF is
        // compared as text.
        const double balance = Scalar(QStringLiteral("SELECT ROUND(SUM(CASE KIND WHEN 2 THEN -AMOUNT ELSE AMOUNT END), 2) FROM BONUS_MOVE "
                                                     "WHERE CARD = %1 AND DATEOF <= '%2'")
                                          .arg(last.at(Column(*trn, "GRAPH_NUM")).toLongLong())
                                          .arg(last.at(Column(*trn, "DATEOF")).toString()))
                                   .toDouble();
        EXPECT_NEAR(last.at(Column(*trn, "CURRENTBONUS")).toDouble(), balance, 0.01);
    }
    // The same call with PBONUS_INFO 0 must leave CURRENTBONUS null in every row.
    QVariantMap plain = trnArgs;
    plain.insert(QStringLiteral("PBONUS_INFO"), 0);
    const TOraRowSetPtr noBonus = Cursor(QStringLiteral("QEL_CLIENT_PACK"), QStringLiteral("GET_CLIENT_TRN"), plain);
    for (const QVariantList &row : noBonus->Rows)
        EXPECT_TRUE(row.at(Column(*noBonus, "CURRENTBONUS")).isNull());

    const TOraRowSetPtr cards = Cursor(QStringLiteral("QEL_CLIENT_PACK"), QStringLiteral("GET_CLIENT_CARDS"), args);
    // One row per card of the client, whether or not the card moved in the period.
    EXPECT_EQ(cards->Rows.size(), Scalar(QStringLiteral("SELECT COUNT(*) FROM CARD WHERE CLIENT_ID = %1").arg(prize.at(0).toInt())).toInt());
    double cardBonus = 0;
    for (const QVariantList &row : cards->Rows)
        cardBonus += row.at(Column(*cards, "TERMINALBONUS")).toDouble();
    // The card rows' TERMINALBONUS sums to the KIND 1 accruals of the period; COALESCE makes a
    // client with no accruals expect 0 rather than null.
    EXPECT_NEAR(cardBonus,
                Scalar(QStringLiteral("SELECT COALESCE(SUM(B.AMOUNT), 0) FROM BONUS_MOVE B JOIN CARD K ON K.NAME = B.CARD "
                                      "WHERE K.CLIENT_ID = %1 AND B.KIND = 1 AND B.DATEOF BETWEEN '2026-11-01 00:00:00' "
                                      "AND '2026-11-05 23:59:59'").arg(prize.at(0).toInt()))
                    .toDouble(),
                0.01);
}

// The demo client whose servicings after the first day are returns only: from
// the second day on it has a transaction only when cancelled ones count, and
// the count includes them; from the first day its sales count too.
TEST_F(QelClientPacksTest, AClientWithOnlyReturnsHasTransactionsOnlyWhenCancelledOnesCount)
{
    // A fixed demo client, looked up by name; the ASSERT stops the test if the demo data lacks it.
    const QVariant client = Scalar(QStringLiteral("SELECT ID FROM CLIENT WHERE NAME = 'Зайцев Роман Андреевич'"));
    ASSERT_FALSE(client.isNull());
    struct TCase {
        QDate From;
        int AllowCancelled;
        int Exists;
        const char *Text;
        int Count; // GET_CLIENT_TRNCOUNT, cancelled included
    };
    // From 2 November the client has returns only, so the flag depends on AllowCancelled; the
    // count is 2 in both cases because the count call never gets P_ALLOW_CNCL_TRN_QEL and always
    // includes cancelled ones. From 1 November sales exist, giving 4 and a flag of 1 either way.
    const TCase cases[] = {{QDate(2026, 11, 2), 0, 0, "Нет", 2}, {QDate(2026, 11, 2), 1, 1, "Есть", 2},
                           {QDate(2026, 11, 1), 0, 1, "Есть", 4}, {QDate(2026, 11, 1), 1, 1, "Есть", 4}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.From.toString(Qt::ISODate).toStdString() + " cancelled " + std::to_string(c.AllowCancelled));
        // This client is of kind 0; only the start date varies between the cases.
        QVariantMap args = Period(client, 0);
        args.insert(QStringLiteral("PDATEOFSTART"), c.From);
        const TProcDecl *decl = TOraProcRegistry::Instance().Find(QStringLiteral("QEL_REPORT_PACK"), QStringLiteral("EXIST_TRN_QEL"));
        ASSERT_NE(decl, nullptr);
        TOraCall call(*m_session, decl->FullName());
        for (auto it = args.begin(); it != args.end(); ++it)
            call.SetArg(it.key(), it.value());
        // Set on this call only, not in args, so the later count cursor is called without it.
        call.SetArg(QStringLiteral("P_ALLOW_CNCL_TRN_QEL"), c.AllowCancelled);
        m_session->RunProcedure(*decl, call, decl->FullName());
        // The flag and its display text are read from the two OUT values.
        EXPECT_EQ(call.OutValue(QStringLiteral("PEXIST_TRN_QEL")).toInt(), c.Exists);
        EXPECT_EQ(call.OutValue(QStringLiteral("PEXIST_TRN_QEL_STR")).toString(), QString::fromUtf8(c.Text));
        const TOraRowSetPtr count = Cursor(QStringLiteral("QEL_CLIENT_PACK"), QStringLiteral("GET_CLIENT_TRNCOUNT"), args);
        ASSERT_EQ(count->Rows.size(), 1);
        EXPECT_EQ(count->Rows.first().at(Column(*count, "TRN_COUNT")).toInt(), c.Count);
    }
}

// The lines' discount unit is the currency measure as the setting holds it at
// the call: a change on the calling session, one another session committed and
// a removed setting all show in the very next call, in both client line cursors.
TEST_F(QelClientPacksTest, TheLinesShowTheCurrencyMeasureTheSettingHoldsAtTheCall)
{
    // A client with a sum discount (types 2 and 3) on a non-goods line, so its units appear even
    // with goods lines left out.
    const QVariantList client = FirstClientWith("L.DISCOUNT_TYPE IN (2, 3) AND S.SERVICE_TYPE <> 'good'");
    ASSERT_FALSE(client.isEmpty()) << "the demo data has sum discounts";
    QVariantMap args = Period(client.at(0), client.at(1));
    args.insert(QStringLiteral("P_SEPARATE_IBS_TRN"), 0);
    args.insert(QStringLiteral("PBONUS_INFO"), 0);
    // The units of the sum-discount lines of both cursors.
    const auto units = [&] {
        QSet<QString> seen;
        for (const char *package : {"QEL_REPORT_PACK", "QEL_CLIENT_PACK"}) {
            const TOraRowSetPtr rows = Cursor(QLatin1String(package), QStringLiteral("GET_CLIENT_TRN"), args);
            for (const QVariantList &row : rows->Rows) {
                const QString unit = row.at(Column(*rows, "TYPE_DISCOUNT")).toString();
                if (unit != QLatin1String("%"))
                    seen.insert(unit);
            }
        }
        return QStringList(seen.begin(), seen.end());
    };
    // The unit is the measure preceded by a space.
    EXPECT_EQ(units(), QStringList{QStringLiteral(" руб")});

    // An uncommitted change on the calling session must already show; the rollback must bring the
    // old unit back.
    m_session->Execute(QStringLiteral("UPDATE SRV_PARAM SET VALUE = 'EUR' WHERE NAME = 'CURRENCY_MEASURE'"), {});
    EXPECT_EQ(units(), QStringList{QStringLiteral(" EUR")});
    m_session->Rollback();
    EXPECT_EQ(units(), QStringList{QStringLiteral(" руб")});

    // A second session, so the change becomes visible only through its commit.
    auto other = Open();
    other->Execute(QStringLiteral("UPDATE SRV_PARAM SET VALUE = 'грн' WHERE NAME = 'CURRENCY_MEASURE'"), {});
    other->Commit();
    EXPECT_EQ(units(), QStringList{QStringLiteral(" грн")});
    other->Execute(QStringLiteral("DELETE FROM SRV_PARAM WHERE NAME = 'CURRENCY_MEASURE'"), {});
    other->Commit();
    // With the setting removed the unit is the bare space.
    EXPECT_EQ(units(), QStringList{QStringLiteral(" ")});
    // Restores the setting and commits it; a commit from the second session is not undone by
    // rolling back this session.
    other->Execute(QStringLiteral("INSERT INTO SRV_PARAM (NAME, VALUE) VALUES ('CURRENCY_MEASURE', 'руб')"), {});
    other->Commit();
}

} // namespace

namespace {

// The report's line cursor is written once per form of its condition: calls
// that alternate between the forms (goods lines with P_SEPARATE_IBS_TRN 1,
// without them with 0) each get their own lines.
TEST_F(QelClientPacksTest, ReportLinesFollowTheGoodsOptionOfEachCall)
{
    const QVariantList client = FirstClientWith("S.SERVICE_TYPE = 'good'");
    ASSERT_FALSE(client.isEmpty()) << "the demo data has goods lines";
    // Counts the client's lines of the period that meet the spliced condition, the client ID being
    // bound as a parameter.
    const auto count = [&](const char *condition) {
        return m_session->Select(QStringLiteral(
            "SELECT COUNT(*) FROM SERVICING_LINE L JOIN SERVICING SV ON SV.ID = L.ID_SERVICING "
            "  JOIN SERVICE S ON S.ID = L.ID_SERVICE "
            " WHERE SV.CLIENT_ID = ? AND L.DATEOF BETWEEN '2026-11-01' AND '2026-11-05 23:59:59' AND %1")
            .arg(QLatin1String(condition)), {client.at(0)}).Rows.at(0).at(0).toInt();
    };
    const int all = count("1 = 1");
    const int noGoods = count("S.SERVICE_TYPE <> 'good'");
    // Goods lines must exist, otherwise both forms would return the same count and the alternation
    // would prove nothing.
    ASSERT_GT(all, noGoods);
    QVariantMap args = Period(client.at(0), client.at(1));
    // Alternating 0, 1, 0, 1 makes each call follow one of the other form, so lines kept from the
    // previous form would give the wrong count; insert replaces the previous value.
    for (const int goods : {0, 1, 0, 1}) {
        args.insert(QStringLiteral("P_SEPARATE_IBS_TRN"), goods);
        EXPECT_EQ(Cursor(QStringLiteral("QEL_REPORT_PACK"), QStringLiteral("GET_CLIENT_TRN"), args)->Rows.size(),
                  goods ? all : noGoods) << goods;
    }
}

} // namespace

namespace {

// The unserved cards of a period are one list in the card and the client
// reports: cards handed out on or before the period's end with no servicing in
// the period. Cards never handed out, handed out after the end, or served only
// by a cancelled servicing are the edges.
TEST_F(QelClientPacksTest, UnservedCardsAreOneListInTheCardAndTheClientReports)
{
    // One past the highest card number, so both new numbers are unused.
    const qint64 first = Scalar(QStringLiteral("SELECT MAX(NAME) + 1 FROM CARD")).toLongLong();
    // Client 1 gets a card handed out on the period's last day and one handed out after it.
    m_session->Execute(QStringLiteral("INSERT INTO CARD (NAME, CLIENT_ID, QEL_TYPE, ID_CARD_STATE, DATE_DELIVERY, EXPIRY_DATE, "
                                      "MAX_BONUS, CURRENT_BONUS, OLD_BONUS, DISCONT_PERCENT) VALUES "
                                      "(?, 1, 1, 1, '2026-11-05 18:00:00', '2028-12-31 00:00:00', 0, 0, 0, 0), "
                                      "(?, 1, 1, 1, '2026-11-06 09:00:00', '2028-12-31 00:00:00', 0, 0, 0, 0)"),
                       {first, first + 1});
    // Clears old 'card_sel' entries, then lists every card, the two new ones included.
    m_session->Execute(QStringLiteral("DELETE FROM X$ARRAY WHERE DATA_TYPE = 'card_sel'"), {});
    m_session->Execute(QStringLiteral("INSERT INTO X$ARRAY (DATA_TYPE, ID, FIELD_FOR_FIND) SELECT 'card_sel', NAME, NAME FROM CARD"), {});
    // Delivered cards delivered by the end of the period with no servicing of any kind in it;
    // cards with a NULL delivery date are left out.
    const QString expectedSql = QStringLiteral(
        "SELECT NAME FROM CARD K WHERE K.DATE_DELIVERY IS NOT NULL AND K.DATE_DELIVERY <= '2026-11-05 23:59:59' "
        "  AND K.NAME NOT IN (SELECT CARD FROM SERVICING WHERE DATEOF >= '2026-11-01 00:00:00' "
        "                      AND DATEOF <= '2026-11-05 23:59:59') ORDER BY NAME");
    QList<qint64> expected;
    for (const QVariantList &row : m_session->Select(expectedSql, {}).Rows)
        expected << row.value(0).toLongLong();
    // The card delivered on the last day must be in the list and the one delivered after it must
    // not.
    ASSERT_TRUE(expected.contains(first));
    ASSERT_FALSE(expected.contains(first + 1));
    // Cards never delivered must exist so that their exclusion is tested.
    ASSERT_GT(Scalar(QStringLiteral("SELECT COUNT(*) FROM CARD WHERE DATE_DELIVERY IS NULL")).toInt(), 0);

    // Card numbers sorted, so the comparison ignores each cursor's row order.
    const auto numbers = [](const TOraRowSet &rows) {
        QList<qint64> list;
        for (const QVariantList &row : rows.Rows)
            list << row.value(rows.ColumnIndex(QStringLiteral("GRAPH_NUM"))).toLongLong();
        std::sort(list.begin(), list.end());
        return list;
    };
    const TOraRowSetPtr cards = Cursor(QStringLiteral("QEL_CARD_PACK"), QStringLiteral("get_not_served_cards"),
                                       {{QStringLiteral("P_DATE_OF_START"), QDate(2026, 11, 1)},
                                        {QStringLiteral("P_DATE_OF_END"), QDate(2026, 11, 5)}});
    EXPECT_EQ(numbers(*cards), expected);
    QList<qint64> ofClients;
    // Each client is asked with its own WHO; concatenated and sorted, the lists must equal the
    // expected one, so no card is missed or returned for two clients.
    for (const QVariantList &client : m_session->Select(QStringLiteral("SELECT ID, WHO FROM CLIENT"), {}).Rows)
        ofClients += numbers(*Cursor(QStringLiteral("QEL_REPORT_PACK"), QStringLiteral("GET_CLIENT_NOTCARD"),
                                     Period(client.value(0), client.value(1))));
    std::sort(ofClients.begin(), ofClients.end());
    EXPECT_EQ(ofClients, expected);
}

} // namespace
