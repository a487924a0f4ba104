#pragma once
// Turnover at emitents: every servicing at the chosen points of service (or
// groups) over the period, grouped by object and, within it, by the emitent of
// the card served, with each servicing's bonus on request.

#include "uEXLBaseQelRep_POS.h"

class TEXLReport;
class TEXLReportBand;
class TOraStoredProc;
class TWorksheet;
struct TCellRef;

class TEXLQelRep_TurnOver_Emitents : public TEXLBaseQelRep_POS {
    Q_OBJECT
public:
    using TEXLBaseQelRep_POS::TEXLBaseQelRep_POS;

    void Init() override;
    void AddCaptionGroups() override;
    void ReadOptions() override;
    void SetItemParams(TDBItem *item) override;
    void FillDS_Pos(TDBItem *item) override;
    void FillDS_GrPos(TDBItem *item) override;
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

    // --- options ---
    bool FBnsDetail = false;
    bool FUseIBSTrn = false;

    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *SP_POS_TrnOfEmitent = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

private:
    void ExlRepBeforeBuild(TEXLReport *report);
    void ExlRepFormatCell(TEXLReport *report, TEXLReportBand *band, const QVariant &value, const TCellRef &cell, int col,
                          int reportRow, int templateRow, TWorksheet *sheet);
    void Fill(TDBItem *item);
};
