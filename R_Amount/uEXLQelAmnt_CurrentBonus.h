#pragma once
// The current bonus on each card of the chosen private persons, whether the
// card was served since a chosen date and, on demand, the card's services with
// monthly figures.

#include "uEXLBaseQelRep_Amount.h"

#include <QDateTime>

class TEXLReport;
class TOraStoredProc;

class TEXLQelAmnt_CurrentBonus : public TEXLBaseQelRep_Amount {
    Q_OBJECT
public:
    using TEXLBaseQelRep_Amount::TEXLBaseQelRep_Amount;

    void Init() override;
    void Prepare() override;
    TCustomOraQuery *GetMainProc() override;
    void AddCaptionGroups() override;
    void AddLegendFlags() override;
    void SetItemParams(TDBItem *item) override;
    bool FillItemData(TDBItem *item) override;
    void GetLegendLines(QStringList &lines) override;

    // Halves go to the even neighbour.
    static qint64 RoundHalfEven(double value);

    // --- options ---
    bool FServiceDetails = false;
    QDateTime FTrnPresentFrom;
    QDateTime FBeginDate;
    QDateTime FEndDate;

    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *ospGet_client_month_avg = nullptr;
    TOraStoredProc *ospCURRENT_BONUS = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

private:
    void ExlRepBeforeBuild(TEXLReport *report);
    QVariantList CardValues(double client, const QVariant &card) const;
};
