/*
 * Servicings report: the shared servicing report with both turnover and totals off.
 */
#include "uEXLQelCrd_Trn.h"

TEXLQelCrd_Trn::TEXLQelCrd_Trn(QObject *owner, TDataSet *objects, const QString &schema, TOraSession *session)
    : TEXLQelCrd_TrnReport({.Turnover = false, .Totals = false}, owner, objects, schema, session)
{
}
