#pragma once
// Turnover by prices: per point of service or group over the period, one line
// per service and price with the base and discounted prices, and the optional
// table of totals per service.

#include "uEXLQel_TurnOver_SrvBase.h"

class TEXLQelRep_TurnOver_Prices : public TEXLQelRep_TurnOver_SrvBase {
    Q_OBJECT
public:
    using TEXLQelRep_TurnOver_SrvBase::TEXLQelRep_TurnOver_SrvBase;

    void ReadOptions() override;
    void SetItemParams(TDBItem *item) override;
    void FillDS_Pos(TDBItem *item) override;
    void FillDS_GrPos(TDBItem *item) override;

protected:
    TLayout Layout() const override;
    void DefineFields() override;
    void FormatColumns() override;

private:
    void Fill(TDBItem *item);
};
