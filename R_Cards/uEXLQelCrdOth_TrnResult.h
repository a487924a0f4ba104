#pragma once
// Turnover by servicing, totals only: one line per chosen card with its
// servicings and sums over the period, optionally its written-off bonuses.

#include "uEXLBaseQelRepCardsOthers.h"

class TEXLReport;
class TOraStoredProc;
class TWorksheet;

class TEXLQelCrdOth_TrnResult : public TEXLBaseQelRep_OthersCards {
    Q_OBJECT
public:
    using TEXLBaseQelRep_OthersCards::TEXLBaseQelRep_OthersCards;

    void Init() override;
    void AddCaptionGroups() override;
    TCustomOraQuery *GetMainProc() override;
    void AfterCount() override;
    void AddLegendFlags() override;
    void ReadOptions() override;
    void SetParams_Cards() override;
    void FillDS_Cards() override;
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

    // --- copied in by the report start ---
    bool FShowHolders = false;
    // --- read in ReadOptions ---
    QString FAllowPOSType;
    bool FSumAmount = false;
    bool FClientDetail = false;
    bool FWrittenBonus = false;

    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *SP_Card_Balance = nullptr;
    TOraStoredProc *SP_WrittenBonus_Trn = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

private:
    void ExlRepBeforeBuild(TEXLReport *report);
    void Append(TDataSet *cursor, bool amounts);
};
