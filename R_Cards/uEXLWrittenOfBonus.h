#pragma once
// Written-off bonuses: the bonus write-offs of the chosen cards over the
// period, grouped by card, with the balance before and after each.

#include "uEXLBaseQelRepCardsOthers.h"

class TEXLReport;
class TOraStoredProc;

class TEXLWrittenOfBonus : public TEXLBaseQelRep_OthersCards {
    Q_OBJECT
public:
    using TEXLBaseQelRep_OthersCards::TEXLBaseQelRep_OthersCards;

    void Init() override;
    void AddCaptionGroups() override;
    void SetParams_Cards() override;
    void FillDS_Cards() override;

    TEXLReport *exlrptMain = nullptr;
    TOraStoredProc *stprocWrittenOfBonus = nullptr;

protected:
    void CreateComponents() override;
};
