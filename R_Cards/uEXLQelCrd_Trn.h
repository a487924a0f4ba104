#pragma once
// Servicings report: a flat list of the servicing lines of the chosen cards
// over the period, with their clients; optionally the bonus write-offs.

#include "uEXLBaseQelRepCardsOthers.h"

class TEXLReport;
class TEXLReportBand;
class TOraStoredProc;
class TWorksheet;
struct TCellRef;

class TEXLQelCrd_Trn : public TEXLBaseQelRep_OthersCards {
    Q_OBJECT
public:
    using TEXLBaseQelRep_OthersCards::TEXLBaseQelRep_OthersCards;

    void Init() override;
    void AddCaptionGroups() override;
    TCustomOraQuery *GetMainProc() override;
    void AfterCount() override;
    void ReadOptions() override;
    void SetParams_Cards() override;
    void FillDS_Cards() override;
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

    // --- copied in by the report start ---
    bool FUseIBSTrn = false;
    // --- read in ReadOptions ---
    QString FAllowPOSType;
    bool FSumAmount = false;
    bool FWrittenBonus = false;

    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *SP_Card_Trn = nullptr;
    TOraStoredProc *SP_WrittenBonus_Trn = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

private:
    void ExlRepBeforeBuild(TEXLReport *report);
    void ExlRepFormatCell(TEXLReport *report, TEXLReportBand *band, const QVariant &value, const TCellRef &cell, int col,
                          int reportRow, int templateRow, TWorksheet *sheet);
};
