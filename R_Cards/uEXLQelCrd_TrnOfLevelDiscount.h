#pragma once
// Servicings at a change of discount: per chosen card, the servicings at
// which its discount percent changed over the period.

#include "uEXLBaseQelRepCardsOthers.h"

class TEXLReport;
class TOraStoredProc;
class TWorksheet;

class TEXLQelCrd_TrnOfLevelDiscount : public TEXLBaseQelRep_OthersCards {
    Q_OBJECT
public:
    using TEXLBaseQelRep_OthersCards::TEXLBaseQelRep_OthersCards;

    void Init() override;
    void AddCaptionGroups() override;
    void ReadOptions() override;
    void SetParams_Cards() override;
    void FillDS_Cards() override;
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

    int FRound = 1;
    bool FSumAmount = false;
    QString FPercentPicture;

    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *SP_TrnOfDscnt = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

private:
    void ExlRepBeforeBuild(TEXLReport *report);
};
