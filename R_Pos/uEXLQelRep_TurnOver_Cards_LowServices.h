#pragma once
// Turnover by cards grouped by card number, the services inside.

#include "uEXLQelRep_TurnOver_Cards.h"

class TEXLQelRep_TurnOver_Cards_LowServices : public TEXLQelRep_TurnOver_Cards {
    Q_OBJECT
public:
    using TEXLQelRep_TurnOver_Cards::TEXLQelRep_TurnOver_Cards;

protected:
    QString GroupBy() const override;
    QString SheetName() const override;
};
