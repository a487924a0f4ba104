/*
 * Groups the card turnover by service, with the cards inside, on its own template sheet.
 */
#include "uEXLQelRep_TurnOver_Cards_HighServices.h"

QString TEXLQelRep_TurnOver_Cards_HighServices::GroupBy() const
{
    return QStringLiteral("ID_SERVICE");
}

QString TEXLQelRep_TurnOver_Cards_HighServices::SheetName() const
{
    return QStringLiteral("TurnOver_Cards_HighServices");
}
