// The card-transaction, work-line and agent procedures on a demo database
// against direct figures over SERVICING_LINE, the codes they refuse, and the
// rounding function of QEL_PARAM_PACK.

#include "PosPackFixture.h"

#include "rtl/FormatSettings.h"

#include <QRegularExpression>

namespace {

class PosWorkLineAgentPacksTest : public PosPackFixture {
protected:
    // Runs GET_ROUND_ON_BD on the server and returns its function result, so the rounding rule
    // checked below is the database's own and not the client's; a null value or digit count is
    // passed through as a null argument.
    QVariant Round(const QVariant &value, const QVariant &digits)
    {
        const TProcDecl *decl = TOraProcRegistry::Instance().Find(QStringLiteral("QEL_PARAM_PACK"), QStringLiteral("GET_ROUND_ON_BD"));
        TOraCall call(*m_session, decl->FullName());
        call.SetArg(QStringLiteral("P_VAL"), value);
        call.SetArg(QStringLiteral("P_ROUD_OF"), digits);
        m_session->RunProcedure(*decl, call, decl->FullName());
        return call.Result();
    }
    // Builds the argument set of GET_POS_CARD_TRN_ITEMS: an empty interval means the whole period
    // as one interval, a zero count means no servicing threshold, and amount, after-price and
    // bonus filters are all switched off (PBONUS_INFO 0 is why TERMINALBONUS is absent below).
    QVariantMap CardTrn(const QString &interval, int count, const QString &order = QStringLiteral("GRAPH_NUM"))
    {
        return {{QStringLiteral("PTYPEINTERVAL"), interval}, {QStringLiteral("PTRNCOUNT"), count},
                {QStringLiteral("ORDERBY"), order},          {QStringLiteral("PAMOUNT"), 0},
                {QStringLiteral("PAFTER_SUMPRICE"), 0},      {QStringLiteral("PBONUS_INFO"), 0}};
    }
};

TEST_F(PosWorkLineAgentPacksTest, CardTransactionsByIntervalAndCount)
{
    // No count: every line; the whole period is one interval.
    const TOraRowSetPtr all = Run(QStringLiteral("GET_POS_CARD_TRN_ITEMS"), CardTrn(QString(), 0));
    // The first entry of the direct figures is the number of matching lines, compared with the
    // procedure's row count; ExpectSums then checks the money columns against the rest of the
    // list.
    const QVariantList direct = Direct(QStringLiteral("L.ID_POS = 1"));
    EXPECT_EQ(all->Rows.size(), direct.value(0).toInt());
    ExpectSums(*all, direct, QStringLiteral("all"));
    EXPECT_LT(all->ColumnIndex(QStringLiteral("TERMINALBONUS")), 0) << "the bonus only on request";
    const int card = all->ColumnIndex(QStringLiteral("GRAPH_NUM"));
    // With the default order GRAPH_NUM, card numbers must never decrease from one row to the next.
    for (int i = 1; i < all->Rows.size(); ++i)
        EXPECT_LE(all->Rows[i - 1].value(card).toLongLong(), all->Rows[i].value(card).toLongLong());
    // Cards with five servicings or more in a calendar month.
    const TOraRowSetPtr often = Run(QStringLiteral("GET_POS_CARD_TRN_ITEMS"), CardTrn(QStringLiteral("MONTH"), 5));
    // A line qualifies when its card has at least five distinct servicings at point 1 in the same
    // month, the month being the first seven characters of DATEOF; distinct servicings are
    // counted, not lines, so one servicing of five lines counts once.
    const QVariantList expected = Direct(QStringLiteral(
        "L.ID_POS = 1 AND (L.CARD, substr(L.DATEOF, 1, 7)) IN (SELECT CARD, substr(DATEOF, 1, 7) FROM SERVICING_LINE "
        "WHERE ID_POS = 1 AND DATEOF BETWEEN '2026-11-01' AND '2026-11-20 23:59:59' GROUP BY 1, 2 "
        "HAVING COUNT(DISTINCT ID_SERVICING) >= 5)"));
    // Guards against a pass by emptiness: with no qualifying card the count check would hold
    // trivially.
    ASSERT_GT(expected.value(0).toInt(), 0);
    EXPECT_EQ(often->Rows.size(), expected.value(0).toInt());
    ExpectSums(*often, expected, QStringLiteral("month"));
    // The interval's start as a date number: 1 November 2026 is day 46327.
    const int interval = often->ColumnIndex(QStringLiteral("TIME_INTERVAL"));
    EXPECT_DOUBLE_EQ(often->Rows.first().value(interval).toDouble(), 46327.0);
    // By date: days ascending.
    const TOraRowSetPtr byDate = Run(QStringLiteral("GET_POS_CARD_TRN_ITEMS"), CardTrn(QStringLiteral("DAY"), 0, QStringLiteral("DATEOF")));
    const int date = byDate->ColumnIndex(QStringLiteral("DATEOF"));
    for (int i = 1; i < byDate->Rows.size(); ++i)
        EXPECT_LE(byDate->Rows[i - 1].value(date).toString().left(10), byDate->Rows[i].value(date).toString().left(10));
}

// The discount text is built in the decimal form of the session's language:
// "5,00%" and "0,00 руб" in Russian, "5.00%" in English.
TEST_F(PosWorkLineAgentPacksTest, CardTransactionDiscountTextTakesTheLanguagesDecimalSeparator)
{
    const struct {
        TFormatSettings settings;
        QChar separator;
    } cases[] = {{RussianFormatSettings(), u','}, {EnglishFormatSettings(), u'.'}};
    for (const auto &c : cases) {
        const TFormatSettingsScope scope(c.settings);
        const TOraRowSetPtr rows = Run(QStringLiteral("GET_POS_CARD_TRN_ITEMS"), CardTrn(QString(), 0));
        const int text = rows->ColumnIndex(QStringLiteral("TYPE_DISCOUNT"));
        ASSERT_GE(text, 0);
        ASSERT_FALSE(rows->Rows.isEmpty());
        // Digits, the separator escaped so that '.' matches only itself, exactly two decimals,
        // then either a percent sign or a space and a unit word.
        const QRegularExpression form(QStringLiteral("^\\d+\\%1\\d\\d(%| \\S+)$").arg(c.separator));
        int percents = 0;
        for (const QVariantList &row : rows->Rows) {
            const QString value = row.value(text).toString();
            EXPECT_TRUE(form.match(value).hasMatch()) << value.toStdString();
            // The bool adds one for each percent discount, so the two checks below require both
            // percent and money forms among the lines.
            percents += value.endsWith(u'%');
        }
        EXPECT_GT(percents, 0);
        EXPECT_LT(percents, rows->Rows.size()) << "some lines carry a discount in money";
    }
}

TEST_F(PosWorkLineAgentPacksTest, UnknownCodesFailTheCallNamingThem)
{
    // An interval code the procedure does not know is refused, and so is an order code outside its
    // known columns.
    EXPECT_THROW(Run(QStringLiteral("GET_POS_CARD_TRN_ITEMS"), CardTrn(QStringLiteral("WEEK"), 0)), EOraError);
    EXPECT_THROW(Run(QStringLiteral("GET_POS_CARD_TRN_ITEMS"), CardTrn(QStringLiteral("DAY"), 0, QStringLiteral("ID; DROP"))),
                 EOraError);
}

TEST_F(PosWorkLineAgentPacksTest, AgentTurnoverByPointOfServiceAndServiceWithItsTax)
{
    const TOraRowSetPtr rows = Run(QStringLiteral("GET_AGENT_POS_SERVICE_BALANSE"), {{QStringLiteral("PID_GRPOS"), 1}});
    const QVariantList direct = Direct(QStringLiteral("L.ID_POS IN (SELECT ID_POS FROM POS_GROUP_ITEM WHERE ID_GROUP = 1)"));
    ASSERT_GT(direct.value(0).toInt(), 0);
    ExpectSums(*rows, direct, QStringLiteral("group 1"));
    // Tax contained in a gross sum: sum × rate / (100 + rate), rounded to two places per point and
    // service before summing; 120.00 at rate 20 gives 20.00. The 0.005 tolerance allows half a
    // kopek of rounding drift.
    const double tax = Select(QStringLiteral("SELECT SUM(T) FROM (SELECT ROUND(SUM(L.AFTER_SUMPRICE) * S.NDS / (100.0 + S.NDS), 2) AS T "
                                             "FROM SERVICING_LINE L JOIN SERVICE S ON S.ID = L.ID_SERVICE "
                                             "WHERE L.ID_POS IN (SELECT ID_POS FROM POS_GROUP_ITEM WHERE ID_GROUP = 1) "
                                             "AND L.DATEOF BETWEEN '2026-11-01' AND '2026-11-20 23:59:59' "
                                             "GROUP BY L.ID_POS, L.ID_SERVICE)"))
                           .Rows.first()
                           .value(0)
                           .toDouble();
    EXPECT_NEAR(Sum(*rows, "NDS_AFTER_SUMPRICE"), tax, 0.005);
    // The rows of a point of service follow each other.
    const int pos = rows->ColumnIndex(QStringLiteral("FIELD_FOR_FIND_POS"));
    // Records each key when it changes; meeting a key again after another key means the point's
    // rows were split.
    QStringList seen;
    for (const QVariantList &row : rows->Rows) {
        const QString key = row.value(pos).toString();
        if (seen.isEmpty() || seen.last() != key) {
            EXPECT_FALSE(seen.contains(key)) << key.toStdString();
            seen << key;
        }
    }
}

TEST_F(PosWorkLineAgentPacksTest, RoundingOnTheServer)
{
    struct TCase {
        QVariant Value;
        QVariant Digits;
        QVariant Expected;
    };
    // The expectations pin decimal half-away-from-zero rounding: 2.675 gives 2.68 although its
    // binary double lies just below, and -1.005 gives -1.01; a null value or a null digit count
    // yields null.
    const TCase cases[] = {{2.675, 2, 2.68},          {-1.005, 2, -1.01},       {0.125, 2, 0.13},
                           {1234.5, 0, 1235.0},       {0.004999, 2, 0.0},       {QVariant(), 2, QVariant()},
                           {1.5, QVariant(), QVariant()}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Value.toString().toStdString() + " " + c.Digits.toString().toStdString());
        const QVariant result = Round(c.Value, c.Digits);
        // Nullness is compared first, so a null result is never read as 0.0 against a numeric
        // expectation.
        EXPECT_EQ(result.isNull(), c.Expected.isNull());
        if (!c.Expected.isNull()) {
            EXPECT_DOUBLE_EQ(result.toDouble(), c.Expected.toDouble());
        }
    }
}

} // namespace
