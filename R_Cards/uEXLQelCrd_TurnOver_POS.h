#pragma once
// Turnover by points of service: per chosen card and point of service over
// the period (the points of service of the page's list, all when none).

#include "uEXLBaseQelRepCardsOthers.h"

class TEXLReport;
class TOraStoredProc;
class TWorksheet;

class TEXLQelCrd_TurnOver_POS : public TEXLBaseQelRep_OthersCards {
    Q_OBJECT
public:
    using TEXLBaseQelRep_OthersCards::TEXLBaseQelRep_OthersCards;

    void Init() override;
    void AddCaptionGroups() override;
    TCustomOraQuery *GetMainProc() override;
    void AddLegendFlags() override;
    void ReadOptions() override;
    void FillDS_Cards() override;
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

    bool FSumAmount = false;
    bool FBonus = false;

    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *SP_Card_Pos_Balanse = nullptr;
    TOraStoredProc *SP_Card_Pos_Bonus_Blns = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

private:
    void ExlRepBeforeBuild(TEXLReport *report);
};
