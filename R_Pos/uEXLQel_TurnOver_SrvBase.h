#pragma once
// The common part of turnover by services and turnover by prices: a block per
// point of service or group, the optional table of totals per service in the
// summary (rows 19 to 33, the sixteenth service on in the overflow row 34), the
// main service's quantities and the marker column in the cost digits, and the
// marker column cleared after the build. Each module gives its sheet, its
// columns and its procedure.

#include "uEXLBaseQelRep_POS.h"
#include "uServiceSummaryTable.h"

#include <QList>

class TEXLReport;
class TEXLReportBand;
class TOraStoredProc;
class TWorksheet;
struct TCellRef;

class TEXLQelRep_TurnOver_SrvBase : public TEXLBaseQelRep_POS {
    Q_OBJECT
public:
    using TEXLBaseQelRep_POS::TEXLBaseQelRep_POS;

    static constexpr int kFirstTableRow = 19;
    static constexpr int kLastServiceRow = 33;
    static constexpr int kOverflowRow = 34;

    void Init() override;
    void AddCaptionGroups() override;
    TCustomOraQuery *GetMainProc() override;
    void ReadOptions() override;
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

    const TServiceSummaryTable &ServiceSummary() const { return *FServiceSummary; }

    // --- options ---
    bool FSrvTotal = false;
    bool FUseIBSTrn = false;
    // --- filled during the build ---
    QString FMainServiceName;
    int FOverflowCount = 0;

    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *SP_Main = nullptr;
    TOraStoredProc *ospMainService = nullptr;

protected:
    // The geometry of a module's sheet.
    struct TLayout {
        QString Sheet;
        QString LastCol;      // last column of every band
        QString TitleRange;   // the title band
        QString ProcName;     // the main procedure, PACKAGE.NAME
        QString ProcComponent;
        int MarkerCol = 0;    // the marker column, cleared after the build
        int MarkerTarget = 0; // the quantity column that the marker formats
        QList<int> MarkerRows;
        int MainServiceCol = 0; // the table's name column
        QList<TServiceSummaryTable::TColumn> TableColumns;
    };
    virtual TLayout Layout() const = 0;
    virtual void DefineFields() = 0;
    // Number formats of the module's columns, before the build.
    virtual void FormatColumns() = 0;
    // A cell's value as the module changes it, before the table.
    virtual void AdjustCellValue(int, int, QVariant &) {}

    void CreateComponents() override;
    void DataModuleCreate() override;
    int ProcParamInt(const QString &name) const;
    static QVariant Item(TDBItem *item, int index);

private:
    void ExlRepBeforeBuild(TEXLReport *report);
    void ExlRepSetCellValue(TEXLReport *report, TEXLReportBand *band, int col, int templateRow, QVariant &value);
    void ExlRepFormatCell(TEXLReport *report, TEXLReportBand *band, const QVariant &value, const TCellRef &cell, int col,
                          int reportRow, int templateRow, TWorksheet *sheet);
    void SetQuantityFormat(TWorksheet *sheet, int reportRow, int kind);

    std::unique_ptr<TServiceSummaryTable> FServiceSummary;
};
