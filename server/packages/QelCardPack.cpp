// The card plug-in's server procedures (QEL_CARD_PACK): the report cursors over
// the cards of the "card_sel" list that the card window sends before each
// report, computed from the servicing lines, the bonus movements and the cards.

#include "server/ServerPackages.h"
#include "server/packages/PackageUtil.h"
#include "server/packages/ReportScope.h"

namespace ServerPkg {
namespace {

const QString kPack = QStringLiteral("QEL_CARD_PACK");
const QString kCardSel = QStringLiteral("card_sel");

// `column` is one of the cards the window chose for the report.
TSqlCondition ChosenCard(const QString &column)
{
    return {QStringLiteral("%1 IN (SELECT ID FROM X$ARRAY WHERE DATA_TYPE = ?)").arg(column), {kCardSel}};
}

// GET_CARD_TURN_GOODS_AND_OIL: per chosen card with a line of the period, the
// turnover of the services of the "oil" list and of the "good" list (an empty
// list stands for every service) and of both together. A line of a service in
// both lists counts once in the total. *_AMOUNT_TRN counts servicings,
// OIL_AMOUNT sums quantities; *_DIS_PERCENT is the discount's share of the sum
// before discount in percent (null without a sum).
void GetCardTurnGoodsAndOil(TOraCall &call)
{
    const TPeriod period = CallPeriod(call);
    TSqlCondition where = ChosenCard(QStringLiteral("L.CARD"));
    where.And({QStringLiteral("L.DATEOF BETWEEN ? AND ?"), {period.Start, period.End}});
    const TSqlCondition oil = InListOrAll(QStringLiteral("L.ID_SERVICE"), QStringLiteral("oil"));
    const TSqlCondition good = InListOrAll(QStringLiteral("L.ID_SERVICE"), QStringLiteral("good"));
    QVariantList binds;
    binds << oil.Binds << good.Binds << where.Binds;
    const QString percent = QStringLiteral("CASE WHEN SUM(%1BEFORE) <> 0 THEN ROUND(SUM(%1DISCOUNT) * 100.0 / SUM(%1BEFORE), 2) END");
    const QString sql = QStringLiteral(
        "WITH T AS ("
        "  SELECT L.CARD, L.ID_SERVICING, L.AMOUNT, L.BEFORE_SUMPRICE, L.DISCOUNT, "
        "         CASE WHEN %1 THEN 1 ELSE 0 END AS IS_OIL, CASE WHEN %2 THEN 1 ELSE 0 END AS IS_GOOD "
        "    FROM SERVICING_LINE L WHERE %3), "
        "U AS (SELECT CARD, ID_SERVICING, IS_OIL, IS_GOOD, "
        "             CASE WHEN IS_OIL = 1 THEN AMOUNT END AS OIL_AMOUNT, "
        "             CASE WHEN IS_OIL = 1 THEN BEFORE_SUMPRICE END AS OIL_BEFORE, "
        "             CASE WHEN IS_OIL = 1 THEN DISCOUNT END AS OIL_DISCOUNT, "
        "             CASE WHEN IS_GOOD = 1 THEN BEFORE_SUMPRICE END AS GOOD_BEFORE, "
        "             CASE WHEN IS_GOOD = 1 THEN DISCOUNT END AS GOOD_DISCOUNT, "
        "             BEFORE_SUMPRICE AS ALL_BEFORE, DISCOUNT AS ALL_DISCOUNT "
        "        FROM T WHERE IS_OIL = 1 OR IS_GOOD = 1) "
        "SELECT CARD AS GRAPH_NUM, "
        "       COUNT(DISTINCT CASE WHEN IS_OIL = 1 THEN ID_SERVICING END) AS OIL_AMOUNT_TRN, "
        "       ROUND(NVL(SUM(OIL_AMOUNT), 0), 3) AS OIL_AMOUNT, ROUND(NVL(SUM(OIL_BEFORE), 0), 2) AS OIL_BEFORE_SUMPRICE, "
        "       ROUND(NVL(SUM(OIL_DISCOUNT), 0), 2) AS OIL_DISCOUNT, %4 AS OIL_DIS_PERCENT, "
        "       COUNT(DISTINCT CASE WHEN IS_GOOD = 1 THEN ID_SERVICING END) AS GOOD_AMOUNT_TRN, "
        "       ROUND(NVL(SUM(GOOD_BEFORE), 0), 2) AS GOOD_BEFORE_SUMPRICE, ROUND(NVL(SUM(GOOD_DISCOUNT), 0), 2) AS GOOD_DISCOUNT, "
        "       %5 AS GOOD_DIS_PERCENT, "
        "       COUNT(DISTINCT ID_SERVICING) AS ALL_AMOUNT_TRN, ROUND(SUM(ALL_BEFORE), 2) AS ALL_BEFORE_SUMPRICE, "
        "       ROUND(SUM(ALL_DISCOUNT), 2) AS ALL_DISCOUNT, %6 AS ALL_DIS_PERCENT "
        "  FROM U GROUP BY CARD ORDER BY CARD")
                            .arg(oil.Sql, good.Sql, where.Sql, percent.arg(QStringLiteral("OIL_")),
                                 percent.arg(QStringLiteral("GOOD_")), percent.arg(QStringLiteral("ALL_")));
    call.SetCursor(QStringLiteral("DATASET"), call.Query(sql, binds));
}

} // namespace

void RegisterCardReportPacks()
{
    auto &r = TOraProcRegistry::Instance();
    r.Register({kPack, QStringLiteral("GET_CARD_TURN_GOODS_AND_OIL"),
                {In(QStringLiteral("PDATEOFSTART"), TOraDataType::Date), In(QStringLiteral("PDATEOFEND"), TOraDataType::Date),
                 Out(QStringLiteral("DATASET"), TOraDataType::Cursor)},
                GetCardTurnGoodsAndOil});
}

} // namespace ServerPkg
