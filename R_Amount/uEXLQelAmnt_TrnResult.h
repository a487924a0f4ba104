/*
 * Declares the totals report class: ReadOptions sets FSumAmount and FShowAddress, which the cell
 * format hook and DoAfterBuild read to fit rows and hide columns, and FillItemData copies the
 * SP_CLIENT_BALANSE cursor.
 */
#pragma once
// Client turnover totals: one line of totals per chosen client over the period.

#include "uEXLBaseQelRep_Amount.h"

class TEXLReport;
class TEXLReportBand;
class TOraStoredProc;
class TWorksheet;
struct TCellRef;

class TEXLQelAmnt_TrnResult : public TEXLBaseQelRep_Amount {
    Q_OBJECT
public:
    using TEXLBaseQelRep_Amount::TEXLBaseQelRep_Amount;

    void Init() override;
    void AddCaptionGroups() override;
    TCustomOraQuery *GetMainProc() override;
    void ReadOptions() override;
    bool FillItemData(TDBItem *item) override;
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

    // --- options ---
    bool FSumAmount = false;
    // Set from bit 0 of the client info mask.
    bool FShowAddress = false;

    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *SP_CLIENT_BALANSE = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

private:
    void ExlRepBeforeBuild(TEXLReport *report);
    void ExlRepFormatCell(TEXLReport *report, TEXLReportBand *band, const QVariant &value, const TCellRef &cell, int col,
                          int reportRow, int templateRow, TWorksheet *sheet);
};
