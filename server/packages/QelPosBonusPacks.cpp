// The point-of-service plug-in's bonus procedures of QEL_REPORT_PACK: the
// bonuses added and written off per service (POS_BONUS_OVER_PERIOD) and the
// bonus write-offs per terminal and card (POS_WRITTEN_OF_BONUS), at one point
// of service or at the members of a group over the period.
//
// A bonus counts at a point of service through its servicing (sales: the
// accrual and write-off on each line; returns, SERVICING.ID_OPERATION 2: the
// bonus written off by the cancellation, the return's KIND 2 moves) or, for a
// move without a servicing (a prize, a manual accrual), through the point of
// service of the move's terminal.

#include "server/ServerPackages.h"
#include "server/packages/PackageUtil.h"
#include "server/packages/QelPosParamDecl.h"
#include "server/packages/ReportScope.h"

namespace ServerPkg {
namespace {

constexpr int kReturn = 2;
constexpr int kWriteOff = 2;

// The points of service of the call: `column` is the point of service itself
// (P_IS_GROUP 0) or a member of the group (P_IS_GROUP 1).
TSqlCondition Objects(TOraCall &call, const QString &idParam, const QString &column)
{
    const QVariant id = call.In(idParam);
    if (id.isNull())
        call.Fail(QStringLiteral("%1: %2 is null").arg(call.ProcName(), idParam));
    if (call.In(QStringLiteral("P_IS_GROUP")).toInt() == 1)
        return {QStringLiteral("%1 IN (SELECT ID_POS FROM POS_GROUP_ITEM WHERE ID_GROUP = ?)").arg(column), {id}};
    return {QStringLiteral("%1 = ?").arg(column), {id}};
}

TSqlCondition InPeriod(TOraCall &call, const QString &column)
{
    const TPeriod period = CallPeriod(call);
    return {QStringLiteral("%1 BETWEEN ? AND ?").arg(column), {period.Start, period.End}};
}

// POS_BONUS_OVER_PERIOD: per service (and per card with P_IS_CARD_IN_DETAIL 1)
// the bonuses added and written off on the sales' lines and written off by the
// returns' cancellations; then the moves without a servicing as service 0, one
// row for the accruals and one for the write-offs, so each row's label fits.
// Rows without any bonus are left out. Without card detail card_number is null.
void PosBonusOverPeriod(TOraCall &call)
{
    const bool cards = call.In(QStringLiteral("P_IS_CARD_IN_DETAIL")).toInt() == 1;
    const QString card = cards ? QStringLiteral("X.CARD") : QStringLiteral("NULL");
    TSqlCondition lines = Objects(call, QStringLiteral("P_POS_NUMBER"), QStringLiteral("S.ID_POS"));
    lines.And(InPeriod(call, QStringLiteral("S.DATEOF")));
    TSqlCondition cancels = Objects(call, QStringLiteral("P_POS_NUMBER"), QStringLiteral("S.ID_POS"));
    cancels.And(InPeriod(call, QStringLiteral("B.DATEOF")));
    TSqlCondition loose = Objects(call, QStringLiteral("P_POS_NUMBER"), QStringLiteral("T.ID_POS"));
    loose.And(InPeriod(call, QStringLiteral("B.DATEOF")));
    QVariantList binds = lines.Binds;
    binds += cancels.Binds;
    binds += loose.Binds;
    const QString sql = QStringLiteral(
        "SELECT COALESCE(X.SERVICE_ID, 0) AS service_id, X.SERVICE_NAME AS service_name, "
        "       ROUND(SUM(X.ADDED), 2) AS added_bonus, ROUND(SUM(X.WRITTEN), 2) AS written_bonus, "
        "       ROUND(SUM(X.REFUSED), 2) AS written_of_refuse_trn, %1 AS card_number "
        "  FROM ( "
        "    SELECT L.ID_SERVICE AS SERVICE_ID, V.NAME AS SERVICE_NAME, S.CARD, 0 AS LOOSE_KIND, "
        "           L.BONUS_ACCRUED AS ADDED, L.BONUS_WRITTEN_OFF AS WRITTEN, 0 AS REFUSED "
        "      FROM SERVICING S JOIN SERVICING_LINE L ON L.ID_SERVICING = S.ID JOIN SERVICE V ON V.ID = L.ID_SERVICE "
        "     WHERE S.ID_OPERATION <> %2 AND %3 "
        "    UNION ALL "
        "    SELECT (SELECT MIN(L.ID_SERVICE) FROM SERVICING_LINE L WHERE L.ID_SERVICING = S.ID), "
        "           (SELECT V.NAME FROM SERVICING_LINE L JOIN SERVICE V ON V.ID = L.ID_SERVICE "
        "             WHERE L.ID_SERVICING = S.ID ORDER BY L.ID_SERVICE LIMIT 1), S.CARD, 0, 0, 0, B.AMOUNT "
        "      FROM BONUS_MOVE B JOIN SERVICING S ON S.ID = B.ID_SERVICING "
        "     WHERE S.ID_OPERATION = %2 AND B.KIND = %4 AND %5 "
        "    UNION ALL "
        "    SELECT 0, NULL, B.CARD, B.KIND, CASE WHEN B.KIND = %4 THEN 0 ELSE B.AMOUNT END, "
        "           CASE WHEN B.KIND = %4 THEN B.AMOUNT ELSE 0 END, 0 "
        "      FROM BONUS_MOVE B JOIN TERMINAL T ON T.ID = B.TERMINAL "
        "     WHERE B.ID_SERVICING IS NULL AND %6 "
        "  ) X "
        " GROUP BY %7 COALESCE(X.SERVICE_ID, 0), X.LOOSE_KIND "
        "HAVING ROUND(SUM(X.ADDED), 2) <> 0 OR ROUND(SUM(X.WRITTEN), 2) <> 0 OR ROUND(SUM(X.REFUSED), 2) <> 0 "
        " ORDER BY %7 CASE WHEN COALESCE(X.SERVICE_ID, 0) = 0 THEN 1 ELSE 0 END, X.SERVICE_NAME, X.SERVICE_ID, X.LOOSE_KIND")
                            .arg(card)
                            .arg(kReturn)
                            .arg(lines.Sql)
                            .arg(kWriteOff)
                            .arg(cancels.Sql, loose.Sql, cards ? QStringLiteral("X.CARD,") : QString());
    call.SetResultCursor(call.Query(sql, binds));
}

// POS_WRITTEN_OF_BONUS: every bonus write-off (KIND 2 move) of the period at the
// object, by terminal (the servicing's, or the move's own without a servicing)
// and then by time. With P_DIS_TYPE 1 the write-offs by cancellation (those of
// a return) go into ADDED_BONUS_DISS and the others into ADDED_BONUS; with 0
// every write-off is in ADDED_BONUS and ADDED_BONUS_DISS is 0.
void PosWrittenOfBonus(TOraCall &call)
{
    const bool apart = call.In(QStringLiteral("P_DIS_TYPE")).toInt() == 1;
    TSqlCondition where = Objects(call, QStringLiteral("P_POS_ID"), QStringLiteral("T.ID_POS"));
    where.And(InPeriod(call, QStringLiteral("B.DATEOF")));
    const QString cancelled = QStringLiteral("COALESCE(S.ID_OPERATION, 0) = %1").arg(kReturn);
    const QString sql =
        QStringLiteral("SELECT T.ID AS TER_NUM, B.DATEOF AS DATE_OF, B.CARD AS CARD_NUM, "
                       "       CASE WHEN %1 THEN 0 ELSE B.AMOUNT END AS ADDED_BONUS, "
                       "       CASE WHEN %1 THEN B.AMOUNT ELSE 0 END AS ADDED_BONUS_DISS "
                       "  FROM BONUS_MOVE B LEFT JOIN SERVICING S ON S.ID = B.ID_SERVICING "
                       "  JOIN TERMINAL T ON T.ID = COALESCE(S.TERMINAL, B.TERMINAL) "
                       " WHERE B.KIND = %2 AND %3 "
                       " ORDER BY T.ID, B.DATEOF, B.ID")
            .arg(apart ? cancelled : QStringLiteral("0 = 1"))
            .arg(kWriteOff)
            .arg(where.Sql);
    call.SetResultCursor(call.Query(sql, where.Binds));
}

} // namespace

void RegisterPosBonusPacks()
{
    using namespace PosParam;
    auto &r = TOraProcRegistry::Instance();
    const QString pack = QStringLiteral("QEL_REPORT_PACK");
    r.Register(TProcDecl::Function(pack, QStringLiteral("POS_BONUS_OVER_PERIOD"), TOraDataType::Cursor,
                                   {Float("P_POS_NUMBER"), Float("P_EMITENT_ID"), Float("P_FILIAL_ID"), Date("P_BEGINNING"),
                                    Date("P_ENDING"), Float("P_IS_GROUP"), Float("P_IS_CARD_IN_DETAIL")},
                                   PosBonusOverPeriod));
    r.Register(TProcDecl::Function(pack, QStringLiteral("POS_WRITTEN_OF_BONUS"), TOraDataType::Cursor,
                                   {Float("P_POS_ID"), Float("P_FILIAL_ID"), Float("P_EMITENT_ID"), Float("P_DIS_TYPE"),
                                    Date("P_DATE_FROM"), Date("P_DATE_END"), Float("P_IS_GROUP")},
                                   PosWrittenOfBonus));
}

} // namespace ServerPkg
