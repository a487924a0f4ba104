// Two point-of-service procedures of QEL_REPORT_PACK: the cards served at a point
// of service more often in one day than a threshold (GET_POS_CARD_TRN_MORE2) and
// the turnover of a group's members that an agent's act of services is computed
// from (GET_GRPOS_SERVICE_BALANCE).

#include "server/ServerPackages.h"
#include "server/packages/PackageUtil.h"
#include "server/packages/QelPosParamDecl.h"
#include "server/packages/ReportScope.h"

namespace ServerPkg {
namespace {

QVariant RequiredIn(TOraCall &call, const QString &name)
{
    const QVariant value = call.In(name);
    if (value.isNull())
        call.Fail(QStringLiteral("%1: %2 is null").arg(call.ProcName(), name));
    return value;
}

// GET_POS_CARD_TRN_MORE2: per card and day of the period, the number of
// servicings (sales and returns alike) of the card at the point of service PID_POS
// when that number is above PCNT_DIF; a count equal to PCNT_DIF does not pass.
// DATEOF is the day at 00:00. PGRP_BY orders the rows: 0 by card then day, 1 by
// day then card; any other value fails the call.
void GetPosCardTrnMore2(TOraCall &call)
{
    const TPeriod period = CallPeriod(call);
    const QVariant pos = RequiredIn(call, QStringLiteral("PID_POS"));
    const QVariant limit = RequiredIn(call, QStringLiteral("PCNT_DIF"));
    const QVariant groupBy = RequiredIn(call, QStringLiteral("PGRP_BY"));
    const QString order = groupBy.toDouble() == 0   ? QStringLiteral("S.CARD, DAY")
                          : groupBy.toDouble() == 1 ? QStringLiteral("DAY, S.CARD")
                                                    : QString();
    if (order.isEmpty())
        call.Fail(QStringLiteral("%1: PGRP_BY \"%2\" is not 0 or 1").arg(call.ProcName(), groupBy.toString()));
    call.SetCursor(QStringLiteral("DATASET"),
                   call.Query(QStringLiteral("SELECT CAST(S.CARD AS TEXT) AS GRAPH_NUM, date(S.DATEOF) AS DAY, "
                                             "       date(S.DATEOF) || ' 00:00:00' AS DATEOF, COUNT(*) AS CNT_PER_DAY "
                                             "  FROM SERVICING S "
                                             " WHERE S.ID_POS = ? AND S.DATEOF BETWEEN ? AND ? "
                                             " GROUP BY S.CARD, date(S.DATEOF) "
                                             "HAVING COUNT(*) > ? "
                                             " ORDER BY %1")
                                  .arg(order),
                              {pos, period.Start, period.End, limit.toDouble()}));
}

// GET_GRPOS_SERVICE_BALANCE: the turnover before and after discount of the
// members of the group PID_POS in the period, one row per member and service, of
// the services of the service list (empty: all). Whose cards count:
// - P_USE_CARD_GROUP 1: the cards of the act's card list (ACT_CARD; empty: all);
//   otherwise the cards of the clients of the act's client list (ACT_CLNT; empty: all);
// - PID_EMIT_CLN: the cards of that emitent; -1 or null: of every emitent;
// - P_INCLUDE_OTHER 0: only the cards of the member's own emitent; 1: every card.
// P_TYPE_SORTING 1 orders the rows by member then service, so that each member's
// rows stand together; 0 by service then member.
void GetGrPosServiceBalance(TOraCall &call)
{
    const TPeriod period = CallPeriod(call);
    const QVariant group = RequiredIn(call, QStringLiteral("PID_POS"));
    TSqlCondition where{QStringLiteral("L.ID_POS IN (SELECT ID_POS FROM POS_GROUP_ITEM WHERE ID_GROUP = ?)"), {group}};
    where.And({QStringLiteral("L.DATEOF BETWEEN ? AND ?"), {period.Start, period.End}});
    where.And(InListOrAll(QStringLiteral("L.ID_SERVICE"), ServerConst::dtSERVICE));
    if (call.In(QStringLiteral("P_USE_CARD_GROUP")).toInt() == 1)
        where.And(InListOrAll(QStringLiteral("L.CARD"), ServerConst::cstPOS_QEL_CARDS));
    else
        where.And(InListOrAll(QStringLiteral("K.CLIENT_ID"), ServerConst::cstPOS_QEL_CLIENTS));
    const QVariant emitent = call.In(QStringLiteral("PID_EMIT_CLN"));
    if (!emitent.isNull() && emitent.toDouble() != -1)
        where.And({QStringLiteral("K.EMITENT_ID = ?"), {emitent.toDouble()}});
    if (call.In(QStringLiteral("P_INCLUDE_OTHER")).toInt() != 1)
        where.And({QStringLiteral("K.EMITENT_ID = P.EMITENT_ID"), {}});
    const QString order = call.In(QStringLiteral("P_TYPE_SORTING")).toInt() == 1 ? QStringLiteral("L.ID_POS, L.ID_SERVICE")
                                                                                 : QStringLiteral("L.ID_SERVICE, L.ID_POS");
    call.SetCursor(QStringLiteral("RESULT"), call.Query(QStringLiteral("SELECT L.ID_POS, L.ID_SERVICE, ROUND(SUM(L.BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE, "
                                                   "       ROUND(SUM(L.AFTER_SUMPRICE), 2) AS SUMPRICE "
                                                   "  FROM SERVICING_LINE L JOIN CARD K ON K.NAME = L.CARD "
                                                   "  JOIN POS P ON P.ID = L.ID_POS "
                                                   " WHERE %1 GROUP BY L.ID_POS, L.ID_SERVICE ORDER BY %2")
                                        .arg(where.Sql, order),
                                    where.Binds));
}

} // namespace

void RegisterPosActPacks()
{
    using namespace PosParam;
    auto &r = TOraProcRegistry::Instance();
    const QString pack = QStringLiteral("QEL_REPORT_PACK");
    r.Register({pack, QStringLiteral("GET_POS_CARD_TRN_MORE2"),
                {Float("PID_POS"), Float("PID_POS_EMT"), Float("PID_POS_FIL"), Date("PDATEOFSTART"), Date("PDATEOFEND"),
                 Float("PGRP_BY"), Float("PCNT_DIF"), Out(QStringLiteral("DATASET"), TOraDataType::Cursor)},
                GetPosCardTrnMore2});
    r.Register({pack, QStringLiteral("GET_GRPOS_SERVICE_BALANCE"),
                {Float("PID_POS"), Float("PID_EMIT_CLN"), Date("PDATEOFSTART"), Date("PDATEOFEND"), Float("P_INCLUDE_OTHER"),
                 Float("P_USE_CARD_GROUP"), Float("P_TYPE_SORTING"), Out(QStringLiteral("RESULT"), TOraDataType::Cursor)},
                GetGrPosServiceBalance});
}

} // namespace ServerPkg
