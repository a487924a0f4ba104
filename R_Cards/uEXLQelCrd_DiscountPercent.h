#pragma once
// Discounts report: the totals of each chosen card per discount percent
// (rounded to the chosen decimals), optionally split by service, for the
// percents inside a range.

#include "uEXLBaseQelRepCardsOthers.h"

class TEXLReport;
class TEXLReportBand;
class TOraStoredProc;
class TWorksheet;
struct TCellRef;

// Rounds half away from zero to `digits` decimals (4.96 -> 5.0, -4.96 -> -5.0).
double RoundPercent(double value, int digits);
// "#,##0." followed by `digits` zeros.
QString PercentPicture(int digits);

class TEXLQelCrd_DiscountPercent : public TEXLBaseQelRep_OthersCards {
    Q_OBJECT
public:
    using TEXLBaseQelRep_OthersCards::TEXLBaseQelRep_OthersCards;

    void Init() override;
    void AddCaptionGroups() override;
    void ReadOptions() override;
    void SetParams_Cards() override;
    void FillDS_Cards() override;
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

    bool FServiceDetail = false;
    int FRound = 1;
    bool FSumAmount = false;
    double FPercentFrom = 0;
    double FPercentTo = 0;

    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *SP_Discount_Balanse = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

private:
    void ExlRepBeforeBuild(TEXLReport *report);
    void ExlRepFormatCell(TEXLReport *report, TEXLReportBand *band, const QVariant &value, const TCellRef &cell, int col,
                          int reportRow, int templateRow, TWorksheet *sheet);
    void ExlRepSetCellValue(TEXLReport *report, TEXLReportBand *band, int col, int templateRow, QVariant &value);
};
