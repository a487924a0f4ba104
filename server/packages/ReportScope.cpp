/*
 * Builds WHERE fragments for report queries, each a TSqlCondition whose `?` placeholders line up
 * with its Binds. Builders splice table aliases into fixed text, or read a procedure parameter
 * through TOraCall and fail the call on a value they reject. And joins the fragments.
 */
#include "server/packages/ReportScope.h"

namespace ServerPkg {

void TSqlCondition::And(const TSqlCondition &other)
{
    // An empty condition, such as SeparateIbsCondition's for 1, adds nothing, so no dangling " AND
    // ()" is appended.
    if (other.Sql.isEmpty())
        return;
    // The parentheses stop an OR inside other, as in InListOrAll, from binding with the text
    // already here. Its values go after the existing ones because its text does too.
    Sql += QStringLiteral(" AND (%1)").arg(other.Sql);
    Binds += other.Binds;
}

TSqlCondition CardScopeCondition(TOraCall &call, const QString &param, const QString &card, const QString &pos)
{
    const QVariant value = call.In(param);
    // A null parameter becomes an empty code, which matches no branch below and so fails like code
    // 2 or any unknown code.
    const QString code = value.isNull() ? QString() : value.toString().trimmed();
    // Codes as QEL_PARAM_PACK gives them: ALL_EM 1, ALL_EXT 2, INT_EM 3, EXT_EM 4, EXT_FIL 5, INT_FIL 6.
    const QString sameEmitent = QStringLiteral("%1.EMITENT_ID = %2.EMITENT_ID").arg(card, pos);
    if (code == QLatin1String("1"))
        return {QStringLiteral("1 = 1"), {}};
    if (code == QLatin1String("3"))
        return {sameEmitent, {}};
    if (code == QLatin1String("4"))
        return {QStringLiteral("%1.EMITENT_ID <> %2.EMITENT_ID").arg(card, pos), {}};
    if (code == QLatin1String("6"))
        return {QStringLiteral("%1 AND %2.FILIAL_ID = %3.FILIAL_ID").arg(sameEmitent, card, pos), {}};
    if (code == QLatin1String("5"))
        return {QStringLiteral("%1 AND %2.FILIAL_ID <> %3.FILIAL_ID").arg(sameEmitent, card, pos), {}};
    call.Fail(QStringLiteral("%1: %2 \"%3\" is not a card scope this report knows").arg(call.ProcName(), param,
                                                                                         value.toString()));
}

TSqlCondition SeparateIbsCondition(TOraCall &call, const QString &param, const QString &service)
{
    const QVariant value = call.In(param);
    // 1 gives the empty condition. Any other non-null value except 0 fails. Null and 0 fall
    // through to leaving goods out.
    if (!value.isNull() && value.toDouble() == 1)
        return {};
    if (!value.isNull() && value.toDouble() != 0)
        call.Fail(QStringLiteral("%1: %2 must be 0 or 1, not \"%3\"").arg(call.ProcName(), param, value.toString()));
    return WithoutGoods(service);
}

TSqlCondition WithoutGoods(const QString &service)
{
    return {QStringLiteral("%1.SERVICE_TYPE <> 'good'").arg(service), {}};
}

TSqlCondition UnservedCard(const QString &card, const QVariant &start, const QVariant &end)
{
    // The values follow the placeholders in order: end for the delivery bound, then start and end
    // for BETWEEN.
    return {QStringLiteral("%1.DATE_DELIVERY IS NOT NULL AND %1.DATE_DELIVERY <= ? AND NOT EXISTS "
                           "(SELECT 1 FROM SERVICING SV WHERE SV.CARD = %1.NAME AND SV.DATEOF BETWEEN ? AND ?)")
                .arg(card),
            {end, start, end}};
}

TSqlCondition InListOrAll(const QString &column, const QString &dataType)
{
    // dataType is bound twice because both subqueries filter X$ARRAY by it.
    return {QStringLiteral("NOT EXISTS (SELECT 1 FROM X$ARRAY WHERE DATA_TYPE = ?) "
                           "OR %1 IN (SELECT ID FROM X$ARRAY WHERE DATA_TYPE = ?)")
                .arg(column),
            {dataType, dataType}};
}

} // namespace ServerPkg
