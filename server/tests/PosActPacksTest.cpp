// The cards served more often in a day than a threshold and the turnover of a
// group's members for the act of services, on a demo database against direct
// counts and sums; the small currency unit of the parameter packages.

#include "PosPackFixture.h"

namespace {

class PosActPacksTest : public PosPackFixture {
protected:
    // Three more servicings of the card of servicing 1 at its point of service on its day,
    // so that at least one card is served several times a day.
    void AddRepeatedServicings()
    {
        // Each copy of the earliest servicing at point 1 in the period moves i minutes later and
        // adds i to the check number. The card then has at least four servicings that day.
        m_session->StartTransaction();
        for (int i = 1; i <= 3; ++i)
            m_session->Execute(QStringLiteral("INSERT INTO SERVICING (DATEOF, CARD, CLIENT_ID, ID_POS, TERMINAL, ID_WORKLINE, "
                                              "  SHIFT_NUM, CHECK_NUM, ID_OPERATION, ID_PAYMENT, ID_CAUSE) "
                                              "SELECT datetime(DATEOF, '+%1 minutes'), CARD, CLIENT_ID, ID_POS, TERMINAL, "
                                              "  ID_WORKLINE, SHIFT_NUM, CHECK_NUM + %1, ID_OPERATION, ID_PAYMENT, ID_CAUSE "
                                              "  FROM SERVICING WHERE ID = (SELECT MIN(ID) FROM SERVICING WHERE ID_POS = 1 "
                                              "   AND DATEOF BETWEEN '2026-11-01' AND '2026-11-20 23:59:59')")
                                   .arg(i),
                               {});
    }

    // Defaults are PGRP_BY 0 and PCNT_DIF 2. QVariantMap::insert replaces a default when the same
    // key is given in overrides.
    TOraRowSetPtr More2(const QVariantMap &overrides)
    {
        QVariantMap args{{QStringLiteral("PGRP_BY"), 0}, {QStringLiteral("PCNT_DIF"), 2}};
        for (auto it = overrides.begin(); it != overrides.end(); ++it)
            args.insert(it.key(), it.value());
        return Run(QStringLiteral("GET_POS_CARD_TRN_MORE2"), args);
    }

    // Defaults are point 1, PID_EMIT_CLN -1, 1 to 20 November 2026, other clients included, no
    // card group and sorting 1. Each override replaces the matching default.
    TOraRowSetPtr Act(const QVariantMap &overrides)
    {
        QVariantMap args{{QStringLiteral("PID_POS"), 1},
                         {QStringLiteral("PID_EMIT_CLN"), -1},
                         {QStringLiteral("PDATEOFSTART"), QDateTime(QDate(2026, 11, 1), QTime(0, 0))},
                         {QStringLiteral("PDATEOFEND"), QDateTime(QDate(2026, 11, 20), QTime(23, 59, 59))},
                         {QStringLiteral("P_INCLUDE_OTHER"), 1},
                         {QStringLiteral("P_USE_CARD_GROUP"), 0},
                         {QStringLiteral("P_TYPE_SORTING"), 1}};
        for (auto it = overrides.begin(); it != overrides.end(); ++it)
            args.insert(it.key(), it.value());
        const TProcDecl *decl =
            TOraProcRegistry::Instance().Find(QStringLiteral("QEL_REPORT_PACK"), QStringLiteral("GET_GRPOS_SERVICE_BALANCE"));
        TOraCall call(*m_session, decl->FullName());
        // Only non-Out parameters get an argument. A name missing from args gets a null QVariant
        // from QMap::value.
        for (const TProcParamDecl &p : decl->Params)
            if (p.Direction != TParamDirection::Out)
                call.SetArg(p.Name, args.value(p.Name));
        m_session->RunProcedure(*decl, call, decl->FullName());
        return call.OutCursor(QStringLiteral("RESULT"));
    }

    // Direct counterpart of the act: the number of distinct point/service pairs, plus rounded
    // before and after sums, over group 1's lines in the period. CARD is joined as K and POS as P
    // so that a condition can filter on either.
    QVariantList DirectAct(const QString &condition)
    {
        return Select(QStringLiteral("SELECT COUNT(DISTINCT L.ID_POS || '/' || L.ID_SERVICE), ROUND(SUM(L.BEFORE_SUMPRICE), 2), "
                                     "       ROUND(SUM(L.AFTER_SUMPRICE), 2) "
                                     "  FROM SERVICING_LINE L JOIN CARD K ON K.NAME = L.CARD JOIN POS P ON P.ID = L.ID_POS "
                                     " WHERE L.DATEOF BETWEEN '2026-11-01' AND '2026-11-20 23:59:59' "
                                     "   AND L.ID_POS IN (SELECT ID_POS FROM POS_GROUP_ITEM WHERE ID_GROUP = 1) AND %1")
                          .arg(condition))
            .Rows.first();
    }
};

TEST_F(PosActPacksTest, CardsAboveTheThresholdPerDayMatchTheServicingsAndEqualDoesNotPass)
{
    AddRepeatedServicings();
    // For each threshold, the direct query counts the card-days with more than limit servicings
    // and adds up their servicings. The procedure's row count and CNT_PER_DAY total must equal
    // these.
    for (const int limit : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(limit);
        const TOraRowSetPtr rows = More2({{QStringLiteral("PCNT_DIF"), limit}});
        ASSERT_TRUE(rows);
        const QVariantList direct =
            Select(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(N), 0), COALESCE(MIN(N), 0) FROM (SELECT COUNT(*) AS N "
                                  "  FROM SERVICING WHERE ID_POS = 1 AND DATEOF BETWEEN '2026-11-01' AND '2026-11-20 23:59:59' "
                                  " GROUP BY CARD, date(DATEOF) HAVING COUNT(*) > %1)")
                       .arg(limit))
                .Rows.first();
        EXPECT_EQ(rows->Rows.size(), direct.value(0).toInt());
        EXPECT_EQ(int(Sum(*rows, "CNT_PER_DAY")), direct.value(1).toInt());
        // Every count is above the threshold: equal does not pass.
        const int cnt = rows->ColumnIndex(QStringLiteral("CNT_PER_DAY"));
        for (const QVariantList &row : rows->Rows)
            EXPECT_GT(row.value(cnt).toInt(), limit);
        // At limit 3 the card given four servicings by AddRepeatedServicings must still appear.
        if (limit == 3) {
            EXPECT_GE(rows->Rows.size(), 1); // the card with four servicings that day
        }
    }
    // Days at 00:00, cards as text, ordered by card then day or by day then card.
    for (const int groupBy : {0, 1}) {
        const TOraRowSetPtr rows = More2({{QStringLiteral("PCNT_DIF"), 0}, {QStringLiteral("PGRP_BY"), groupBy}});
        const int card = rows->ColumnIndex(QStringLiteral("GRAPH_NUM"));
        const int day = rows->ColumnIndex(QStringLiteral("DATEOF"));
        ASSERT_GT(rows->Rows.size(), 1);
        for (int i = 1; i < rows->Rows.size(); ++i) {
            const QVariantList &a = rows->Rows.at(i - 1);
            const QVariantList &b = rows->Rows.at(i);
            EXPECT_EQ(b.value(day).toDateTime().time(), QTime(0, 0));
            const auto cardOf = [&](const QVariantList &r) { return r.value(card).toLongLong(); };
            if (groupBy == 0) {
                // Grouping 0 needs a strict card-then-day order, with cards compared as integers.
                // Grouping 1 only needs days that do not decrease.
                EXPECT_TRUE(cardOf(a) < cardOf(b) || (cardOf(a) == cardOf(b) && a.value(day).toDateTime() < b.value(day).toDateTime()));
            } else {
                EXPECT_LE(a.value(day).toDateTime(), b.value(day).toDateTime());
            }
        }
    }
}

TEST_F(PosActPacksTest, CardDayCountRefusesAnUnknownGroupingAndANullThreshold)
{
    // A grouping other than 0 or 1, and a null threshold, must both raise EOraError.
    EXPECT_THROW(More2({{QStringLiteral("PGRP_BY"), 2}}), EOraError);
    EXPECT_THROW(More2({{QStringLiteral("PCNT_DIF"), QVariant()}}), EOraError);
}

TEST_F(PosActPacksTest, GroupTurnoverFollowsTheActSelection)
{
    // Takes a client and a card from group 1's lines in the period, so the one-client and one-card
    // cases have turnover to compare.
    const auto client = Select(QStringLiteral("SELECT K.CLIENT_ID FROM SERVICING_LINE L JOIN CARD K ON K.NAME = L.CARD "
                                              " WHERE L.ID_POS IN (SELECT ID_POS FROM POS_GROUP_ITEM WHERE ID_GROUP = 1) "
                                              "   AND L.DATEOF BETWEEN '2026-11-01' AND '2026-11-20 23:59:59' LIMIT 1"))
                            .Rows.first()
                            .value(0);
    const auto card = Select(QStringLiteral("SELECT L.CARD FROM SERVICING_LINE L "
                                            " WHERE L.ID_POS IN (SELECT ID_POS FROM POS_GROUP_ITEM WHERE ID_GROUP = 1) "
                                            "   AND L.DATEOF BETWEEN '2026-11-01' AND '2026-11-20 23:59:59' LIMIT 1"))
                          .Rows.first()
                          .value(0);
    // What labels the trace. Args overrides Act's defaults. Condition is the matching filter for
    // DirectAct. List is the X$ARRAY data type, and an empty List means no row is inserted. Id is
    // the listed key.
    struct Case {
        const char *What;
        QVariantMap Args;
        QString Condition;
        QString List; // X$ARRAY rows: data type
        QVariant Id;
    };
    const Case cases[] = {
        {"all", {}, QStringLiteral("1 = 1"), {}, {}},
        {"own clients only", {{QStringLiteral("P_INCLUDE_OTHER"), 0}}, QStringLiteral("K.EMITENT_ID = P.EMITENT_ID"), {}, {}},
        {"emitent 2", {{QStringLiteral("PID_EMIT_CLN"), 2}}, QStringLiteral("K.EMITENT_ID = 2"), {}, {}},
        {"one client", {}, QStringLiteral("K.CLIENT_ID = %1").arg(client.toString()), QStringLiteral("ACT_CLNT"), client},
        {"one card", {{QStringLiteral("P_USE_CARD_GROUP"), 1}}, QStringLiteral("L.CARD = %1").arg(card.toString()),
         QStringLiteral("ACT_CARD"), card},
        // The card list counts only with the card-group flag.
        {"card list unused", {}, QStringLiteral("1 = 1"), QStringLiteral("ACT_CARD"), card},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // X$ARRAY is emptied before every case so one case's list row cannot restrict the next
        // case.
        m_session->Execute(QStringLiteral("DELETE FROM X$ARRAY"), {});
        if (!c.List.isEmpty())
            m_session->Execute(QStringLiteral("INSERT INTO X$ARRAY (DATA_TYPE, ID, SUB_ID, FIELD_FOR_FIND) VALUES (?, ?, 0, ?)"), {c.List, c.Id, c.Id.toString()});
        const TOraRowSetPtr rows = Act(c.Args);
        ASSERT_TRUE(rows);
        const QVariantList direct = DirectAct(c.Condition);
        // The direct count must be positive so the comparison that follows is not satisfied by two
        // empty results.
        ASSERT_GT(direct.value(0).toInt(), 0);
        EXPECT_EQ(rows->Rows.size(), direct.value(0).toInt());
        EXPECT_NEAR(Sum(*rows, "BEFORE_SUMPRICE"), direct.value(1).toDouble(), 0.02);
        EXPECT_NEAR(Sum(*rows, "SUMPRICE"), direct.value(2).toDouble(), 0.02);
    }
    // Emptied again so the sorting checks run over the unrestricted act.
    m_session->Execute(QStringLiteral("DELETE FROM X$ARRAY"), {});
    // Sorting 1 keeps each member's rows together; 0 orders by service first.
    for (const int sorting : {1, 0}) {
        const TOraRowSetPtr rows = Act({{QStringLiteral("P_TYPE_SORTING"), sorting}});
        const int pos = rows->ColumnIndex(QStringLiteral("ID_POS"));
        const int service = rows->ColumnIndex(QStringLiteral("ID_SERVICE"));
        for (int i = 1; i < rows->Rows.size(); ++i) {
            // Sorting 1 needs ID_POS to not decrease. Sorting 0 needs ID_SERVICE to not decrease.
            const int first = sorting == 1 ? pos : service;
            EXPECT_LE(rows->Rows.at(i - 1).value(first).toInt(), rows->Rows.at(i).value(first).toInt()) << sorting;
        }
    }
}

TEST_F(PosActPacksTest, BothParameterPackagesNameTheSmallCurrencyUnit)
{
    // Both packages must declare GET_MAIN_smlMES and return the same unit text.
    for (const char *pack : {"PARAM_PACK", "PC_PARAM_PACK"}) {
        const TProcDecl *decl = TOraProcRegistry::Instance().Find(QLatin1String(pack), QStringLiteral("GET_MAIN_smlMES"));
        ASSERT_TRUE(decl) << pack;
        TOraCall call(*m_session, decl->FullName());
        m_session->RunProcedure(*decl, call, decl->FullName());
        EXPECT_EQ(call.Result().toString(), QStringLiteral("коп")) << pack;
    }
}

} // namespace
