#pragma once
// Turnover totals: the totals of the servicings over the period per point of
// service or group, optionally one line per member of each group.

#include "uEXLBaseQelRep_POS.h"

class TEXLReport;
class TOraStoredProc;

class TEXLQelRep_TrnResult : public TEXLBaseQelRep_POS {
    Q_OBJECT
public:
    using TEXLBaseQelRep_POS::TEXLBaseQelRep_POS;

    void Init() override;
    void AddCaptionGroups() override;
    TCustomOraQuery *GetMainProc() override;
    void ReadOptions() override;
    void SetItemParams(TDBItem *item) override;
    void FillDS_Pos(TDBItem *item) override;
    void FillDS_GrPos(TDBItem *item) override;
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

    // --- options ---
    double FPercentFrom = 0;
    double FPercentTo = 100;
    QString FAllowCRDType;
    bool FSumAmount = false;
    bool FAllowNullPOS = false;
    bool FDetailOfPos = false;

    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *SP_Pos_Balanse = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

private:
    void ExlRepBeforeBuild(TEXLReport *report);
    void AppendRow(TDBItem *item, const QVariant &findKey, const QVariant &subFind, const QVariant &subName, bool zeros);
    int ProcParamInt(const QString &name) const;
};
