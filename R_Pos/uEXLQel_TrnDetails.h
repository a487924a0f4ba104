#pragma once
// Turnover by service: every servicing line of the chosen points of service (or
// of the members of the chosen groups) over the period, a block per object,
// with an optional table of totals per service.

#include "uEXLBaseQelRep_POS.h"

#include <QVariant>

#include <array>

class TEXLReport;
class TEXLReportBand;
class TOraStoredProc;
class TWorksheet;
struct TCellRef;

class TEXLQelRep_TrnDetails : public TEXLBaseQelRep_POS {
    Q_OBJECT
public:
    using TEXLBaseQelRep_POS::TEXLBaseQelRep_POS;

    void Init() override;
    void AddCaptionGroups() override;
    TCustomOraQuery *GetMainProc() override;
    void ReadOptions() override;
    void SetItemParams(TDBItem *item) override;
    void FillDS_Pos(TDBItem *item) override;
    void FillDS_GrPos(TDBItem *item) override;
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

    // The service table: template rows 19 (first service) to 35 (the overflow
    // row), template columns 7 (G) to 15 (O).
    static constexpr int kFirstTableRow = 19;
    static constexpr int kLastServiceRow = 34;
    static constexpr int kOverflowRow = 35;
    static constexpr int kFirstTableCol = 7;
    static constexpr int kLastTableCol = 15;
    const QVariant &SummaryCell(int templateRow, int col) const;

    // --- options ---
    double FPercentFrom = 0;
    double FPercentTo = 100;
    bool FShowPOSAddress = false;
    bool FUseIBSTrn = false;
    QString FAllowCRDType;
    bool FSumAmount = false;
    bool FAllowNullPOS = false;
    bool FSrvTotal = false;
    bool FShowPercentDiscount = false;
    // --- filled during the build ---
    QString FMainServiceName;
    int FOverflowCount = 0;

    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *SP_Pos_Trn = nullptr;
    TOraStoredProc *ospMainService = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

private:
    using TSummary = std::array<std::array<QVariant, kLastTableCol - kFirstTableCol + 1>, kOverflowRow - kFirstTableRow + 1>;

    void ExlRepBeforeBuild(TEXLReport *report);
    void ExlRepSetCellValue(TEXLReport *report, TEXLReportBand *band, int col, int templateRow, QVariant &value);
    void ExlRepFormatCell(TEXLReport *report, TEXLReportBand *band, const QVariant &value, const TCellRef &cell,
                          int col, int reportRow, int templateRow, TWorksheet *sheet);
    void BuildServiceSummary();
    void AppendRows(TDBItem *item, bool group);
    void AppendPlaceholder(TDBItem *item, bool group);
    int ProcParamInt(const QString &name) const;
    void SetCellFormat(TWorksheet *sheet, int reportRow, int kind);
    static bool InTable(int templateRow, int col);

    TSummary FServiceSummary;
    QString m_costFormat;
    QString m_amountFormat;
};
