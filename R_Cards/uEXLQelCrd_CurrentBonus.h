#pragma once
// Current bonuses: the present bonus state of the chosen cards, as one list by
// card number or grouped by bonus scheme with totals per scheme.

#include "uEXLBaseQelRepCardsOthers.h"

class TEXLReport;
class TEXLReportBand;
class TOraStoredProc;
class TWorksheet;
struct TCellRef;

class TEXLQelCrd_CurrentBonus : public TEXLBaseQelRep_OthersCards {
    Q_OBJECT
public:
    using TEXLBaseQelRep_OthersCards::TEXLBaseQelRep_OthersCards;

    void Init() override;
    void AddCaptionGroups() override;
    void Prepare() override;
    TCustomOraQuery *GetMainProc() override;
    void ReadOptions() override;
    void SetParams_Cards() override;
    void FillDS_Cards() override;

    // "GRAPH_NUM" or "QEL_TYPE".
    QString FOrderBy = QStringLiteral("GRAPH_NUM");

    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *ospGetCardBonus = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

private:
    void ExlRepFormatCell(TEXLReport *report, TEXLReportBand *band, const QVariant &value, const TCellRef &cell, int col,
                          int reportRow, int templateRow, TWorksheet *sheet);
};
