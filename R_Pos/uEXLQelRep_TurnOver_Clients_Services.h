#pragma once
// Turnover by clients and services: per point of service or group over the
// period, a block per client with one line per service and its amount.

#include "uEXLQelRep_ClientsBase.h"

class TEXLQelRep_TurnOver_Clients_Services : public TEXLQelRep_ClientsBase {
    Q_OBJECT
public:
    using TEXLQelRep_ClientsBase::TEXLQelRep_ClientsBase;

    void ReadOptions() override;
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
