#pragma once
// Client turnover with prize-terminal write-offs: for each chosen client every
// servicing of its cards in the period, then every bonus write-off at a prize
// terminal, grouped by client and kind; the summary holds the totals and counts
// of both kinds and, on demand, a table of totals per service.

#include "uEXLBaseQelRep_Amount.h"

#include <array>
#include <utility>
#include <vector>

class TEXLReport;
class TEXLReportBand;
class TOraStoredProc;
class TWorksheet;
struct TCellRef;

class TEXLQelAmnt_Trn_PrizeTrn_Details : public TEXLBaseQelRep_Amount {
    Q_OBJECT
public:
    using TEXLBaseQelRep_Amount::TEXLBaseQelRep_Amount;

    // The summary table: columns J to P of the sheet; rows 0 to 15 the service
    // lines of template rows 34 to 49, row 16 the servicing totals (template
    // row 23), row 17 the write-off totals (template row 27).
    static constexpr int kSummaryCols = 7;
    static constexpr int kServiceLines = 16;
    static constexpr int kTrnTotals = 16;
    static constexpr int kPrizeTotals = 17;
    using TSummaryRow = std::array<QVariant, kSummaryCols>;
    // The tallest row a sheet takes, in points.
    static constexpr double kMaxRowHeight = 409;

    void Init() override;
    bool ProcessItem(TDBItem *item) override;
    TCustomOraQuery *GetMainProc() override;
    void AddCaptionGroups() override;
    void AddLegendFlags() override;
    void ReadOptions() override;
    void SetItemParams(TDBItem *item) override;
    bool FillItemData(TDBItem *item) override;
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

    // Fills the service lines from DS: one line per service (name and ID) in
    // the order of name and ID, the sixteenth and later gathered in the last.
    void ComputeServiceLines();
    const TSummaryRow &SummaryRow(int index) const { return FSummaryCells[size_t(index)]; }
    bool LineSet(int line) const { return FLineSet[size_t(line)]; }

    // --- options ---
    bool FSumAmount = false;
    bool FSrvTotal = false;

    // --- state ---
    int FOverflowCount = 0;
    QString FMainServiceName;
    bool FServiceLinesDone = false;
    int FTrnCardCount = 0;
    int FPrizeCardCount = 0;
    int FTrnCount = 0;
    int FPrizeTrnCount = 0;

    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *SP_CLIENT_TRN = nullptr;
    TOraStoredProc *SP_CLIENT_PRIZETRN = nullptr;
    TOraStoredProc *ospMainService = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

private:
    enum class TPass { Servicing, WriteOff };

    void FillServicings(TDBItem *item);
    void FillWriteOffs(TDBItem *item);
    // Counts a card of the pass; returns the number of distinct cards so far.
    int CountCard(qint64 card);
    void AddToTotals(TSummaryRow &totals);
    void ExlRepBeforeBuild(TEXLReport *report);
    void ExlRepSetCellValue(TEXLReport *report, TEXLReportBand *band, int col, int templateRow, QVariant &value);
    void ExlRepFormatCell(TEXLReport *report, TEXLReportBand *band, const QVariant &value, const TCellRef &cell, int col,
                          int reportRow, int templateRow, TWorksheet *sheet);
    void SetKFormat(TWorksheet *sheet, int reportRow, int kind);

    TPass FPass = TPass::Servicing;
    std::vector<std::pair<qint64, int>> FCards;
    std::array<TSummaryRow, 18> FSummaryCells;
    std::array<bool, kServiceLines> FLineSet{};
};
