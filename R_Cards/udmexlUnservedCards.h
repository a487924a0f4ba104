#pragma once
// Unserved cards: the chosen cards handed out but not presented for any
// servicing in the period.

#include "uEXLBaseQelRepCardsOthers.h"

class TEXLReport;
class TOraStoredProc;
class TWorksheet;

class TdmexlUnservedCards : public TEXLBaseQelRep_OthersCards {
    Q_OBJECT
public:
    using TEXLBaseQelRep_OthersCards::TEXLBaseQelRep_OthersCards;

    void Init() override;
    void AddCaptionGroups() override;
    void FillDS_Cards() override;
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

    // --- copied in by the report start ---
    bool FShowFax = false;

    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *ospUnservedCards = nullptr;

protected:
    void CreateComponents() override;
};
