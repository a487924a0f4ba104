#pragma once
// Turnover by servicing: every servicing line of the chosen cards over the
// period, grouped by card and, with client detail, by client; optionally the
// bonus write-offs among them.

#include "uEXLQelCrd_TrnReport.h"

class TEXLQelCrd_TrnNotFlat : public TEXLQelCrd_TrnReport {
    Q_OBJECT
public:
    TEXLQelCrd_TrnNotFlat(QObject *owner, TDataSet *objects, const QString &schema, TOraSession *session);
};
