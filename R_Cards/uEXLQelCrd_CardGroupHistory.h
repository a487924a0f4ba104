#pragma once
// Card group history: the moves of the chosen cards between card groups.

#include "uEXLBaseQelRepCardsOthers.h"

class TEXLReport;
class TOraStoredProc;

class TdmEXLQelCrd_CardGroupHistory : public TEXLBaseQelRep_OthersCards {
    Q_OBJECT
public:
    using TEXLBaseQelRep_OthersCards::TEXLBaseQelRep_OthersCards;

    void Init() override;
    void AddCaptionGroups() override;
    void ReadOptions() override;
    void FillLegend() override;
    void FillDS_Cards() override;

    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *ospCardsGroupsHistory = nullptr;

protected:
    void CreateComponents() override;

private:
    void SetSignTexts();
};
