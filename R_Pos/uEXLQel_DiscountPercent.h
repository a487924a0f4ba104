#pragma once
// Discount report: per point of service or group over the period, the totals
// of the servicings split by discount percent (rounded to the chosen number of
// digits), optionally split further by service.

#include "uEXLBaseQelRep_POS.h"

class TEXLReport;
class TEXLReportBand;
class TOraStoredProc;
class TWorksheet;
struct TCellRef;

class TEXLQelRep_DiscountPercent : public TEXLBaseQelRep_POS {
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
    bool FSumAmount = false;
    bool FSrvDetail = false;
    int FRound = 1;

    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *SP_PosDiscount_Balanse = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

private:
    void ExlRepBeforeBuild(TEXLReport *report);
    void ExlRepSetCellValue(TEXLReport *report, TEXLReportBand *band, int col, int templateRow, QVariant &value);
    void ExlRepFormatCell(TEXLReport *report, TEXLReportBand *band, const QVariant &value, const TCellRef &cell, int col,
                          int reportRow, int templateRow, TWorksheet *sheet);
    void Fill(TDBItem *item);
    int ProcParamInt(const QString &name) const;
};
