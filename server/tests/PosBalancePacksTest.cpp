// The point-of-service totals procedures on a demo database against direct sums
// over SERVICING_LINE: per object and member, per service, per price, per card and
// per discount percent, with their orders, options and refusals.

#include "PosPackFixture.h"

#include <QSet>

#include <cmath>

namespace {

// Adds nothing to PosPackFixture, so each test here gets its helpers: Run merges overrides over
// the demo-period defaults, Direct gives the count and four sums of matching lines, and Sum and
// ExpectSums total cursor columns.
class PosBalancePacksTest : public PosPackFixture {};

// Picks the lines of every point of service in group 1. The IS_GROUP = 1 cases use it as their
// direct condition, so that Direct and the group-count query see the same lines as the group call.
const QString kGroup1 = QStringLiteral("L.ID_POS IN (SELECT ID_POS FROM POS_GROUP_ITEM WHERE ID_GROUP = 1)");

TEST_F(PosBalancePacksTest, EveryProcedureTotalsTheLinesOfItsObject)
{
    // Each case pairs a procedure and its overrides with an SQL condition that selects the same
    // lines directly, and with the GROUP BY key whose distinct values give the expected number of
    // cursor rows.
    struct Case {
        const char *Proc;
        QVariantMap Args;
        QString Condition;
        int KeyColumns; // distinct keys of the direct grouping; -1: one row
        // Pasted as the GROUP BY list of the row-count query. Each distinct combination of these
        // expressions is one expected row. It is unused when KeyColumns is negative.
        const char *Key;
    };
    // The discount cases group on the percent rounded to PROUND digits: 1 by the fixture default,
    // 0 where overridden, with the service added for IS_DETAILSERVICE. The card case with GROUPBY
    // ID_SERVICE still expects one row per card and service pair.
    const Case cases[] = {
        {"GET_POS_BALANSE", {}, QStringLiteral("L.ID_POS = 1"), -1, ""},
        {"GET_POS_BALANSE", {{QStringLiteral("IS_GROUP"), 1}}, kGroup1, 1, "L.ID_POS"},
        {"GET_POS_SERVICE_BALANSE", {}, QStringLiteral("L.ID_POS = 1"), 1, "L.ID_SERVICE"},
        {"GET_POS_SERVICE_BALANSE", {{QStringLiteral("IS_GROUP"), 1}}, kGroup1, 1, "L.ID_SERVICE"},
        {"GET_POS_BASEPRICE_BALANSE", {}, QStringLiteral("L.ID_POS = 1"), 1, "L.ID_SERVICE, L.BASE_PRICE, L.AFTER_PRICE"},
        {"GET_POS_CARD_BALANSE", {}, QStringLiteral("L.ID_POS = 1"), 1, "L.CARD, L.ID_SERVICE"},
        {"GET_POS_CARD_BALANSE", {{QStringLiteral("GROUPBY"), QStringLiteral("ID_SERVICE")}, {QStringLiteral("IS_GROUP"), 1}},
         kGroup1, 1, "L.CARD, L.ID_SERVICE"},
        {"GET_POS_DISCOUNT_BALANSE", {}, QStringLiteral("L.ID_POS = 1"), 1, "ROUND(L.DISCOUNT_PERCENT, 1)"},
        {"GET_POS_DISCOUNT_BALANSE", {{QStringLiteral("IS_DETAILSERVICE"), 1}, {QStringLiteral("PROUND"), 0}},
         QStringLiteral("L.ID_POS = 1"), 1, "L.ID_SERVICE, ROUND(L.DISCOUNT_PERCENT, 0)"},
    };
    for (const Case &c : cases) {
        // Label appended to every failure message so that a failing case can be told apart from
        // the others.
        const QString what = QLatin1String(c.Proc) + QLatin1Char(' ') + c.Condition;
        const TOraRowSetPtr rows = Run(QLatin1String(c.Proc), c.Args);
        ASSERT_TRUE(rows) << qPrintable(what);
        const QVariantList direct = Direct(c.Condition);
        // Guards against a vacuous pass: with no matching lines both sides would be null or zero
        // and would agree trivially.
        ASSERT_GT(direct.value(0).toInt(), 0) << qPrintable(what);
        // Compares the cursor's AMOUNT, BEFORE_SUMPRICE, DISCOUNT and AFTER_SUMPRICE totals with
        // Direct's rounded sums, within 0.02 each.
        ExpectSums(*rows, direct, what);
        // The expected row count is the number of groups of the direct lines. For example,
        // GET_POS_BALANSE with IS_GROUP and key L.ID_POS expects one row per group member that has
        // lines in the period.
        const int expectedRows =
            c.KeyColumns < 0 ? 1
                             : Select(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM SERVICING_LINE L WHERE "
                                                     "L.DATEOF BETWEEN '2026-11-01' AND '2026-11-20 23:59:59' AND %1 "
                                                     "GROUP BY %2)")
                                          .arg(c.Condition, QLatin1String(c.Key)))
                                   .Rows.first()
                                   .value(0)
                                   .toInt();
        EXPECT_EQ(rows->Rows.size(), expectedRows) << qPrintable(what);
    }
}

TEST_F(PosBalancePacksTest, TotalsOfAnObjectWithoutLinesAreNullAndAGroupListsItsMembers)
{
    // A period without servicings: one row, null sums.
    const TOraRowSetPtr empty = Run(QStringLiteral("GET_POS_BALANSE"),
                                    {{QStringLiteral("PDATEOFSTART"), QDateTime(QDate(2020, 1, 1), QTime(0, 0))},
                                     {QStringLiteral("PDATEOFEND"), QDateTime(QDate(2020, 1, 2), QTime(0, 0))}});
    // A period with no servicings still yields exactly one row, not an empty cursor.
    ASSERT_EQ(empty->Rows.size(), 1);
    // The sum in that row is null rather than zero.
    EXPECT_TRUE(empty->Rows.first().value(empty->ColumnIndex(QStringLiteral("BEFORE_SUMPRICE"))).isNull());
    // Without IS_GROUP the cursor has no member-name column.
    EXPECT_LT(empty->ColumnIndex(QStringLiteral("SUBPOS_FULLNAME")), 0);

    // The group call has one row per member, identified by its FIELD_FOR_FIND value.
    const TOraRowSetPtr group = Run(QStringLiteral("GET_POS_BALANSE"), {{QStringLiteral("IS_GROUP"), 1}});
    const int find = group->ColumnIndex(QStringLiteral("SUBPOS_FIELD_FOR_FIND"));
    const int name = group->ColumnIndex(QStringLiteral("SUBPOS_FULLNAME"));
    ASSERT_GE(find, 0);
    ASSERT_GE(name, 0);
    // Each row's find key must name exactly one V_QEL_POS row. That row's FULLNAME must equal the
    // row's member name, and its ID gives the lines whose after-sum must match within 0.005, a
    // tighter bound than the 0.02 of ExpectSums.
    for (const QVariantList &row : group->Rows) {
        const QString key = row.value(find).toString();
        const TOraRowSet member =
            Select(QStringLiteral("SELECT FULLNAME, ID FROM V_QEL_POS WHERE FIELD_FOR_FIND = '%1'").arg(key));
        ASSERT_EQ(member.Rows.size(), 1) << qPrintable(key);
        EXPECT_EQ(row.value(name).toString(), member.Rows.first().value(0).toString());
        // Index 4 of Direct's row is the rounded sum after discount.
        const QVariantList direct = Direct(QStringLiteral("L.ID_POS = %1").arg(member.Rows.first().value(1).toInt()));
        EXPECT_NEAR(row.value(group->ColumnIndex(QStringLiteral("AFTER_SUMPRICE"))).toDouble(), direct.value(4).toDouble(), 0.005);
    }

    // The discount range of the totals.
    const TOraRowSetPtr range =
        Run(QStringLiteral("GET_POS_BALANSE"), {{QStringLiteral("P_PERCENT_FROM"), 1}, {QStringLiteral("P_PERCENT_TO"), 3}});
    // Both ends of the percent range are inclusive, like the BETWEEN in the direct condition.
    ExpectSums(*range, Direct(QStringLiteral("L.ID_POS = 1 AND L.DISCOUNT_PERCENT BETWEEN 1 AND 3")), QStringLiteral("range"));
}

TEST_F(PosBalancePacksTest, CardScopeGoodsRuleAndServiceListApplyWhereDeclared)
{
    // Point of service 5 belongs to the other emitent: the own-emitent scope keeps only
    // its cards.
    ExpectSums(*Run(QStringLiteral("GET_POS_SERVICE_BALANSE"), {{QStringLiteral("PID_POS"), 5}, {QStringLiteral("PTYPECRD"), 3}}),
               Direct(QStringLiteral("L.ID_POS = 5 AND K.EMITENT_ID = P.EMITENT_ID")), QStringLiteral("scope"));
    // With P_SEPARATE_IBS_TRN at 0 the lines of 'good' services drop out; with 1 every line of the
    // point counts.
    ExpectSums(*Run(QStringLiteral("GET_POS_CARD_BALANSE"), {{QStringLiteral("P_SEPARATE_IBS_TRN"), 0}}),
               Direct(QStringLiteral("L.ID_POS = 1 AND S.SERVICE_TYPE <> 'good'")), QStringLiteral("without goods"));
    ExpectSums(*Run(QStringLiteral("GET_POS_CARD_BALANSE"), {{QStringLiteral("P_SEPARATE_IBS_TRN"), 1}}),
               Direct(QStringLiteral("L.ID_POS = 1")), QStringLiteral("with goods"));
    // The prices procedure declares no card scope: every card counts whatever is sent.
    ExpectSums(*Run(QStringLiteral("GET_POS_BASEPRICE_BALANSE"), {{QStringLiteral("PID_POS"), 5}, {QStringLiteral("PTYPECRD"), 3}}),
               Direct(QStringLiteral("L.ID_POS = 5")), QStringLiteral("prices"));

    // A SERVICE row with ID 5 in QEL.X$ARRAY restricts the next call to the lines of service 5.
    m_session->Execute(QStringLiteral("INSERT INTO QEL.X$ARRAY (DATA_TYPE, ID, FIELD_FOR_FIND) VALUES ('SERVICE', 5, '5')"), {});
    ExpectSums(*Run(QStringLiteral("GET_POS_DISCOUNT_BALANSE")), Direct(QStringLiteral("L.ID_POS = 1 AND L.ID_SERVICE = 5")),
               QStringLiteral("service list"));
    // The list stays in the session until deleted. The deletion keeps it from narrowing any later
    // call in this test.
    m_session->Execute(QStringLiteral("DELETE FROM QEL.X$ARRAY"), {});
}

// Sums that carry a third decimal (0.005 added to every line of point of
// service 1): the rows of the turnover per object, per member, per service and
// per price add up to the lines exactly, so that a report that adds them and
// rounds its total once shows the lines' own total, whichever report it is.
TEST_F(PosBalancePacksTest, RowsAddUpExactlyToTheLinesWhenSumsCarryAThirdDecimal)
{
    // Every point-1 line gains a third decimal in its money sums and a fourth in AMOUNT, so any
    // premature rounding or binary error in the procedures shows up in the totals. DISCOUNT is
    // left as it is.
    m_session->Execute(QStringLiteral("UPDATE SERVICING_LINE SET BEFORE_SUMPRICE = BEFORE_SUMPRICE + 0.005, "
                                      "AFTER_SUMPRICE = AFTER_SUMPRICE + 0.005, AMOUNT = AMOUNT + 0.0005 WHERE ID_POS = 1"),
                       {});
    // Thousandths of money and ten-thousandths of quantities: whole numbers that add exactly.
    const auto units = [](double value, int decimals) { return std::llround(value * std::pow(10.0, decimals)); };
    // Each checked column, with the number of decimals its units are counted in.
    const struct {
        const char *Column;
        int Decimals;
    } columns[] = {{"AMOUNT", 4}, {"BEFORE_SUMPRICE", 3}, {"DISCOUNT", 3}, {"AFTER_SUMPRICE", 3}};
    const struct {
        const char *Proc;
        QVariantMap Args;
        QString Condition;
    } cases[] = {
        {"GET_POS_BALANSE", {}, QStringLiteral("L.ID_POS = 1")},
        {"GET_POS_BALANSE", {{QStringLiteral("IS_GROUP"), 1}}, kGroup1},
        {"GET_POS_SERVICE_BALANSE", {}, QStringLiteral("L.ID_POS = 1")},
        {"GET_POS_SERVICE_BALANSE", {{QStringLiteral("IS_GROUP"), 1}}, kGroup1},
        {"GET_POS_BASEPRICE_BALANSE", {}, QStringLiteral("L.ID_POS = 1")},
    };
    for (const auto &c : cases) {
        const TOraRowSetPtr rows = Run(QLatin1String(c.Proc), c.Args);
        ASSERT_TRUE(rows) << c.Proc;
        for (const auto &column : columns) {
            // The join with CARD keeps only lines whose card exists, the same lines the direct
            // sums use.
            const TOraRowSet lines = Select(QStringLiteral("SELECT L.%1 FROM SERVICING_LINE L JOIN CARD K ON K.NAME = L.CARD "
                                                           "WHERE L.DATEOF BETWEEN '2026-11-01' AND '2026-11-20 23:59:59' AND %2")
                                                .arg(QLatin1String(column.Column), c.Condition));
            // The expected total is the sum of each line's own units, added as integers so no
            // rounding enters.
            qint64 expected = 0;
            for (const QVariantList &line : lines.Rows)
                expected += units(line.value(0).toDouble(), column.Decimals);
            const int index = rows->ColumnIndex(QLatin1String(column.Column));
            qint64 total = 0;
            // Every cursor row must round-trip through its decimal text. For example,
            // 0.30000000000000004 fails with 3 decimals, because "0.300" reads back as 0.3.
            for (const QVariantList &row : rows->Rows) {
                // Each sum is the number nearest to its decimal, without binary noise.
                const double value = row.value(index).toDouble();
                EXPECT_EQ(value, QString::number(value, 'f', column.Decimals).toDouble())
                    << c.Proc << ' ' << column.Column << ": " << qPrintable(QString::number(value, 'g', 17));
                // Row units are added as integers and must equal the lines' units exactly, with no
                // tolerance.
                total += units(value, column.Decimals);
            }
            EXPECT_EQ(total, expected) << c.Proc << ' ' << column.Column << ' ' << qPrintable(c.Condition);
        }
    }
}

TEST_F(PosBalancePacksTest, OrdersAndRoundingFollowTheirParameters)
{
    // By card: card numbers never go down; by service: service names never go down.
    const TOraRowSetPtr byCard = Run(QStringLiteral("GET_POS_CARD_BALANSE"));
    // Card numbers are compared as integers, so the order checked is numeric, not textual.
    const int card = byCard->ColumnIndex(QStringLiteral("GRAPH_NUM"));
    for (int i = 1; i < byCard->Rows.size(); ++i)
        EXPECT_LE(byCard->Rows[i - 1].value(card).toLongLong(), byCard->Rows[i].value(card).toLongLong());
    // The lower-case GROUPBY value is expected to be accepted like its upper-case form.
    const TOraRowSetPtr byService = Run(QStringLiteral("GET_POS_CARD_BALANSE"), {{QStringLiteral("GROUPBY"), QStringLiteral("id_service")}});
    const int service = byService->ColumnIndex(QStringLiteral("SERVICE"));
    for (int i = 1; i < byService->Rows.size(); ++i)
        EXPECT_LE(byService->Rows[i - 1].value(service).toString(), byService->Rows[i].value(service).toString());
    // Both groupings cover the same lines, so their transaction counts must agree; the next line
    // makes sure the count is not zero.
    EXPECT_NEAR(Sum(*byCard, "TRN_COUNT"), Sum(*byService, "TRN_COUNT"), 0.5);
    EXPECT_GT(Sum(*byCard, "TRN_COUNT"), 0);

    // Percents are rounded to PROUND digits and are distinct.
    for (int digits : {0, 1, 2}) {
        // For each PROUND of 0, 1 or 2, every percent scaled by ten to that power must lie within
        // 1e-6 of an integer. For example, with 1 digit 2.5 gives 25.
        const TOraRowSetPtr rows = Run(QStringLiteral("GET_POS_DISCOUNT_BALANSE"), {{QStringLiteral("PROUND"), digits}});
        const int c = rows->ColumnIndex(QStringLiteral("DISCOUNT_PERCENT"));
        QSet<QString> seen;
        for (const QVariantList &row : rows->Rows) {
            const double p = row.value(c).toDouble();
            EXPECT_NEAR(p * std::pow(10, digits), std::round(p * std::pow(10, digits)), 1e-6) << digits;
            // Percents are compared through QString::number text, so two rows with the same
            // rounded percent count as a repeat.
            EXPECT_FALSE(seen.contains(QString::number(p))) << p;
            seen.insert(QString::number(p));
        }
    }
    // With IS_DETAILSERVICE the cursor gains the service id and name columns.
    const TOraRowSetPtr detail = Run(QStringLiteral("GET_POS_DISCOUNT_BALANSE"), {{QStringLiteral("IS_DETAILSERVICE"), 1}});
    EXPECT_GE(detail->ColumnIndex(QStringLiteral("SERVICE_ID")), 0);
    EXPECT_GE(detail->ColumnIndex(QStringLiteral("SERVICE_NAME")), 0);

    struct Bad {
        const char *Proc;
        const char *Param;
        QVariant Value;
    };
    // Each value must be refused: a GROUPBY carrying extra statement text, PROUND of 6, a null
    // PROUND and a null PID_POS.
    const Bad bads[] = {{"GET_POS_CARD_BALANSE", "GROUPBY", QStringLiteral("CARD; DROP TABLE CARD")},
                        {"GET_POS_DISCOUNT_BALANSE", "PROUND", 6},
                        {"GET_POS_DISCOUNT_BALANSE", "PROUND", QVariant()},
                        {"GET_POS_SERVICE_BALANSE", "PID_POS", QVariant()}};
    // A call that returns counts as a failure. A thrown error passes only if its message names the
    // offending parameter.
    for (const Bad &b : bads) {
        try {
            Run(QLatin1String(b.Proc), {{QLatin1String(b.Param), b.Value}});
            ADD_FAILURE() << b.Proc << ' ' << b.Param;
        } catch (const std::exception &e) {
            EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QLatin1String(b.Param)), -1) << e.what();
        }
    }
}

} // namespace
