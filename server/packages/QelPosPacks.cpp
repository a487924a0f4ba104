// The point-of-service plug-in's server procedures: the servicing lines of a point
// of service or of a group's members (QEL_REPORT_PACK.GET_POS_TRN), the contract
// discount of a point of service and the agent percent of a group (QEL_POS_PACK),
// and the manager attributes of a firm (QEL_CLIENT_PACK.UPD_BANK_ATTRIBUTE).

#include "server/ServerPackages.h"
#include "server/packages/PackageUtil.h"
#include "server/packages/QelPosLines.h"
#include "server/packages/ReportScope.h"

namespace ServerPkg {
namespace {

// GET_POS_TRN: one row per servicing line in the period, of the point of service
// PID_POS (IS_GROUP 0) or of every member of the group PID_POS (IS_GROUP 1, the
// member's name in SUBPOS_FULLNAME), restricted to the services of the X$ARRAY
// service list (empty: all), to the card scope PTYPECRD relative to the line's point
// of service, to lines whose DISCOUNT_PERCENT lies within P_PERCENT_FROM..P_PERCENT_TO
// (a null bound does not restrict), and to the lines other than goods unless P_SEPARATE_IBS_TRN is 1.
// TYPE_DISCOUNT is the unit of the line's discount ("%" for the percent types 0 and
// 1, " " + the currency measure for the sum types 2 and 3). FULL_DISCOUNT (point-of-
// service mode) is the contract discount P_PERCENT of type P_DISCOUNT_TYPE applied to
// the line: 0 a share of the price times the amount, 1 a share of the sum before
// discount, 2 a sum per unit times the amount, 3 a sum per line.
void GetPosTrn(TOraCall &call)
{
    const bool group = call.In(QStringLiteral("IS_GROUP")).toInt() == 1;
    TSqlCondition where = PosLineCondition(call);
    where.And(PercentRange(call));

    QVariantList binds{Setting(call, QStringLiteral("CURRENCY_MEASURE"))};
    QString last;
    if (group) {
        last = QStringLiteral("P.FULLNAME AS SUBPOS_FULLNAME");
    } else {
        const QVariant type = call.In(QStringLiteral("P_DISCOUNT_TYPE"));
        const QVariant percent = call.In(QStringLiteral("P_PERCENT"));
        last = QStringLiteral("ROUND(CASE ? WHEN 0 THEN L.AMOUNT * L.BASE_PRICE * ? WHEN 1 THEN L.BEFORE_SUMPRICE * ? "
                              "WHEN 2 THEN L.AMOUNT * ? WHEN 3 THEN ? ELSE 0 END, 2) AS FULL_DISCOUNT");
        binds << (type.isNull() ? QVariant(-1) : QVariant(qRound(type.toDouble())));
        const QVariant share = percent.isNull() ? QVariant(0.0) : QVariant(percent.toDouble());
        binds << share << share << share << share;
    }
    binds += where.Binds;
    call.SetCursor(QStringLiteral("DATASET"),
                   call.Query(QStringLiteral("SELECT CASE WHEN L.DISCOUNT_TYPE IN (0, 1) THEN '%' ELSE ' ' || NVL(?, '') END "
                                             "       AS TYPE_DISCOUNT, "
                                             "       L.DISCOUNT_PERCENT, L.DATEOF, L.ID_SERVICE, S.NAME AS SERVICE, L.AMOUNT, "
                                             "       L.BASE_PRICE, L.BEFORE_SUMPRICE, L.AFTER_PRICE, L.AFTER_SUMPRICE, "
                                             "       L.DISCOUNT, L.CARD AS GRAPH_NUM, %1 "
                                             "  FROM SERVICING_LINE L "
                                             "  JOIN SERVICE S ON S.ID = L.ID_SERVICE "
                                             "  JOIN V_QEL_POS P ON P.ID = L.ID_POS "
                                             "  JOIN CARD K ON K.NAME = L.CARD "
                                             " WHERE %2 "
                                             " ORDER BY L.ID_POS, L.DATEOF, L.ID")
                                  .arg(last, where.Sql),
                              binds));
}

// upd_perc_of_disc_on_pos: the contract discount (value and type) of one point of
// service. A value below 0, a type outside 0..3 or a percent type above 100 fails.
void UpdPercOfDiscOnPos(TOraCall &call)
{
    const QVariant value = call.In(QStringLiteral("P_VALUE"));
    const QVariant type = call.In(QStringLiteral("P_DISCOUNT_TYPE"));
    if (value.isNull() || value.toDouble() < 0)
        call.Fail(QStringLiteral("%1: the discount \"%2\" is below 0").arg(call.ProcName(), value.toString()));
    const int kind = type.toInt();
    if (type.isNull() || kind < 0 || kind > 3)
        call.Fail(QStringLiteral("%1: discount type \"%2\" is not 0..3").arg(call.ProcName(), type.toString()));
    if (kind <= 1 && value.toDouble() > 100)
        call.Fail(QStringLiteral("%1: a percent discount of %2 is above 100").arg(call.ProcName(), value.toString()));
    call.Exec(QStringLiteral("UPDATE POS SET DISCOUNT_PERSENT = ?, DISCOUNT_TYPE = ? "
                             " WHERE ID = ? AND EMITENT_ID = ? AND FILIAL_ID = ?"),
              {value.toDouble(), kind, call.In(QStringLiteral("P_ID_POS")), call.In(QStringLiteral("P_EMITENT_ID")),
               call.In(QStringLiteral("P_FILIAL_ID"))});
    if (call.RowsAffected() != 1)
        call.Fail(QStringLiteral("%1: no point of service %2").arg(call.ProcName(), call.In(QStringLiteral("P_ID_POS")).toString()));
}

// UPD_POSGROUP_AGENT_PERCENT: the agent percent of a group, 0..100.
void UpdPosGroupAgentPercent(TOraCall &call)
{
    const QVariant percent = call.In(QStringLiteral("P_AGENT_PERCENT"));
    if (percent.isNull() || percent.toDouble() < 0 || percent.toDouble() > 100)
        call.Fail(QStringLiteral("%1: the agent percent \"%2\" is not 0..100").arg(call.ProcName(), percent.toString()));
    call.Exec(QStringLiteral("UPDATE POS_GROUP SET AGENT_PERCENT = ? WHERE ID = ?"),
              {percent.toDouble(), call.In(QStringLiteral("P_ID_GROUP"))});
    if (call.RowsAffected() != 1)
        call.Fail(QStringLiteral("%1: no group %2").arg(call.ProcName(), call.In(QStringLiteral("P_ID_GROUP")).toString()));
}

// UPD_BANK_ATTRIBUTE: the manager attributes of a firm (no bank data, despite the name).
void UpdBankAttribute(TOraCall &call)
{
    auto text = [&call](const char *name) {
        const QVariant v = call.In(QLatin1String(name));
        return v.isNull() || v.toString().isEmpty() ? QVariant() : QVariant(v.toString());
    };
    call.Exec(QStringLiteral("UPDATE FIRM SET MANAGER = ?, MNG_JOB = ?, MNG_DGVR = ?, MANAGER_RP = ?, MNG_JOB_RP = ? "
                             " WHERE ID = ?"),
              {text("P_MANAGER"), text("P_MNG_JOB"), text("P_MNG_DGVR"), text("P_MANAGER_RP"), text("P_MNG_JOB_RP"),
               call.In(QStringLiteral("P_ID_FIRM"))});
    if (call.RowsAffected() != 1)
        call.Fail(QStringLiteral("%1: no firm %2").arg(call.ProcName(), call.In(QStringLiteral("P_ID_FIRM")).toString()));
}

} // namespace

void RegisterPosReportPacks()
{
    auto &r = TOraProcRegistry::Instance();
    r.Register({QStringLiteral("QEL_REPORT_PACK"), QStringLiteral("GET_POS_TRN"),
                {In(QStringLiteral("IS_GROUP"), TOraDataType::Float), In(QStringLiteral("PID_POS"), TOraDataType::Float),
                 In(QStringLiteral("PID_POS_EMT"), TOraDataType::Float), In(QStringLiteral("PID_POS_FIL"), TOraDataType::Float),
                 In(QStringLiteral("PTYPECRD"), TOraDataType::String), In(QStringLiteral("PDATEOFSTART"), TOraDataType::Date),
                 In(QStringLiteral("PDATEOFEND"), TOraDataType::Date), In(QStringLiteral("P_DISCOUNT_TYPE"), TOraDataType::Float),
                 In(QStringLiteral("P_PERCENT"), TOraDataType::Float), In(QStringLiteral("P_PERCENT_FROM"), TOraDataType::Float),
                 In(QStringLiteral("P_PERCENT_TO"), TOraDataType::Float),
                 In(QStringLiteral("P_SEPARATE_IBS_TRN"), TOraDataType::Float), Out(QStringLiteral("DATASET"), TOraDataType::Cursor)},
                GetPosTrn});
    r.Register({QStringLiteral("QEL_POS_PACK"), QStringLiteral("upd_perc_of_disc_on_pos"),
                {In(QStringLiteral("P_ID_POS"), TOraDataType::Float), In(QStringLiteral("P_EMITENT_ID"), TOraDataType::Float),
                 In(QStringLiteral("P_FILIAL_ID"), TOraDataType::Float), In(QStringLiteral("P_VALUE"), TOraDataType::Float),
                 In(QStringLiteral("P_DISCOUNT_TYPE"), TOraDataType::Integer)},
                UpdPercOfDiscOnPos});
    r.Register({QStringLiteral("QEL_POS_PACK"), QStringLiteral("UPD_POSGROUP_AGENT_PERCENT"),
                {In(QStringLiteral("P_ID_GROUP"), TOraDataType::Integer), In(QStringLiteral("P_AGENT_PERCENT"), TOraDataType::Float)},
                UpdPosGroupAgentPercent});
    r.Register({QStringLiteral("QEL_CLIENT_PACK"), QStringLiteral("UPD_BANK_ATTRIBUTE"),
                {In(QStringLiteral("P_ID_FIRM"), TOraDataType::Float), In(QStringLiteral("P_MANAGER"), TOraDataType::String),
                 In(QStringLiteral("P_MNG_JOB"), TOraDataType::String), In(QStringLiteral("P_MNG_DGVR"), TOraDataType::String),
                 In(QStringLiteral("P_MANAGER_RP"), TOraDataType::String), In(QStringLiteral("P_MNG_JOB_RP"), TOraDataType::String)},
                UpdBankAttribute});
}

} // namespace ServerPkg
