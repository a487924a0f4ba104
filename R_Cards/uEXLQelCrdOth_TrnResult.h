#pragma once
// Turnover by servicing, totals only: one line per chosen card with its
// servicings and sums over the period, optionally its written-off bonuses.

#include "uEXLQelCrd_TrnReport.h"

class TEXLQelCrdOth_TrnResult : public TEXLQelCrd_TrnReport {
    Q_OBJECT
public:
    TEXLQelCrdOth_TrnResult(QObject *owner, TDataSet *objects, const QString &schema, TOraSession *session);
};
