// The point-of-service plug-in's totals procedures of QEL_REPORT_PACK: totals per
// point of service or group member (GET_POS_BALANSE), per service
// (GET_POS_SERVICE_BALANSE), per service and price (GET_POS_BASEPRICE_BALANSE),
// per card and service (GET_POS_CARD_BALANSE) and per discount percent
// (GET_POS_DISCOUNT_BALANSE). Every one reads the servicing lines of the period at
// the point of service PID_POS (IS_GROUP 0) or at the members of the group PID_POS
// (IS_GROUP 1), of the services of the X$ARRAY service list (empty: all), and, where
// the procedure declares them, within the card scope PTYPECRD relative to the line's
// point of service and the goods rule P_SEPARATE_IBS_TRN.

#include "server/ServerPackages.h"
#include "server/packages/PackageUtil.h"
#include "server/packages/QelPosParamDecl.h"
#include "server/packages/QelPosLines.h"
#include "server/packages/ReportScope.h"

namespace ServerPkg {
namespace {

// The FROM clause every condition below is written against: L the line, S its
// service, P its point of service, K its card.
const QString kLineFrom = QStringLiteral("  FROM SERVICING_LINE L "
                                         "  JOIN SERVICE S ON S.ID = L.ID_SERVICE "
                                         "  JOIN V_QEL_POS P ON P.ID = L.ID_POS "
                                         "  JOIN CARD K ON K.NAME = L.CARD ");

bool IsGroup(TOraCall &call)
{
    return call.In(QStringLiteral("IS_GROUP")).toInt() == 1;
}

const QString kSums = QStringLiteral("ROUND(SUM(L.AMOUNT), 3) AS AMOUNT, ROUND(SUM(L.BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE, "
                                     "ROUND(SUM(L.DISCOUNT), 2) AS DISCOUNT, ROUND(SUM(L.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE");

// The exact sum of a column over the lines, each value taken as the decimal
// it stands for (to the millionth): summed as whole millionths, so neither
// binary noise nor a rounding gathers, and given back as the number nearest to
// that decimal: one division while the millionths are exact as a double, past
// that the whole part and the fraction apart, meeting once. Null when no line
// is summed. A report adds these sums and rounds its total once, to its
// column's scale.
QString ExactSum(const QString &column)
{
    const QString units = QStringLiteral("SUM(CAST(ROUND(%1 * 1000000) AS INTEGER))").arg(column);
    return QStringLiteral("(CASE WHEN ABS(%1) < 9007199254740992 THEN %1 / 1000000.0 "
                          "ELSE %1 / 1000000 + (%1 % 1000000) / 1000000.0 END)")
        .arg(units);
}

// The sums of the turnover per object, per service and per price: exact, not
// rounded on the way (see ExactSum).
const QString kExactSums = ExactSum(QStringLiteral("L.AMOUNT")) + QStringLiteral(" AS AMOUNT, ")
                           + ExactSum(QStringLiteral("L.BEFORE_SUMPRICE")) + QStringLiteral(" AS BEFORE_SUMPRICE, ")
                           + ExactSum(QStringLiteral("L.DISCOUNT")) + QStringLiteral(" AS DISCOUNT, ")
                           + ExactSum(QStringLiteral("L.AFTER_SUMPRICE")) + QStringLiteral(" AS AFTER_SUMPRICE");

// GET_POS_BALANSE (function): point-of-service mode one row of exact totals, whose
// sums are null when the point of service has no line; group mode one row per member with
// lines, with the member's SUBPOS_FIELD_FOR_FIND and SUBPOS_FULLNAME.
void GetPosBalanse(TOraCall &call)
{
    TSqlCondition where = PosLineCondition(call);
    where.And(PercentRange(call));
    if (!IsGroup(call)) {
        call.SetResultCursor(call.Query(QStringLiteral("SELECT %1 %2 WHERE %3").arg(kExactSums, kLineFrom, where.Sql), where.Binds));
        return;
    }
    call.SetResultCursor(call.Query(QStringLiteral("SELECT P.FIELD_FOR_FIND AS SUBPOS_FIELD_FOR_FIND, P.FULLNAME AS SUBPOS_FULLNAME, %1 "
                                                   "%2 WHERE %3 GROUP BY L.ID_POS ORDER BY P.FULLNAME")
                                        .arg(kExactSums, kLineFrom, where.Sql),
                                    where.Binds));
}

// The service as the turnover by services and by prices show it: its name and,
// in brackets, its unit.
const QString kServiceWithUnit = QStringLiteral("S.NAME || ' (' || S.MEASUREMENT || ')' AS SERVICE");

// GET_POS_SERVICE_BALANSE: one row per service with lines, by service name, with
// exact sums.
void GetPosServiceBalanse(TOraCall &call)
{
    const TSqlCondition where = PosLineCondition(call);
    call.SetCursor(QStringLiteral("DATASET"),
                   call.Query(QStringLiteral("SELECT L.ID_SERVICE, %1, %2 %3 WHERE %4 "
                                             " GROUP BY L.ID_SERVICE ORDER BY S.NAME, L.ID_SERVICE")
                                  .arg(kServiceWithUnit, kExactSums, kLineFrom, where.Sql),
                              where.Binds));
}

// GET_POS_BASEPRICE_BALANSE: one row per service, base price and price after
// discount (each row's two prices are exact, not averages), by service name and
// base price, with exact sums.
void GetPosBasePriceBalanse(TOraCall &call)
{
    const TSqlCondition where = PosLineCondition(call);
    call.SetCursor(QStringLiteral("DATASET"),
                   call.Query(QStringLiteral("SELECT L.ID_SERVICE, %1, L.BASE_PRICE, L.AFTER_PRICE, %2 %3 WHERE %4 "
                                             " GROUP BY L.ID_SERVICE, L.BASE_PRICE, L.AFTER_PRICE "
                                             " ORDER BY S.NAME, L.ID_SERVICE, L.BASE_PRICE, L.AFTER_PRICE")
                                  .arg(kServiceWithUnit, kExactSums, kLineFrom, where.Sql),
                              where.Binds));
}

// GET_POS_CARD_BALANSE: one row per card and service with the number of servicings
// (TRN_COUNT), ordered by GROUPBY ("ID_SERVICE": service first, "GRAPH_NUM": card
// first); any other GROUPBY fails the call.
void GetPosCardBalanse(TOraCall &call)
{
    const QString groupBy = call.In(QStringLiteral("GROUPBY")).toString().trimmed().toUpper();
    QString order;
    if (groupBy == QLatin1String("ID_SERVICE"))
        order = QStringLiteral("S.NAME, L.ID_SERVICE, L.CARD");
    else if (groupBy == QLatin1String("GRAPH_NUM"))
        order = QStringLiteral("L.CARD, S.NAME, L.ID_SERVICE");
    else
        call.Fail(QStringLiteral("%1: GROUPBY \"%2\" is neither ID_SERVICE nor GRAPH_NUM")
                      .arg(call.ProcName(), call.In(QStringLiteral("GROUPBY")).toString()));
    const TSqlCondition where = PosLineCondition(call);
    call.SetCursor(QStringLiteral("DATASET"),
                   call.Query(QStringLiteral("SELECT L.CARD AS GRAPH_NUM, L.ID_SERVICE, S.NAME AS SERVICE, %1, "
                                             "       COUNT(DISTINCT L.ID_SERVICING) AS TRN_COUNT %2 WHERE %3 "
                                             " GROUP BY L.CARD, L.ID_SERVICE ORDER BY %4")
                                  .arg(kSums, kLineFrom, where.Sql, order),
                              where.Binds));
}

// GET_POS_DISCOUNT_BALANSE: one row per discount percent rounded to PROUND digits
// (0..5, half away from zero), with IS_DETAILSERVICE 1 per service and percent
// (SERVICE_ID, SERVICE_NAME first); ordered by service name and percent.
void GetPosDiscountBalanse(TOraCall &call)
{
    const QVariant round = call.In(QStringLiteral("PROUND"));
    const int digits = round.isNull() ? -1 : qRound(round.toDouble());
    if (digits < 0 || digits > 5)
        call.Fail(QStringLiteral("%1: PROUND \"%2\" is not 0..5").arg(call.ProcName(), round.toString()));
    const bool detail = call.In(QStringLiteral("IS_DETAILSERVICE")).toInt() == 1;
    const TSqlCondition where = PosLineCondition(call);
    const QString percent = QStringLiteral("ROUND(L.DISCOUNT_PERCENT, %1)").arg(digits);
    const QString sql =
        detail ? QStringLiteral("SELECT L.ID_SERVICE AS SERVICE_ID, S.NAME AS SERVICE_NAME, %1 AS DISCOUNT_PERCENT, %2 %3 "
                                " WHERE %4 GROUP BY L.ID_SERVICE, %1 ORDER BY S.NAME, L.ID_SERVICE, %1")
               : QStringLiteral("SELECT %1 AS DISCOUNT_PERCENT, %2 %3 WHERE %4 GROUP BY %1 ORDER BY %1");
    call.SetCursor(QStringLiteral("DATASET"), call.Query(sql.arg(percent, kSums, kLineFrom, where.Sql), where.Binds));
}

} // namespace

void RegisterPosBalancePacks()
{
    using namespace PosParam;
    auto &r = TOraProcRegistry::Instance();
    const QString pack = QStringLiteral("QEL_REPORT_PACK");
    r.Register(TProcDecl::Function(pack, QStringLiteral("GET_POS_BALANSE"), TOraDataType::Cursor,
                                   {Float("IS_GROUP"), Float("PID_POS"), Float("PID_POS_EMT"), Float("PID_POS_FIL"),
                                    Text("PTYPECRD"), Date("PDATEOFSTART"), Date("PDATEOFEND"), Float("P_PERCENT_FROM"),
                                    Float("P_PERCENT_TO")},
                                   GetPosBalanse));
    r.Register({pack, QStringLiteral("GET_POS_SERVICE_BALANSE"),
                {Float("IS_GROUP"), Float("PID_POS"), Float("PID_POS_EMT"), Float("PID_POS_FIL"), Text("PTYPECRD"),
                 Date("PDATEOFSTART"), Date("PDATEOFEND"), Float("P_SEPARATE_IBS_TRN"), Dataset()},
                GetPosServiceBalanse});
    r.Register({pack, QStringLiteral("GET_POS_BASEPRICE_BALANSE"),
                {Float("IS_GROUP"), Float("PID_POS"), Float("PID_POS_EMT"), Float("PID_POS_FIL"), Date("PDATEOFSTART"),
                 Date("PDATEOFEND"), Float("P_SEPARATE_IBS_TRN"), Dataset()},
                GetPosBasePriceBalanse});
    r.Register({pack, QStringLiteral("GET_POS_CARD_BALANSE"),
                {Text("GROUPBY"), Float("IS_GROUP"), Float("PID_POS"), Float("PID_POS_EMT"), Float("PID_POS_FIL"),
                 Text("PTYPECRD"), Date("PDATEOFSTART"), Date("PDATEOFEND"), Float("P_SEPARATE_IBS_TRN"), Dataset()},
                GetPosCardBalanse});
    r.Register({pack, QStringLiteral("GET_POS_DISCOUNT_BALANSE"),
                {Float("IS_GROUP"), Float("PID_POS"), Float("PID_POS_EMT"), Float("PID_POS_FIL"), Float("IS_DETAILSERVICE"),
                 Date("PDATEOFSTART"), Date("PDATEOFEND"), Float("PROUND"), Dataset()},
                GetPosDiscountBalanse});
}

} // namespace ServerPkg
