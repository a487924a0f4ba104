#pragma once
// Turnover by cards: per point of service or group over the period, the
// turnover of every card served there, per card and service. Two modules share
// this code: grouped by service with the cards inside, or grouped by card
// number with the services inside; they differ only in the grouping sent to the
// server, the inner group band's field and the sheet.

#include "uEXLBaseQelRep_POS.h"

class TEXLReport;
class TEXLReportBand;
class TOraStoredProc;
class TWorksheet;
struct TCellRef;

class TEXLQelRep_TurnOver_Cards : public TEXLBaseQelRep_POS {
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
    QString FAllowCRDType;
    bool FAllowNullPOS = false;
    bool FUseIBSTrn = false;

    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *SP_GET_POS_CARD_BALANSE = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;
    // The grouping sent as GROUPBY, which is also the inner group band's field.
    virtual QString GroupBy() const = 0;
    virtual QString SheetName() const = 0;

private:
    void ExlRepBeforeBuild(TEXLReport *report);
    void ExlRepFormatCell(TEXLReport *report, TEXLReportBand *band, const QVariant &value, const TCellRef &cell, int col,
                          int reportRow, int templateRow, TWorksheet *sheet);
    void Fill(TDBItem *item);
    int ProcParamInt(const QString &name) const;
};
