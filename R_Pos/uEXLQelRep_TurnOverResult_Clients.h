#pragma once
// Turnover by clients: per point of service or group over the period, one
// line per client with the totals before discount, discount and after discount.

#include "uEXLQelRep_ClientsBase.h"

class TEXLQelRep_TurnOverResult_Clients : public TEXLQelRep_ClientsBase {
    Q_OBJECT
public:
    using TEXLQelRep_ClientsBase::TEXLQelRep_ClientsBase;

    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

protected:
    TLayout Layout() const override;
    void DefineFieldsAndBands() override;
    void DataModuleCreate() override;

private:
    void ExlRepBeforeBuild(TEXLReport *report);
    void ExlRepFormatCell(TEXLReport *report, TEXLReportBand *band, const QVariant &value, const TCellRef &cell, int col,
                          int reportRow, int templateRow, TWorksheet *sheet);
};
