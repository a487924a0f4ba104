/*
 * Turnover by servicing: the shared servicing report with turnover on and totals off.
 */
#include "uEXLQelCrd_TrnNotFlat.h"

TEXLQelCrd_TrnNotFlat::TEXLQelCrd_TrnNotFlat(QObject *owner, TDataSet *objects, const QString &schema, TOraSession *session)
    : TEXLQelCrd_TrnReport({.Turnover = true, .Totals = false}, owner, objects, schema, session)
{
}
