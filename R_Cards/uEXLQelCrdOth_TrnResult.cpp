/*
 * Configures the shared turnover report for totals only, with its turnover and totals flags on.
 */
#include "uEXLQelCrdOth_TrnResult.h"

TEXLQelCrdOth_TrnResult::TEXLQelCrdOth_TrnResult(QObject *owner, TDataSet *objects, const QString &schema,
                                                 TOraSession *session)
    : TEXLQelCrd_TrnReport({.Turnover = true, .Totals = true}, owner, objects, schema, session)
{
}
