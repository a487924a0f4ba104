// The agent report's server side: the turnover of a group's points of service by
// service with the tax in the sum after discount
// (QEL_REPORT_PACK.GET_AGENT_POS_SERVICE_BALANSE), and the rounding function
// QEL_PARAM_PACK.GET_ROUND_ON_BD.

#include "server/ServerPackages.h"
#include "server/packages/PackageUtil.h"
#include "server/packages/ReportScope.h"

#include <algorithm>
#include <cmath>

namespace ServerPkg {
namespace {

// GET_AGENT_POS_SERVICE_BALANSE: per member point of service of the group
// PID_GRPOS and per service (of the service list, empty: all; with
// goods only with P_SEPARATE_IBS_TRN 1), the sums of the period's lines; the rows of
// one point of service follow each other. NDS_AFTER_SUMPRICE is the tax held in
// the sum after discount at the service's own rate: sum x rate / (100 + rate),
// rounded to the kopeck per point of service and service.
void GetAgentPosServiceBalanse(TOraCall &call)
{
    const TPeriod period = CallPeriod(call);
    const QVariant group = call.In(QStringLiteral("PID_GRPOS"));
    if (group.isNull())
        call.Fail(QStringLiteral("%1: PID_GRPOS is null").arg(call.ProcName()));
    TSqlCondition where{QStringLiteral("L.ID_POS IN (SELECT ID_POS FROM POS_GROUP_ITEM WHERE ID_GROUP = ?)"), {group}};
    where.And({QStringLiteral("L.DATEOF BETWEEN ? AND ?"), {period.Start, period.End}});
    where.And(InListOrAll(QStringLiteral("L.ID_SERVICE"), ServerConst::dtSERVICE));
    where.And(SeparateIbsCondition(call, QStringLiteral("P_SEPARATE_IBS_TRN"), QStringLiteral("S")));
    call.SetCursor(
        QStringLiteral("DATASET"),
        call.Query(QStringLiteral("SELECT P.FIELD_FOR_FIND AS FIELD_FOR_FIND_POS, P.ID AS ID_POS, P.FULLNAME AS POS_NAME, "
                                  "       L.ID_SERVICE, S.NAME AS SERVICE, ROUND(SUM(L.AMOUNT), 3) AS AMOUNT, "
                                  "       ROUND(SUM(L.BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE, "
                                  "       ROUND(SUM(L.DISCOUNT), 2) AS DISCOUNT, "
                                  "       ROUND(SUM(L.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE, "
                                  "       ROUND(SUM(L.AFTER_SUMPRICE) * S.NDS / (100.0 + S.NDS), 2) AS NDS_AFTER_SUMPRICE "
                                  "  FROM SERVICING_LINE L "
                                  "  JOIN SERVICE S ON S.ID = L.ID_SERVICE "
                                  "  JOIN V_QEL_POS P ON P.ID = L.ID_POS "
                                  " WHERE %1 "
                                  " GROUP BY P.ID, L.ID_SERVICE "
                                  " ORDER BY P.ID, S.NAME, L.ID_SERVICE")
                       .arg(where.Sql),
                   where.Binds));
}

// GET_ROUND_ON_BD: P_VAL rounded to P_ROUD_OF decimals, halves away from zero,
// as the server's decimal numbers round (2.675 gives 2.68 although its binary
// double lies just below); null when either argument is null.
void GetRoundOnBd(TOraCall &call)
{
    const QVariant value = call.In(QStringLiteral("P_VAL"));
    const QVariant digits = call.In(QStringLiteral("P_ROUD_OF"));
    if (value.isNull() || digits.isNull()) {
        call.SetResult(QVariant());
        return;
    }
    const double x = value.toDouble();
    const int n = int(std::lround(digits.toDouble()));
    if (!std::isfinite(x) || n < -15 || n > 15)
        call.Fail(QStringLiteral("%1: cannot round %2 to %3 digits").arg(call.ProcName(), value.toString(), digits.toString()));
    const double scale = std::pow(10.0, n);
    const double scaled = std::fabs(x) * scale;
    // The tolerance takes the binary representation's error off a decimal half.
    const double rounded = std::floor(scaled + 0.5 + 1e-9 * std::max(1.0, scaled)) / scale;
    call.SetResult(std::copysign(rounded, x));
}

} // namespace

void RegisterPosAgentPacks()
{
    auto &r = TOraProcRegistry::Instance();
    r.Register({QStringLiteral("QEL_REPORT_PACK"), QStringLiteral("GET_AGENT_POS_SERVICE_BALANSE"),
                {In(QStringLiteral("PID_GRPOS"), TOraDataType::Float), In(QStringLiteral("PDATEOFSTART"), TOraDataType::Date),
                 In(QStringLiteral("PDATEOFEND"), TOraDataType::Date), In(QStringLiteral("P_SEPARATE_IBS_TRN"), TOraDataType::Float),
                 Out(QStringLiteral("DATASET"), TOraDataType::Cursor)},
                GetAgentPosServiceBalanse});
    r.Register(TProcDecl::PureFunction(QStringLiteral("QEL_PARAM_PACK"), QStringLiteral("GET_ROUND_ON_BD"), TOraDataType::Float,
                                       {In(QStringLiteral("P_VAL"), TOraDataType::Float),
                                        In(QStringLiteral("P_ROUD_OF"), TOraDataType::Float)},
                                       GetRoundOnBd));
}

} // namespace ServerPkg
