#pragma once
// Turnover by services: per point of service or group over the period, one
// line per service with its amount and sums, and the optional table of totals
// per service.

#include "uEXLQel_TurnOver_SrvBase.h"

class TEXLQelRep_TurnOver_Services : public TEXLQelRep_TurnOver_SrvBase {
    Q_OBJECT
public:
    using TEXLQelRep_TurnOver_SrvBase::TEXLQelRep_TurnOver_SrvBase;

    void ReadOptions() override;
    void SetItemParams(TDBItem *item) override;
    void FillDS_Pos(TDBItem *item) override;
    void FillDS_GrPos(TDBItem *item) override;

    // --- options ---
    QString FAllowCRDType;
    bool FSumAmount = false;
    bool FAllowNullPOS = false;
    bool FShowPOSAddress = false;

protected:
    TLayout Layout() const override;
    void DefineFields() override;
    void FormatColumns() override;
    void AdjustCellValue(int col, int templateRow, QVariant &value) override;

private:
    void Fill(TDBItem *item);
};
