#pragma once
// Card transactions 2: the cards served at the chosen points of service more
// often in one day than a threshold, as a grid of one sheet column per day of
// the period holding the card's servicings at that point of service that day,
// one line per card and point of service, grouped by card or by point of
// service. The cursor rows are collected in a narrow data set and turned into
// the day grid when the workbook is built, after the sheet is widened.

#include "uEXLBaseQelRep_POS.h"

#include <QDate>

class TEXLReport;
class TOraStoredProc;
class TWorksheet;

class TEXLQelRep_CountTrnCardsMore2 : public TEXLBaseQelRep_POS {
    Q_OBJECT
public:
    using TEXLBaseQelRep_POS::TEXLBaseQelRep_POS;

    void Init() override;
    void AddCaptionGroups() override;
    void Prepare() override;
    TCustomOraQuery *GetMainProc() override;
    void SetItemParams(TDBItem *item) override;
    void FillDS_Pos(TDBItem *item) override;
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

    // The number of calendar days of the period (at least 1) and the date of day i (from 1).
    int DayCount() const { return m_days; }
    QDate Day(int i) const { return m_firstDay.addDays(i - 1); }

    // --- options, set by the report start ---
    quint8 FGroupBy = 0; // 0 by card, 1 by point of service
    int FCntDif = 2;

    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *SP_CARD_TRN_ITEMS = nullptr;
    TClientDataSet *dsTmp = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

private:
    void DefineFields();
    void ExlRepBeforeBuild(TEXLReport *report);
    void ShapeSheet(TWorksheet *sheet);
    void Pivot();

    int m_days = 1;
    QDate m_firstDay;
};
