// The point-of-service plug-in's servicing-line procedures of QEL_REPORT_PACK:
// every line with the emitent of the card served (GET_POS_TRN_OF_EMITENT), and
// the turnover per service, price and discount (GET_POS_TRN_DISCONT). Both read
// the lines of the period at the point of service PID_POS (IS_GROUP 0) or at the
// members of the group PID_POS (IS_GROUP 1), of the services of the X$ARRAY
// service list (empty: all).

#include "server/ServerPackages.h"
#include "server/packages/PackageUtil.h"
#include "server/packages/QelPosLines.h"
#include "server/packages/ReportScope.h"

namespace ServerPkg {
namespace {

const QString kFrom = QStringLiteral("  FROM SERVICING_LINE L "
                                     "  JOIN SERVICE S ON S.ID = L.ID_SERVICE "
                                     "  JOIN V_QEL_POS P ON P.ID = L.ID_POS "
                                     "  JOIN CARD K ON K.NAME = L.CARD ");

// GET_POS_TRN_OF_EMITENT: one row per line, by the card's emitent and then by
// time; TERMINALBONUS is the bonus the line accrued.
void GetPosTrnOfEmitent(TOraCall &call)
{
    const TSqlCondition where = PosLineCondition(call);
    call.SetCursor(QStringLiteral("DATASET"),
                   call.Query(QStringLiteral("SELECT K.EMITENT_ID AS CARD_EMITENT, C.NAME AS NAME_CLIENT, L.DATEOF, "
                                             "       L.CARD AS GRAPH_NUM, L.ID_SERVICE, S.NAME AS SERVICE, L.AMOUNT, "
                                             "       L.BASE_PRICE AS BEFORE_PRICE, L.BEFORE_SUMPRICE, L.DISCOUNT, "
                                             "       L.AFTER_PRICE AS PRICE, L.AFTER_SUMPRICE AS SUMPRICE, "
                                             "       L.BONUS_ACCRUED AS TERMINALBONUS "
                                             "%1 JOIN CLIENT C ON C.ID = K.CLIENT_ID WHERE %2 "
                                             " ORDER BY K.EMITENT_ID, L.DATEOF, L.ID")
                                  .arg(kFrom, where.Sql),
                              where.Binds));
}

// GET_POS_TRN_DISCONT: per (member point of service,) service, base price and
// discount (type and percent) within P_PERCENT_FROM..P_PERCENT_TO (a null bound
// does not restrict), the sums; TYPE_DISCOUNT is the unit of the discount ("%"
// for the percent types 0 and 1, " " + the currency measure for the sum types).
void GetPosTrnDiscont(TOraCall &call)
{
    TSqlCondition where = PosLineCondition(call);
    where.And(PercentRange(call));
    const bool group = call.In(QStringLiteral("IS_GROUP")).toInt() == 1;
    QVariantList binds{Setting(call, QStringLiteral("CURRENCY_MEASURE"))};
    binds += where.Binds;
    call.SetCursor(
        QStringLiteral("DATASET"),
        call.Query(QStringLiteral("SELECT %1 CASE WHEN L.DISCOUNT_TYPE IN (0, 1) THEN '%' ELSE ' ' || NVL(?, '') END AS TYPE_DISCOUNT, "
                                  "       L.DISCOUNT_PERCENT, L.ID_SERVICE, S.NAME AS SERVICE, ROUND(SUM(L.AMOUNT), 3) AS AMOUNT, "
                                  "       L.BASE_PRICE, ROUND(SUM(L.BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE, "
                                  "       ROUND(SUM(L.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE, ROUND(SUM(L.DISCOUNT), 2) AS DISCOUNT "
                                  "%2 WHERE %3 "
                                  " GROUP BY %4 L.ID_SERVICE, L.BASE_PRICE, L.DISCOUNT_TYPE, L.DISCOUNT_PERCENT "
                                  " ORDER BY %5 S.NAME, L.ID_SERVICE, L.BASE_PRICE, L.DISCOUNT_TYPE, L.DISCOUNT_PERCENT")
                       .arg(group ? QStringLiteral("P.FULLNAME AS SUBPOS_FULLNAME,") : QString(), kFrom, where.Sql,
                            group ? QStringLiteral("L.ID_POS,") : QString(), group ? QStringLiteral("P.FULLNAME,") : QString()),
                   binds));
}

} // namespace

void RegisterPosLinePacks()
{
    auto &r = TOraProcRegistry::Instance();
    const QString pack = QStringLiteral("QEL_REPORT_PACK");
    r.Register({pack, QStringLiteral("GET_POS_TRN_OF_EMITENT"),
                {In(QStringLiteral("IS_GROUP"), TOraDataType::Float), In(QStringLiteral("PID_POS_EMT"), TOraDataType::Float),
                 In(QStringLiteral("PID_POS_FIL"), TOraDataType::Float), In(QStringLiteral("PID_POS"), TOraDataType::Float),
                 In(QStringLiteral("PDATEOFSTART"), TOraDataType::Date), In(QStringLiteral("PDATEOFEND"), TOraDataType::Date),
                 In(QStringLiteral("P_SEPARATE_IBS_TRN"), TOraDataType::Float), Out(QStringLiteral("DATASET"), TOraDataType::Cursor)},
                GetPosTrnOfEmitent});
    r.Register({pack, QStringLiteral("GET_POS_TRN_DISCONT"),
                {In(QStringLiteral("IS_GROUP"), TOraDataType::Float), In(QStringLiteral("PID_POS"), TOraDataType::Float),
                 In(QStringLiteral("PID_POS_EMT"), TOraDataType::Float), In(QStringLiteral("PID_POS_FIL"), TOraDataType::Float),
                 In(QStringLiteral("PDATEOFSTART"), TOraDataType::Date), In(QStringLiteral("PDATEOFEND"), TOraDataType::Date),
                 In(QStringLiteral("P_PERCENT_FROM"), TOraDataType::Float), In(QStringLiteral("P_PERCENT_TO"), TOraDataType::Float),
                 Out(QStringLiteral("DATASET"), TOraDataType::Cursor)},
                GetPosTrnDiscont});
}

} // namespace ServerPkg
