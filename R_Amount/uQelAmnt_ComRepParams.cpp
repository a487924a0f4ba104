/*
 * Declares the client window's three boolean report parameters in a fixed table and rebuilds the
 * window's parameter collection from that table, emptying it first.
 */
#include "uQelAmnt_ComRepParams.h"

#include "uAmountMainFormInt.h"

#include "rtl/Exception.h"

const TAmountRepParamDeclare *AmountRepParams()
{
    static const TAmountRepParamDeclare table[kAmountRepParamCount] = {
        {QStringLiteral("SUMAmount"), ptBoolean},
        {QStringLiteral("SRVDetail"), ptBoolean},
        {QStringLiteral("SRVTotal"), ptBoolean},
    };
    return table;
}

void RepParamsCreate(IAmountMainForm *pFrm_Amount)
{
    QEL_ASSERT(pFrm_Amount && pFrm_Amount->RepParams(),
               QStringLiteral("uQelAmnt_ComRepParams.RepParamsCreate: pFrm_Amount NOT IS TFrm_Amount!"));
    TMyParams *params = pFrm_Amount->RepParams();
    // Empties the collection from its last item, so a repeated call leaves just the table's three
    // parameters, without duplicates.
    while (params->Count() > 0)
        params->Remove(params->Items(params->Count() - 1));
    const TAmountRepParamDeclare *table = AmountRepParams();
    for (int i = 0; i < kAmountRepParamCount; ++i)
        params->AddParam(table[i].DataType, table[i].Name);
}
