/*
 * Publishes the ten point-of-service report parameters as one fixed table and rebuilds a window's
 * parameter collection from it, so every window that calls RepParamsCreate ends with exactly these
 * parameters, in table order.
 */
#include "uQelPOS_ComRepParams.h"

#include "uPosMainFormInt.h"

#include "rtl/Exception.h"

const TRepParamDeclare *PosRepParams()
{
    // The function-local static table is built on the first call only, and every later call
    // returns the same pointer.
    static const TRepParamDeclare table[kPosRepParamCount] = {
        {QStringLiteral("ISGroup"), ptBoolean},      {QStringLiteral("SRVTotal"), ptBoolean},
        {QStringLiteral("SRVDetail"), ptBoolean},    {QStringLiteral("SUMAmount"), ptBoolean},
        {QStringLiteral("AllowNullPOS"), ptBoolean}, {QStringLiteral("BNSDetail"), ptBoolean},
        {QStringLiteral("AllowCRDType"), ptString},  {QStringLiteral("AgentPercent"), ptFloat},
        {QStringLiteral("DSCNTRound"), ptInteger},   {QStringLiteral("ShowPercentDiscount"), ptBoolean},
    };
    return table;
}

void RepParamsCreate(IPosMainForm *pFrm_Pos)
{
    QEL_ASSERT(pFrm_Pos && pFrm_Pos->RepParams(),
               QStringLiteral("uQelPOS_ComRepParams.RepParamsCreate: pFrm_Pos NOT IS TFrm_Pos!"));
    TMyParams *params = pFrm_Pos->RepParams();
    // Removes the items from the last one back, so earlier items keep their positions while the
    // count shrinks to zero; any parameters the window already held are dropped.
    while (params->Count() > 0)
        params->Remove(params->Items(params->Count() - 1));
    const TRepParamDeclare *table = PosRepParams();
    // Adds each declaration with its type and name in table order, so a parameter's position in
    // the collection matches its index in PosRepParams().
    for (int i = 0; i < kPosRepParamCount; ++i)
        params->AddParam(table[i].DataType, table[i].Name);
}
