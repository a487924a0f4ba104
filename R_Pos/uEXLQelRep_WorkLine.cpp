/*
 * The totals variant of the work-line report. DS gets the base fields and no own ones, and the
 * sheet has three group levels: group, point of service and work line. IS_TOTALS is 1. Each cursor
 * row becomes one DS row. The cell handler hides detail rows with an empty amount and formats G
 * from the marker in M. DoAfterBuild hides column F without service detail.
 */
#include "uEXLQelRep_WorkLine.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

namespace {
constexpr int kColF = 6;
constexpr int kColM = 13;
const QString kSheet = QStringLiteral("TurnOver_WorkLineResult");
} // namespace

void TEXLQelRep_WorkLine::CreateComponents()
{
    TEXLQelRep_WorkLineBase::CreateComponents();
    DefineFields({});
    // Headers sit at template rows 10-11, 13-14 and 16, and the footers for levels 1-3 at 25-26,
    // 22-23 and 20. The title is at 1-7, the detail at 18 and the summary at 27-40, all spanning A
    // to M.
    AddSheetBands(kSheet, QStringLiteral("M"), {{10, 11}, {13, 14}, {16, 16}}, {{25, 26}, {22, 23}, {20, 20}}, 7, 18, {27, 40});
}

void TEXLQelRep_WorkLine::DataModuleCreate()
{
    TEXLQelRep_WorkLineBase::DataModuleCreate();
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelRep_WorkLine::ExlRepBeforeBuild);
    ExlRep->OnFormatCell = TEvent<TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int, int, int, TWorksheet *>(
        this, &TEXLQelRep_WorkLine::ExlRepFormatCell);
}

void TEXLQelRep_WorkLine::Init()
{
    TEXLQelRep_WorkLineBase::Init();
    FAmountCol = ColumnIndex(QStringLiteral("G"));
}

// The sums keep their null state: a shift without servicings stays empty and
// its row is hidden in the sheet.
void TEXLQelRep_WorkLine::AppendRow(TOraStoredProc *c)
{
    // FindField is used because the cursor may lack ID_SERVICE. The two service columns are then
    // null and empty, and the row keeps its length.
    TField *const service = c->FindField(QStringLiteral("ID_SERVICE"));
    DS->AppendRecord(LineValues(c)
                     + QVariantList{service ? service->Value() : QVariant(),
                                    service ? c->FieldByName(QStringLiteral("SERVICE"))->AsString() : QString()}
                     + GroupValues(c));
}

QList<QPair<int, int>> TEXLQelRep_WorkLine::AmountTotalCells() const
{
    // The amount totals sit in column G on footer rows 22 and 25 and on summary row 28.
    return {{22, FAmountCol}, {25, FAmountCol}, {28, FAmountCol}};
}

void TEXLQelRep_WorkLine::ExlRepBeforeBuild(TEXLReport *)
{
    SetNumberFormat(QStringLiteral("H18:J28"), QVariant(), nfkCost);
}

void TEXLQelRep_WorkLine::ExlRepFormatCell(TEXLReport *, TEXLReportBand *band, const QVariant &value, const TCellRef &, int col,
                                           int reportRow, int templateRow, TWorksheet *sheet)
{
    if (band == MasterData && col == FAmountCol && value.toString().isEmpty())
        sheet->SetRowHeight(reportRow, 0);
    if (col == kColM && (templateRow == 18 || templateRow == 22 || templateRow == 25 || templateRow == 28))
        SetAmountFormat(sheet, QStringLiteral("G"), reportRow, value);
}

void TEXLQelRep_WorkLine::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLQelRep_WorkLineBase::DoAfterBuild(report, sheet, colCount, rowCount);
    if (!FSrvDetail)
        sheet->SetColumnWidth(kColF, 0);
    sheet->ClearColumn(kColM);
}
