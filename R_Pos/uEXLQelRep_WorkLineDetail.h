#pragma once
// Turnover by terminal shifts line by line: every servicing line of every
// shift, by (group,) point of service and work line, and by service on request.

#include "uEXLQelRep_WorkLineBase.h"

class TEXLQelRep_WorkLineDetail : public TEXLQelRep_WorkLineBase {
    Q_OBJECT
public:
    using TEXLQelRep_WorkLineBase::TEXLQelRep_WorkLineBase;

    void Init() override;
    void ReadOptions() override;
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

    // The columns computed by Init: the line's date (F) and the service header's name (E).
    int FDateCol = 0;
    int FServiceCol = 0;
    TEXLReportBand *GroupHeader4 = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;
    int IsTotals() const override { return 0; }
    void AppendRow(TOraStoredProc *cursor) override;
    QList<QPair<int, int>> AmountTotalCells() const override;

private:
    void ExlRepBeforeBuild(TEXLReport *report);
    void ExlRepFormatCell(TEXLReport *report, TEXLReportBand *band, const QVariant &value, const TCellRef &cell, int col,
                          int reportRow, int templateRow, TWorksheet *sheet);
};
