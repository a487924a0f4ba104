#pragma once
// The common part of the work-line reports (turnover per terminal shift, in
// totals or line by line): one function call for all objects over the server's
// lists of objects and shifts sent beforehand, in place of the per-item count;
// the group level only in group mode; amount totals on request; rows without
// servicings hidden, not deleted; the marker column's digits.

#include "uEXLBaseQelRep_POS.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <initializer_list>
#include <QPair>

class TEXLReport;
class TEXLReportBand;
class TOraStoredProc;
class TWorksheet;
struct TCellRef;

class TEXLQelRep_WorkLineBase : public TEXLBaseQelRep_POS {
    Q_OBJECT
public:
    using TEXLBaseQelRep_POS::TEXLBaseQelRep_POS;

    void Init() override;
    void AddCaptionGroups() override;
    TCustomOraQuery *GetMainProc() override;
    void ReadOptions() override;
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

    // Runs the function of the mode once and copies its rows into DS.
    void Load();

    // --- options ---
    bool FSumAmount = false;
    bool FSrvDetail = false;

    TEXLReport *ExlRep = nullptr;
    TEXLReportBand *MasterData = nullptr;
    TOraStoredProc *SP_GET_INTPOS_BLNS_WORKLINE = nullptr;
    TOraStoredProc *SP_GET_GROUPINTPOS_BLNS_WORKLINE = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

    // IS_TOTALS of the function: 1 for the totals, 0 for the lines.
    virtual int IsTotals() const = 0;
    // Appends the DS row of the cursor's current row.
    virtual void AppendRow(TOraStoredProc *cursor) = 0;
    // The (template row, column) cells of the amount totals.
    virtual QList<QPair<int, int>> AmountTotalCells() const = 0;

    // A field of DS.
    struct TFieldDef {
        const char *Name;
        TFieldType Type;
        int Size;
        bool Required;
    };
    // The fields of DS: the object, work line and sums, the service, `own`, then
    // the group (the order AppendRow gives them).
    void DefineFields(std::initializer_list<TFieldDef> own);
    // The object, work line and sums of the cursor's row, in the order of DS.
    static QVariantList LineValues(TOraStoredProc *cursor);
    // The amount cell of a sheet row in the cost format when the row's marker
    // is 1, else in the amount format.
    void SetAmountFormat(TWorksheet *sheet, const QString &amountCol, int reportRow, const QVariant &marker);

    // Bands and dictionary of a sheet whose columns run from A to `lastCol`.
    void AddSheetBands(const QString &sheet, const QString &lastCol, const QList<QPair<int, int>> &headerRows,
                       const QList<QPair<int, int>> &footerRows, int titleLast, int detailRow, QPair<int, int> summary);
    // The group and group name of the cursor's row: 0 and an empty name without them.
    static QVariantList GroupValues(TOraStoredProc *cursor);
    // Sheet rows hidden once the build is over (rows written later than the cell
    // that decides it).
    QList<int> m_hideAfterBuild;

private:
    QString m_sheet;

    void ExlRepSetCellValue(TEXLReport *report, TEXLReportBand *band, int col, int templateRow, QVariant &value);
};
