/*
 * Sends GRAPH_NUM as the grouping, which also keys the inner group band, on its own sheet.
 */
#include "uEXLQelRep_TurnOver_Cards_LowServices.h"

QString TEXLQelRep_TurnOver_Cards_LowServices::GroupBy() const
{
    return QStringLiteral("GRAPH_NUM");
}

QString TEXLQelRep_TurnOver_Cards_LowServices::SheetName() const
{
    return QStringLiteral("TurnOver_Cards_LowServices");
}
