#pragma once
// Turnover by services: per chosen card and service over the period, with an
// optional block of totals per service over all cards.

#include "uEXLBaseQelRepCardsOthers.h"

class TEXLReport;
class TEXLReportBand;
class TOraStoredProc;
class TWorksheet;
struct TCellRef;

class TEXLQelCrd_TurnOver_Services : public TEXLBaseQelRep_OthersCards {
    Q_OBJECT
public:
    using TEXLBaseQelRep_OthersCards::TEXLBaseQelRep_OthersCards;

    void Init() override;
    void AddCaptionGroups() override;
    TCustomOraQuery *GetMainProc() override;
    void ReadOptions() override;
    void SetParams_Cards() override;
    void FillDS_Cards() override;
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

    // --- copied in by the report start ---
    bool FShowTotalOfService = false;
    bool FUseIBSTrn = false;
    // --- read in ReadOptions ---
    QString FAllowPOSType;
    bool FSumAmount = false;
    bool FBonus = false;

    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *SP_Card_Service_Balanse = nullptr;
    TOraStoredProc *SP_Card_Service_Bonus_Blns = nullptr;
    TClientDataSet *DS_2 = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

private:
    void ExlRepBeforeBuild(TEXLReport *report);
    void ExlRepFormatCell(TEXLReport *report, TEXLReportBand *band, const QVariant &value, const TCellRef &cell, int col,
                          int reportRow, int templateRow, TWorksheet *sheet);
    void ExlRepSetCellValue(TEXLReport *report, TEXLReportBand *band, int col, int templateRow, QVariant &value);
    void AddToServiceTotals(const QVariantList &row);
};
