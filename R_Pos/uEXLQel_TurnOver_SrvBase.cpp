/*
 * Runs the common part of turnover by services and turnover by prices. CreateComponents builds the
 * report's bands and the two stored procedures from the module's Layout and declares the module's
 * fields. The report's events then drive the build. Before it, the main service's name is fetched
 * and the module formats its columns. While cells are set, the module adjusts values and the
 * summary's table cells are filled from a TServiceSummaryTable built from the data set. While
 * cells are formatted, empty table rows are hidden, the overflow row is sized and quantity cells
 * get the cost or amount format.
 */
#include "uEXLQel_TurnOver_SrvBase.h"

#include "uItemID.h"
#include "uParams.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraParam.h"
#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

namespace {

// The band name is used when the band is created, when ReadOptions resizes it and when cell events
// test which band they are in.
const QString kSummaryBand = QStringLiteral("Summary");

QString ColumnLetter(int col)
{
    // Only single letters are produced: 1 gives A and 13 gives M, so a column must lie between 1
    // and 26.
    return QString(QChar(u'A' + col - 1));
}

} // namespace

QVariant TEXLQelRep_TurnOver_SrvBase::Item(TDBItem *item, int index)
{
    // An ID that is not a list, or a list shorter than index + 1, yields an invalid QVariant. Fill
    // then writes null values.
    return item->ID().toList().value(index);
}

void TEXLQelRep_TurnOver_SrvBase::CreateComponents()
{
    TEXLBaseQelRep_POS::CreateComponents();
    // The layout is taken once and used for the table, the bands and the procedure below.
    const TLayout layout = Layout();
    DefineFields();
    // The table covers rows 19 to 33, with overflow row 34, and uses the module's name column and
    // column list.
    FServiceSummary = std::make_unique<TServiceSummaryTable>(kFirstTableRow, kLastServiceRow, kOverflowRow,
                                                             layout.MainServiceCol, layout.TableColumns);

    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_PosRep.xlsx"));
    ExlRep->SetTemplSheet(layout.Sheet);
    TEXLReportBands &bands = ExlRep->Bands();
    // Builds a band range over all of the module's columns: with last column M, Range(13, 13)
    // gives A13:M13.
    const auto Range = [&layout](int first, int lastRow) {
        return QStringLiteral("A%1:").arg(first) + layout.LastCol + QString::number(lastRow);
    };
    bands.Add(xlrbtTitle, QStringLiteral("Title"), layout.TitleRange);
    bands.Add(xlrbtDetail, QStringLiteral("MasterData"), Range(13, 13));
    // The summary starts at row 16 here; ReadOptions moves its start to 35 when the totals table
    // is off.
    bands.Add(xlrbtSummary, kSummaryBand, Range(16, 48));
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), Range(15, 15))->SetGroupNumber(1);
    // The header covers rows 10 to 11 and starts a new block whenever FIELD_FOR_FIND changes. Its
    // footer is row 15, so each point or group is framed by its own header and footer.
    TEXLReportBand *header = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), Range(10, 11));
    header->SetGroupNumber(1);
    header->SetGroupField(QStringLiteral("FIELD_FOR_FIND"));
    header->SetFooterBand(QStringLiteral("GroupFooter1"));
    // The caption entry starts empty; each module's ReadOptions sets it to the point or group
    // caption.
    ExlRep->Dictionary().Add(QStringLiteral("POS_or_Group"), QString());

    SP_Main = new TOraStoredProc(this);
    SP_Main->SetName(layout.ProcComponent);
    SP_Main->SetSession(MainSession);
    // The layout's PACKAGE.NAME gets the schema prefix.
    SP_Main->SetStoredProcName(QStringLiteral("xxxx.") + layout.ProcName);
    ospMainService = new TOraStoredProc(this);
    ospMainService->SetName(QStringLiteral("ospMainService"));
    ospMainService->SetSession(MainSession);
    // Gives the main service's name, which ExlRepBeforeBuild reads before each build.
    ospMainService->SetStoredProcName(QStringLiteral("xxxx.PARAM_PACK.MAIN_SERVICE"));
}

void TEXLQelRep_TurnOver_SrvBase::DataModuleCreate()
{
    TEXLBaseQelRep_POS::DataModuleCreate();
    // Hooked here, after the components exist, so every handler can use ExlRep, SP_Main and the
    // table.
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelRep_TurnOver_SrvBase::ExlRepBeforeBuild);
    ExlRep->OnSetCellValue =
        TEvent<TEXLReport *, TEXLReportBand *, int, int, QVariant &>(this, &TEXLQelRep_TurnOver_SrvBase::ExlRepSetCellValue);
    ExlRep->OnFormatCell = TEvent<TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int, int, int, TWorksheet *>(
        this, &TEXLQelRep_TurnOver_SrvBase::ExlRepFormatCell);
}

void TEXLQelRep_TurnOver_SrvBase::Init()
{
    // The report and its data set are set before the base Init runs.
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_POS::Init();
    // The module's sheet is set again after the base Init, so that sheet holds once Init returns.
    ExlRep->SetTemplSheet(Layout().Sheet);
}

void TEXLQelRep_TurnOver_SrvBase::AddCaptionGroups()
{
    TEXLBaseQelRep_POS::AddCaptionGroups();
    // Fixed bits are ORed onto the mask, so the base's caption groups stay in place.
    SetCaptionGroups(CaptionMask() | 0x1F8A);
}

TCustomOraQuery *TEXLQelRep_TurnOver_SrvBase::GetMainProc()
{
    return SP_Main;
}

void TEXLQelRep_TurnOver_SrvBase::ReadOptions()
{
    TEXLBaseQelRep_POS::ReadOptions();
    // The summary band must already exist, so CreateComponents has to run before this.
    FSrvTotal = RepParam(QStringLiteral("SRVTotal"))->GetAsBoolean();
    // Without the table the summary starts at the overflow row's successor.
    ExlRep->Bands().FindBand(kSummaryBand)->SetRange(QStringLiteral("A%1:").arg(FSrvTotal ? 16 : 35) + Layout().LastCol
                                                      + QStringLiteral("48"));
}

int TEXLQelRep_TurnOver_SrvBase::ProcParamInt(const QString &name) const
{
    // A parameter that is missing gives 0, as does a null value through toInt.
    const TOraParam *param = SP_Main->FindParam(name);
    return param ? param->Value().toInt() : 0;
}

void TEXLQelRep_TurnOver_SrvBase::ExlRepBeforeBuild(TEXLReport *)
{
    // Fetched for every build, so that the main service's quantity cells follow the current
    // setting.
    FMainServiceName = MainServiceCaption(ospMainService);
    FormatColumns();
}

void TEXLQelRep_TurnOver_SrvBase::ExlRepSetCellValue(TEXLReport *, TEXLReportBand *band, int col, int templateRow,
                                                     QVariant &value)
{
    // Applies to every cell, in every band, before the table test below.
    AdjustCellValue(col, templateRow, value);
    if (!FSrvTotal || !band || band->Name() != kSummaryBand)
        return;
    // The table is built once, when the first column of its first row is set. Its overflow count
    // is kept for the format handler.
    if (col == 1 && templateRow == kFirstTableRow) {
        FServiceSummary->Build(DS, QuantityDigits());
        FOverflowCount = FServiceSummary->OverflowCount();
    }
    // Inside the table's area, the value comes from the table, not from the data set.
    if (FServiceSummary->InTable(templateRow, col))
        value = FServiceSummary->Cell(templateRow, col);
}

void TEXLQelRep_TurnOver_SrvBase::SetQuantityFormat(TWorksheet *sheet, int reportRow, int kind)
{
    sheet->SetNumberFormat(QStringLiteral("%1%2").arg(ColumnLetter(Layout().MarkerTarget)).arg(reportRow), NumberFormatOf(kind));
}

void TEXLQelRep_TurnOver_SrvBase::ExlRepFormatCell(TEXLReport *, TEXLReportBand *, const QVariant &value, const TCellRef &,
                                                   int col, int reportRow, int templateRow, TWorksheet *sheet)
{
    const TLayout layout = Layout();
    const TServiceSummaryTable &table = *FServiceSummary;
    // A table row whose name cell is empty gets height 0 and is hidden. The overflow row's height
    // is multiplied by the overflow count: 3 services beyond the table make it three times as
    // high, and none hides it.
    if (table.InTable(templateRow, col) && table.Cell(templateRow, layout.MainServiceCol).toString().isEmpty())
        sheet->SetRowHeight(reportRow, 0);
    else if (col == 1 && templateRow == kOverflowRow)
        sheet->SetRowHeight(reportRow, sheet->RowHeight(reportRow) * FOverflowCount);
    // A marker value of 1 gives the row's quantity cell the cost format; any other value gives it
    // the amount format.
    if (col == layout.MarkerCol && layout.MarkerRows.contains(templateRow))
        SetQuantityFormat(sheet, reportRow, value.toString() == QLatin1String("1") ? nfkCost : nfkAmount);
    // On table rows, the main service's quantity takes the cost format. An empty main-service name
    // never matches, so every row then gets the amount format.
    if (col == layout.MainServiceCol && templateRow >= kFirstTableRow && templateRow <= kLastServiceRow)
        SetQuantityFormat(sheet, reportRow,
                          !FMainServiceName.isEmpty() && value.toString() == FMainServiceName ? nfkCost : nfkAmount);
}

void TEXLQelRep_TurnOver_SrvBase::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLBaseQelRep_POS::DoAfterBuild(report, sheet, colCount, rowCount);
    // After the base's work the marker column is cleared, so its helper values never show in the
    // sheet.
    sheet->ClearColumn(Layout().MarkerCol);
}
