#pragma once
// Whether each chosen client had loyalty transactions in the period, the
// clients grouped by the answer (without first), each group by client number.

#include "uEXLBaseQelRep_Amount.h"

class TEXLReport;
class TOraStoredProc;
class TWorksheet;

class TdmEXLQelAmnt_DiffClnt_QelTrn : public TEXLBaseQelRep_Amount {
    Q_OBJECT
public:
    using TEXLBaseQelRep_Amount::TEXLBaseQelRep_Amount;

    void Init() override;
    TCustomOraQuery *GetMainProc() override;
    void ReadOptions() override;
    void SetItemParams(TDBItem *item) override;
    bool FillItemData(TDBItem *item) override;
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

    bool FAllowCancelQelTrn = true;
    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *ospDiffClnt_QEL_Trn = nullptr;

protected:
    void CreateComponents() override;
};
