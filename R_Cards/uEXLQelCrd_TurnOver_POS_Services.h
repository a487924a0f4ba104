/*
 * Declares a card report on the shared cards base. It overrides the base's report steps: init,
 * captions, main procedure, legend, options, filling and after-build. It keeps its own report
 * object and two stored procedures. Three private handlers have the signatures of the report's
 * before-build, cell-format and cell-value callbacks. FSumAmount and FBonus both start false.
 */
#pragma once
// Turnover by points of service and services: per chosen card, point of
// service and service over the period.

#include "uEXLBaseQelRepCardsOthers.h"

class TEXLReport;
class TEXLReportBand;
class TOraStoredProc;
class TWorksheet;
struct TCellRef;

class TEXLQelCrd_TurnOver_POS_Services : public TEXLBaseQelRep_OthersCards {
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
    TOraStoredProc *SP_Card_PosSrv_Balanse = nullptr;
    TOraStoredProc *SP_Card_PosSrv_Bonus_Blns = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

private:
    void ExlRepBeforeBuild(TEXLReport *report);
    void ExlRepFormatCell(TEXLReport *report, TEXLReportBand *band, const QVariant &value, const TCellRef &cell, int col,
                          int reportRow, int templateRow, TWorksheet *sheet);
    void ExlRepSetCellValue(TEXLReport *report, TEXLReportBand *band, int col, int templateRow, QVariant &value);
};
