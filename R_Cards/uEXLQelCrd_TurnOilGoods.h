#pragma once
// Oil and goods turnover: per chosen card over the period, the turnover of the
// services counted as oil products, of those counted as accompanying goods
// (the two typed service lists the window sent) and of both together.

#include "uEXLBaseQelRepCardsOthers.h"

class TEXLReport;
class TOraStoredProc;

class TEXLQelCrd_TurnOilGoods : public TEXLBaseQelRep_OthersCards {
    Q_OBJECT
public:
    using TEXLBaseQelRep_OthersCards::TEXLBaseQelRep_OthersCards;

    void Init() override;
    void AddCaptionGroups() override;
    TCustomOraQuery *GetMainProc() override;
    void FillDS_Cards() override;

    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *ospGetTurnOilGoods = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

private:
    void ExlRepBeforeBuild(TEXLReport *report);
};
