// The servicing-line procedures on a demo database against direct sums over
// SERVICING_LINE: every line with its card's emitent, and the turnover per
// service, price and discount within a percent range.

#include "PosPackFixture.h"

namespace {

// Adds nothing to PosPackFixture.
class PosLinePacksTest : public PosPackFixture {};

TEST_F(PosLinePacksTest, LinesWithTheirCardsEmitentByEmitent)
{
    // One cursor row per line. SUMPRICE must match the after-discount sum and TERMINALBONUS the
    // accrued bonus.
    for (const int pos : {1, 5}) {
        const TOraRowSetPtr rows = Run(QStringLiteral("GET_POS_TRN_OF_EMITENT"), {{QStringLiteral("PID_POS"), pos}});
        const QVariantList direct = Direct(QStringLiteral("L.ID_POS = %1").arg(pos));
        EXPECT_EQ(rows->Rows.size(), direct.value(0).toInt());
        EXPECT_NEAR(Sum(*rows, "SUMPRICE"), direct.value(4).toDouble(), 0.02);
        EXPECT_NEAR(Sum(*rows, "BEFORE_SUMPRICE"), direct.value(2).toDouble(), 0.02);
        EXPECT_NEAR(Sum(*rows, "TERMINALBONUS"),
                    Select(QStringLiteral("SELECT SUM(BONUS_ACCRUED) FROM SERVICING_LINE L WHERE L.ID_POS = %1 AND "
                                          "L.DATEOF BETWEEN '2026-11-01' AND '2026-11-20 23:59:59'").arg(pos))
                        .Rows.first().value(0).toDouble(),
                    0.02);
        // Rows must come ordered by the card's emitent, compared as integers.
        const int emitent = rows->ColumnIndex(QStringLiteral("CARD_EMITENT"));
        for (int i = 1; i < rows->Rows.size(); ++i)
            EXPECT_LE(rows->Rows[i - 1].value(emitent).toInt(), rows->Rows[i].value(emitent).toInt());
    }
    // Both emitents' cards are served at point of service 1.
    EXPECT_EQ(Select(QStringLiteral("SELECT COUNT(DISTINCT K.EMITENT_ID) FROM SERVICING_LINE L JOIN CARD K ON K.NAME = L.CARD "
                                    "WHERE L.ID_POS = 1")).Rows.first().value(0).toInt(), 2);
    // Unticked, goods transactions are left out; the goods lines are there.
    const TOraRowSetPtr noGoods = Run(QStringLiteral("GET_POS_TRN_OF_EMITENT"), {{QStringLiteral("P_SEPARATE_IBS_TRN"), 0}});
    // The goods lines exist, so P_SEPARATE_IBS_TRN at 0 must actually drop rows and sum.
    const QVariantList noGoodsDirect = Direct(QStringLiteral("L.ID_POS = 1 AND S.SERVICE_TYPE <> 'good'"));
    EXPECT_GT(Direct(QStringLiteral("L.ID_POS = 1 AND S.SERVICE_TYPE = 'good'")).value(0).toInt(), 0);
    EXPECT_EQ(noGoods->Rows.size(), noGoodsDirect.value(0).toInt());
    EXPECT_NEAR(Sum(*noGoods, "SUMPRICE"), noGoodsDirect.value(4).toDouble(), 0.02);
}

TEST_F(PosLinePacksTest, TurnoverPerServicePriceAndDiscountWithinTheRange)
{
    // Group chooses the group call. A null From, as in the third case, is expected to leave the
    // range open below, since its condition has only an upper bound.
    struct Case {
        bool Group;
        QVariant From;
        QVariant To;
        QString Condition;
    };
    const Case cases[] = {
        {false, 0, 100, QStringLiteral("L.ID_POS = 1")},
        {false, 1, 3, QStringLiteral("L.ID_POS = 1 AND L.DISCOUNT_PERCENT BETWEEN 1 AND 3")},
        {true, QVariant(), 2, QStringLiteral("L.ID_POS IN (SELECT ID_POS FROM POS_GROUP_ITEM WHERE ID_GROUP = 1) AND L.DISCOUNT_PERCENT <= 2")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Condition.toStdString());
        const TOraRowSetPtr rows = Run(QStringLiteral("GET_POS_TRN_DISCONT"), {{QStringLiteral("IS_GROUP"), c.Group ? 1 : 0},
                                                                              {QStringLiteral("P_PERCENT_FROM"), c.From},
                                                                              {QStringLiteral("P_PERCENT_TO"), c.To}});
        const QVariantList direct = Direct(c.Condition);
        ASSERT_GT(direct.value(0).toInt(), 0);
        ExpectSums(*rows, direct, c.Condition);
        // One row per service, base price, discount type and percent, and also per point of
        // service when grouping; the second argument inserts that leading key.
        const int keys = Select(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM SERVICING_LINE L WHERE "
                                               "L.DATEOF BETWEEN '2026-11-01' AND '2026-11-20 23:59:59' AND %1 "
                                               "GROUP BY %2 L.ID_SERVICE, L.BASE_PRICE, L.DISCOUNT_TYPE, L.DISCOUNT_PERCENT)")
                                    .arg(c.Condition, c.Group ? QStringLiteral("L.ID_POS,") : QString()))
                             .Rows.first().value(0).toInt();
        EXPECT_EQ(rows->Rows.size(), keys);
        // The member-name column appears only in the group call.
        EXPECT_EQ(rows->ColumnIndex(QStringLiteral("SUBPOS_FULLNAME")) >= 0, c.Group);
    }
}

} // namespace
