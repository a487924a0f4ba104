#pragma once
// Card transactions: the servicing lines of the cards served at the chosen
// points of service (or groups) and picked by indicators: at least n servicings
// within one calendar interval or terminal shift, the service amount, the sum
// paid after discount. Grouped by object and then by card (or by day and card),
// and by interval. The same unit reads the interval choice of the main window.

#include "uEXLBaseQelRep_POS.h"

#include <QHash>

class TEXLReport;
class TEXLReportBand;
class TOraStoredProc;
class TWorksheet;
struct TCellRef;

class TEXLQelRep_GivenCountTrnCards : public TEXLBaseQelRep_POS {
    Q_OBJECT
public:
    using TEXLBaseQelRep_POS::TEXLBaseQelRep_POS;

    void Init() override;
    void AddCaptionGroups() override;
    void ReadOptions() override;
    void SetItemParams(TDBItem *item) override;
    void FillDS_Pos(TDBItem *item) override;
    void FillDS_GrPos(TDBItem *item) override;
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

    // The condition lines of the report header; counts FConditionLines.
    QString BuildConditionText();

    // --- options ---
    bool FBnsDetail = false;
    QString FIntervalType;
    int FTrnCountFrom = 0;
    double FAmountFrom = 0;
    double FAfterSumFrom = 0;
    QString FOrderBy = QStringLiteral("GRAPH_NUM");
    int FConditionLines = 0;
    bool FUseIBSTrn = false;
    // A run from the window uses its module once: the report's lines go as
    // soon as the sheet is built, so that the save, which holds the sheet and
    // the writer's own lists, does not hold them as well. A module built again
    // or read after its build keeps them (the default).
    bool FReleaseLinesAfterBuild = false;

    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *SP_CARD_TRN_ITEMS = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

private:
    void ExlRepBeforeBuild(TEXLReport *report);
    // The format of the amount in H of each marked row (see the .cpp), and
    // the cell event only where a marker comes from the data.
    void FormatMarkedAmounts(TWorksheet &sheet);
    void ExlRepFormatCell(TEXLReport *report, TEXLReportBand *band, const QVariant &value, const TCellRef &cell, int col,
                          int reportRow, int templateRow, TWorksheet *sheet);
    void DSCalcFields(TDataSet *dataSet);
    void Fill(TDBItem *item, bool group);
    QString DayHeader(const QDateTime &at);

    // The day headings made so far in this run, by Julian day.
    QHash<qint64, QString> m_dayHeaders;
};

// The interval code of the main window's interval choice (empty: the whole period).
QString IntervalTypeOf(const QVariant &choice);
