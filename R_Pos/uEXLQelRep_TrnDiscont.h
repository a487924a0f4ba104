#pragma once
// Turnover by prices and discount types: per point of service (or per group
// and, inside it, per point of service) and service, the turnover at each
// price split by discount, for discount percents within a range.

#include "uEXLBaseQelRep_POS.h"

class TEXLReport;
class TEXLReportBand;
class TOraStoredProc;
class TWorksheet;
struct TCellRef;

class TEXLQelRep_TrnDiscont : public TEXLBaseQelRep_POS {
    Q_OBJECT
public:
    using TEXLBaseQelRep_POS::TEXLBaseQelRep_POS;

    void Init() override;
    void AddCaptionGroups() override;
    void AddLegendFlags() override;
    void ReadOptions() override;
    void SetItemParams(TDBItem *item) override;
    void FillDS_Pos(TDBItem *item) override;
    void FillDS_GrPos(TDBItem *item) override;
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

    double FPercentFrom = 0;
    double FPercentTo = 100;

    TEXLReport *EXLRep = nullptr;
    TOraStoredProc *ospGET_POS_TRN_DISCONT = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

private:
    void EXLRepBeforeBuild(TEXLReport *report);
    void EXLRepFormatCell(TEXLReport *report, TEXLReportBand *band, const QVariant &value, const TCellRef &cell, int col,
                          int reportRow, int templateRow, TWorksheet *sheet);
    void Fill(TDBItem *item);
};
