/*
 * Declares the servicing count report: ReadOptions sets FShowAddress, FillItemData copies the
 * SP_CLIENT_TRNCOUNT cursor into the data set, and the cell format hook and DoAfterBuild use
 * FShowAddress to fit rows or hide the address column.
 */
#pragma once
// The number of each chosen client's servicings in the period, cancelled ones
// included: one line per client.

#include "uEXLBaseQelRep_Amount.h"

class TEXLReport;
class TEXLReportBand;
class TOraStoredProc;
class TWorksheet;
struct TCellRef;

class TEXLQelAmnt_TrnCount : public TEXLBaseQelRep_Amount {
    Q_OBJECT
public:
    using TEXLBaseQelRep_Amount::TEXLBaseQelRep_Amount;

    void Init() override;
    void AddCaptionGroups() override;
    TCustomOraQuery *GetMainProc() override;
    void ReadOptions() override;
    bool FillItemData(TDBItem *item) override;
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

    // Set from bit 0 of the client info mask; read by ExlRepFormatCell and DoAfterBuild.
    bool FShowAddress = false;
    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *SP_CLIENT_TRNCOUNT = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

private:
    void ExlRepFormatCell(TEXLReport *report, TEXLReportBand *band, const QVariant &value, const TCellRef &cell, int col,
                          int reportRow, int templateRow, TWorksheet *sheet);
};
