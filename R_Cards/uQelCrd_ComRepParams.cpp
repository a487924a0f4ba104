/*
 * Declares the seven card-report parameters in one static table and rebuilds a card window's
 * parameter collection from it, removing every old parameter and then adding the table's in order.
 */
#include "uQelCrd_ComRepParams.h"

#include "uCardsMainFormInt.h"

#include "rtl/Exception.h"

#include <QObject>

const TRepParamDeclare *CardRepParams()
{
    static const TRepParamDeclare table[kCardRepParamCount] = {
        {QStringLiteral("ISGroup"), ptBoolean},     {QStringLiteral("SRVTotal"), ptBoolean},
        {QStringLiteral("SRVDetail"), ptBoolean},   {QStringLiteral("SUMAmount"), ptBoolean},
        {QStringLiteral("BNSDetail"), ptBoolean},   {QStringLiteral("AllowPOSType"), ptString},
        {QStringLiteral("DSCNTRound"), ptInteger},
    };
    return table;
}

void RepParamsCreate(QObject *pFrm_Cards)
{
    auto *form = dynamic_cast<ICardsMainForm *>(pFrm_Cards);
    QEL_ASSERT(form && form->RepParams(),
               QStringLiteral("uQelCrd_ComRepParams.RepParamsCreate: pFrm_Cards NOT IS TFrm_Cards!"));
    TMyParams *params = form->RepParams();
    // Removes from the last item, so each removal leaves the earlier items where they are.
    while (params->Count() > 0)
        params->Remove(params->Items(params->Count() - 1));
    const TRepParamDeclare *table = CardRepParams();
    for (int i = 0; i < kCardRepParamCount; ++i)
        params->AddParam(table[i].DataType, table[i].Name);
}
