#pragma once
// Turnover by servicing 2: a flat list of the servicing lines of the chosen
// cards within a discount-percent range, with each card's bonus scheme, and
// the number of cards per scheme under the totals.

#include "uEXLBaseQelRepCardsOthers.h"

#include <QPair>
#include <QSet>

class TEXLReport;
class TOraStoredProc;
class TWorksheet;

class TEXLQelCrd_TrnFlat : public TEXLBaseQelRep_OthersCards {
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

    // Counts each card once for its scheme, wherever its rows stand in the
    // cursor.
    void CountCard(qint64 card, const QVariant &scheme, const QVariant &schemeName);

    // --- read in ReadOptions ---
    QString FAllowPOSType;
    double FPercentFrom = 0;
    double FPercentTo = 0;

    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *SP_Card_Trn = nullptr;
    TClientDataSet *DS2 = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

private:
    void ExlRepBeforeBuild(TEXLReport *report);

    QSet<QPair<double, qint64>> m_counted;
};
