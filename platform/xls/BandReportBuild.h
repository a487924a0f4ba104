#pragma once
// One build of a band report (used by TEXLReport::Build): loads the template,
// walks the data set and writes the bands into the report sheet.

#include "xls/BandReportCellText.h"
#include "xls/CellAddress.h"
#include "xls/DecimalSum.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

class TDataSet;
class TEXLReport;
class TEXLReportBand;
class TField;
class TWorkbook;
class TWorksheet;

class TEXLReportBuild {
public:
    explicit TEXLReportBuild(TEXLReport &report) : m_report(report) {}
    // Builds into the report's workbook; answers false when there was no data.
    bool Run();

private:
    struct TLevel {
        TEXLReportBand *header = nullptr;
        TEXLReportBand *footer = nullptr;
        TField *field = nullptr;
        QVariant value;
        std::vector<TDecimalSum> sums;   // the group's own, from its first record
        int openRow = 1;   // the report row where the group's header went
    };
    using TSums = std::vector<TDecimalSum>;
    struct TScratchCell {
        const TBandCellRecipe *recipe = nullptr;
        QVariant value;
        bool formula = false;
        uint32_t style = 0;   // the template cell's
    };

    void LoadTemplate();
    void CopyColumnLayout(const TWorksheet &from, TWorksheet &to, int lastColumn) const;
    void CollectBands();
    void ScanBandTexts();
    // Raises EReportTooLarge, before the first row is written, when the
    // bands need more rows than a sheet has.
    void CheckRowsFit() const;
    // The groups each level opens over the records, in level order.
    std::vector<qint64> GroupCounts() const;
    [[noreturn]] void ThrowTooLarge(qint64 rowsNeeded) const;
    void WalkRecords();
    void OpenGroups(int from);
    void CloseGroups(int downTo);
    void AddToSums();
    void WriteBand(TEXLReportBand *band, const TSums *sums);
    void NotePageRows(const TCellRange &range, int dRows);
    void PlacePageRows();
    void CopyBandCells(const TEXLReportBand &band, int dRows, bool keepValues);
    void CopyBandRows(const TCellRange &range, int dRows);
    void WriteBandCellsAtOnce(const TCellRange &range, int dRows, const TSums *sums);
    const TBandCellRecipe *RecipeOfTemplateText(uint32_t textIndex);
    void StoreText(int row, int col, const QString &text);
    void FillBandCells(TEXLReportBand *band, int dRows, const TSums *sums);
    void CopyBandMerges(const TCellRange &range, int dRows);
    void WriteValue(int row, int col, const TScratchCell &cell);
    // The template formula of a cell as the band copy at dRows reads it.
    QString BandFormula(int tRow, int col, int dRows) const;
    const TBandCellRecipe *RecipeFor(const QString &text);
    int SumSlot(TField *field);
    // A cell's value; `scale` is the decimals its template cell's format
    // shows (-1: none), the scale of the sums it shows.
    QVariant Evaluate(const TBandCellRecipe &recipe, const TSums *sums, int scale);
    QVariant PartValue(const TBandCellPart &part, const TSums *sums, int scale);
    // The decimals the number format of a template style shows (-1: none).
    int ScaleOfStyle(uint32_t style);
    QVariant DictValue(const QString &name);
    void Progress(int done, int total);
    void Finish();

    TEXLReport &m_report;
    TWorksheet *m_tpl = nullptr;
    TWorksheet *m_rep = nullptr;
    TDataSet *m_data = nullptr;
    QString m_sheetName;

    std::vector<TEXLReportBand *> m_titles;
    std::vector<TEXLReportBand *> m_details;
    std::vector<TEXLReportBand *> m_summaries;
    std::vector<TLevel> m_levels;

    std::vector<TField *> m_sumFields;
    TSums m_totals;
    std::vector<int> m_scaleOfStyle;   // by style index; -2 not looked at yet
    QHash<QString, std::shared_ptr<TBandCellRecipe>> m_recipes;
    // The recipe of each template text by its string pool index (-1 none,
    // -2 not looked at yet), so a band copy finds it without hashing the text.
    std::vector<const TBandCellRecipe *> m_recipeOfText;
    std::vector<bool> m_recipeKnown;
    // Texts written lately by their hash, so repeated values share one pool
    // entry while new ones are appended without a look-up table that grows.
    struct TRecentText {
        uint32_t index = 0;
        bool used = false;
    };
    std::vector<TRecentText> m_recentTexts;
    std::vector<TScratchCell> m_scratch;

    // The report row of every copy of each detail band (as m_details), so that
    // a summary or footer formula over a detail band's template rows covers
    // the rows the band took, as a spreadsheet widens a range when rows are
    // inserted into it.
    std::vector<std::vector<int>> m_detailCopies;
    // The first report row whose detail copies the band being written covers;
    // 0 while a band that does not widen (title, header, detail) is written.
    int m_spanFrom = 0;

    // The report row of the first copy of each template row (0: not written
    // yet), and the report rows that start a printed page, ascending.
    std::vector<int> m_firstCopyRow;
    std::vector<int> m_rowBreaks;

    int m_nextRow = 1;
    int m_lastCol = 0;
};
