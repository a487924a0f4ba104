#pragma once
// Monthly turnover: the turnover of each chosen card month by month, with each
// month's share, optionally per service.

#include "uEXLBaseQelRepCardsOthers.h"

class TEXLReport;
class TEXLReportBand;
class TOraStoredProc;
class TWorksheet;
struct TCellRef;

// "" for 0, else the shortest general form and "%" (12.5 -> "12.5%").
QString MonthPercentText(const QVariant &value);

// The calendar months a period touches, its first and last month counted
// (15.01.2026 - 14.01.2027 touches 13).
int MonthsTouched(const QDateTime &begin, const QDateTime &end);

// The month columns have no year: a period touching more than twelve months
// would add the same month of two years into one column. Empty when `begin` -
// `end` fits, else the refusal in the user's language, naming `report`.
QString MonthLimitRefusal(const QString &report, const QDateTime &begin, const QDateTime &end);

class TdmEXLQelCrd_MonthTurnoverSRV : public TEXLBaseQelRep_OthersCards {
    Q_OBJECT
public:
    using TEXLBaseQelRep_OthersCards::TEXLBaseQelRep_OthersCards;

    void Init() override;
    void AddCaptionGroups() override;
    void Prepare() override;
    void ReadOptions() override;
    void SetParams_Cards() override;
    void FillDS_Cards() override;
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

    bool FServiceDetail = false;

    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *ospCARD_MONTH_TURNOVER_SERVICES = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

private:
    void ExlRepBeforeBuild(TEXLReport *report);
    void ExlRepFormatCell(TEXLReport *report, TEXLReportBand *band, const QVariant &value, const TCellRef &cell, int col,
                          int reportRow, int templateRow, TWorksheet *sheet);
};
