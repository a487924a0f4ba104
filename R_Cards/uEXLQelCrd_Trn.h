#pragma once
// Servicings report: a flat list of the servicing lines of the chosen cards
// over the period, with their clients; optionally the bonus write-offs.

#include "uEXLQelCrd_TrnReport.h"

class TEXLQelCrd_Trn : public TEXLQelCrd_TrnReport {
    Q_OBJECT
public:
    TEXLQelCrd_Trn(QObject *owner, TDataSet *objects, const QString &schema, TOraSession *session);
};
