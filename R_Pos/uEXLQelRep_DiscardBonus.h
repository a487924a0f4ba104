#pragma once
// Written-off bonuses: every bonus write-off at the chosen points of service
// (or groups) over the period, by terminal and card, with the write-offs by
// cancellation in a column of their own on request.

#include "uEXLBaseQelRep_POS.h"

class TEXLReport;
class TOraStoredProc;

class TEXLQelRep_DiscardBonus : public TEXLBaseQelRep_POS {
    Q_OBJECT
public:
    using TEXLBaseQelRep_POS::TEXLBaseQelRep_POS;

    void Init() override;
    void AddCaptionGroups() override;
    TCustomOraQuery *GetMainProc() override;
    void ReadOptions() override;
    void FillDS_Pos(TDBItem *item) override;
    void FillDS_GrPos(TDBItem *item) override;
    void SetParams_Pos(TDBItem *item) override;
    void SetParams_GrPos(TDBItem *item) override;

    // The template sheet of the mode and option.
    static QString SheetName(bool group, bool discardByCancel);

    // --- options ---
    bool FDiscardByCancel = false;

    TEXLReport *exlrptMain = nullptr;
    TOraStoredProc *ospDiscardBonus = nullptr;

protected:
    void CreateComponents() override;

private:
    void Fill(TDBItem *item);
};
