#pragma once
// The servicing lines a point-of-service report procedure reads: those of the
// point of service PID_POS (IS_GROUP 0) or of the members of the group PID_POS
// (IS_GROUP 1) within the call's period; and, for the procedures over services,
// of the X$ARRAY service list (empty: all), of the card scope PTYPECRD and the
// goods rule P_SEPARATE_IBS_TRN when the procedure declares them. The line
// alias is L; the card, point of service and service rows K, P and S.

#include "server/packages/PackageUtil.h"
#include "server/packages/ReportScope.h"
#include "server/ServerPackages.h"

namespace ServerPkg {

// The object and the period; a null PID_POS fails the call.
inline TSqlCondition PosObjectAndPeriod(TOraCall &call)
{
    const TPeriod period = CallPeriod(call);
    const QVariant pos = call.In(QStringLiteral("PID_POS"));
    if (pos.isNull())
        call.Fail(QStringLiteral("%1: PID_POS is null").arg(call.ProcName()));
    TSqlCondition where{call.In(QStringLiteral("IS_GROUP")).toInt() == 1
                            ? QStringLiteral("L.ID_POS IN (SELECT ID_POS FROM POS_GROUP_ITEM WHERE ID_GROUP = ?)")
                            : QStringLiteral("L.ID_POS = ?"),
                        {pos}};
    where.And({QStringLiteral("L.DATEOF BETWEEN ? AND ?"), {period.Start, period.End}});
    return where;
}

// The object, the period, the service list, and the card scope and goods rule
// when the procedure declares them.
inline TSqlCondition PosLineCondition(TOraCall &call)
{
    TSqlCondition where = PosObjectAndPeriod(call);
    where.And(InListOrAll(QStringLiteral("L.ID_SERVICE"), ServerConst::dtSERVICE));
    if (call.HasArg(QStringLiteral("PTYPECRD")))
        where.And(CardScopeCondition(call, QStringLiteral("PTYPECRD"), QStringLiteral("K"), QStringLiteral("P")));
    if (call.HasArg(QStringLiteral("P_SEPARATE_IBS_TRN")))
        where.And(SeparateIbsCondition(call, QStringLiteral("P_SEPARATE_IBS_TRN"), QStringLiteral("S")));
    return where;
}

// The discount range P_PERCENT_FROM..P_PERCENT_TO: a null bound does not restrict.
inline TSqlCondition PercentRange(TOraCall &call)
{
    const QVariant from = call.In(QStringLiteral("P_PERCENT_FROM"));
    const QVariant to = call.In(QStringLiteral("P_PERCENT_TO"));
    return {QStringLiteral("(? IS NULL OR L.DISCOUNT_PERCENT >= ?) AND (? IS NULL OR L.DISCOUNT_PERCENT <= ?)"),
            {from, from, to, to}};
}

} // namespace ServerPkg
