#pragma once
// Turnover by terminal shifts, totals only: per (group,) point of service, work
// line and terminal (and service on request) the sums of the shift's servicings.

#include "uEXLQelRep_WorkLineBase.h"

class TEXLQelRep_WorkLine : public TEXLQelRep_WorkLineBase {
    Q_OBJECT
public:
    using TEXLQelRep_WorkLineBase::TEXLQelRep_WorkLineBase;

    void Init() override;
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

    // The amount column (G), computed by Init.
    int FAmountCol = 0;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;
    int IsTotals() const override { return 1; }
    void AppendRow(TOraStoredProc *cursor) override;
    QList<QPair<int, int>> AmountTotalCells() const override;

private:
    void ExlRepBeforeBuild(TEXLReport *report);
    void ExlRepFormatCell(TEXLReport *report, TEXLReportBand *band, const QVariant &value, const TCellRef &cell, int col,
                          int reportRow, int templateRow, TWorksheet *sheet);
};
