/*
 * Builds the turnover-by-services card report. Each row of the chosen stored procedure is copied
 * into DS as nine values. When totals per service are asked for, the same row is also merged by
 * ID_SERVICE into DS_2. ReadOptions has to run before GetMainProc and SetParams_Cards, because
 * both read the fields it sets. ExlRep lays the rows out on the TurnOver_Services sheet in card
 * groups, and its three handlers drop the totals block, set number formats and blank cells during
 * the build. DoAfterBuild then writes DS_2 into the summary and hides or clears the helper
 * columns.
 */
#include "uEXLQelCrd_TurnOver_Services.h"

#include "uParams.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraStoredProc.h"
#include "rtl/Rounding.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

namespace {

// Gives a data set the nine fields in the order in which FillDS_Cards builds each row, so one
// QVariantList can be appended by position to DS and DS_2 alike. AddToServiceTotals' indices 3 to
// 8 count in this same order: AMOUNT is 3 and SUMBONUS is 8.
void AddFields(TClientDataSet *ds)
{
    TFieldDefs &defs = ds->FieldDefs();
    defs.Add(QStringLiteral("GRAPH_NUM"), ftLargeint);
    defs.Add(QStringLiteral("ID_SERVICE"), ftString, 100);
    defs.Add(QStringLiteral("SERVICE"), ftString, 400);
    for (const char *name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCOUNT", "AFTER_SUMPRICE"})
        defs.Add(QLatin1String(name), ftFloat);
    defs.Add(QStringLiteral("TRN_COUNT"), ftInteger);
    defs.Add(QStringLiteral("SUMBONUS"), ftFloat);
}

} // namespace

void TEXLQelCrd_TurnOver_Services::CreateComponents()
{
    TEXLBaseQelRep_OthersCards::CreateComponents();
    AddFields(DS);
    // DS_2 gets exactly the same fields as DS, so a row built for DS can be appended unchanged to
    // DS_2 when its service is first seen.
    DS_2 = new TClientDataSet(this);
    DS_2->SetName(QStringLiteral("DS_2"));
    AddFields(DS_2);

    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_CardRep.xlsx"));
    ExlRep->SetTemplSheet(QStringLiteral("TurnOver_Services"));
    TEXLReportBands &bands = ExlRep->Bands();
    // The band ranges fix which template rows the handlers below name: 12 is the detail, 14 the
    // group footer, and 15 to 32 the summary, which holds rows 16, 18 to 21 and 20.
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:M6"));
    // Group 1 is tied to GRAPH_NUM and to the footer band named GroupFooter1, which is added below
    // with the same group number 1.
    TEXLReportBand *card = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A10:M10"));
    card->SetGroupNumber(1);
    card->SetGroupField(QStringLiteral("GRAPH_NUM"));
    card->SetFooterBand(QStringLiteral("GroupFooter1"));
    bands.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A12:M12"));
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A14:M14"))->SetGroupNumber(1);
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A15:M32"));

    // Both procedures are created up front; GetMainProc picks which one feeds FillDS_Cards.
    SP_Card_Service_Balanse = CardProc(QStringLiteral("SP_Card_Service_Balanse"), QStringLiteral("GET_CARD_SERVICE_BALANSE"));
    SP_Card_Service_Bonus_Blns =
        CardProc(QStringLiteral("SP_Card_Service_Bonus_Blns"), QStringLiteral("GET_CARD_SERVICE_BONUS_BLNS"));
}

void TEXLQelCrd_TurnOver_Services::DataModuleCreate()
{
    TEXLBaseQelRep_OthersCards::DataModuleCreate();
    // The handlers are bound to ExlRep, which CreateComponents created, so that method has to have
    // run first.
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelCrd_TurnOver_Services::ExlRepBeforeBuild);
    ExlRep->OnFormatCell = TEvent<TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int, int, int, TWorksheet *>(
        this, &TEXLQelCrd_TurnOver_Services::ExlRepFormatCell);
    ExlRep->OnSetCellValue = TEvent<TEXLReport *, TEXLReportBand *, int, int, QVariant &>(
        this, &TEXLQelCrd_TurnOver_Services::ExlRepSetCellValue);
}

void TEXLQelCrd_TurnOver_Services::Init()
{
    // DS_2 is emptied by closing and recreating it, so no totals from an earlier run are left when
    // Init starts.
    DS_2->Close();
    DS_2->CreateDataSet();
    // ExlReport and the data set are assigned before the base Init runs, so the base works on this
    // report's ExlRep and rows.
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_OthersCards::Init();
    // The sheet is set again after the base Init, so whatever the base Init does, the build uses
    // TurnOver_Services.
    ExlRep->SetTemplSheet(QStringLiteral("TurnOver_Services"));
}

void TEXLQelCrd_TurnOver_Services::AddCaptionGroups()
{
    TEXLBaseQelRep_OthersCards::AddCaptionGroups();
    // The mask is ORed into the one the base set, so the base's caption groups stay and this
    // report's are added on top.
    SetCaptionGroups(CaptionMask() | 0x1E9A);
}

TCustomOraQuery *TEXLQelCrd_TurnOver_Services::GetMainProc()
{
    // FBonus comes from BNSDetail in ReadOptions, so the choice of procedure depends on
    // ReadOptions having run.
    return FBonus ? SP_Card_Service_Bonus_Blns : SP_Card_Service_Balanse;
}

void TEXLQelCrd_TurnOver_Services::ReadOptions()
{
    TEXLBaseQelRep_OthersCards::ReadOptions();
    // AllowPOSType is kept as a string and passed unchanged as PTYPETRN in SetParams_Cards.
    FAllowPOSType = RepParam(QStringLiteral("AllowPOSType"))->GetAsString();
    FSumAmount = RepParam(QStringLiteral("SUMAmount"))->GetAsBoolean();
    FBonus = RepParam(QStringLiteral("BNSDetail"))->GetAsBoolean();
}

void TEXLQelCrd_TurnOver_Services::SetParams_Cards()
{
    TEXLBaseQelRep_OthersCards::SetParams_Cards();
    SetProcParam(QStringLiteral("PTYPETRN"), FAllowPOSType);
    // The IBS flag goes to the procedure as a number, 1.0 or 0.0, not as a boolean.
    SetProcParam(QStringLiteral("P_SEPARATE_IBS_TRN"), FUseIBSTrn ? 1.0 : 0.0);
}

void TEXLQelCrd_TurnOver_Services::AddToServiceTotals(const QVariantList &row)
{
    // Services are matched on row index 1, the ID_SERVICE text. The first row of a service is
    // appended whole, so its GRAPH_NUM and SERVICE are taken from that first card's row.
    if (!DS_2->Locate(QStringLiteral("ID_SERVICE"), row.at(1))) {
        DS_2->AppendRecord(row);
        return;
    }
    // A later row of the same service edits the located record in place, adding its six numeric
    // columns to the running totals.
    DS_2->Edit();
    const struct {
        const char *Name;
        int Index;
        int Scale;   // decimals of the column: the running total stays exact to them
    } sums[] = {{"AMOUNT", 3, QuantityDigits()}, {"BEFORE_SUMPRICE", 4, 2}, {"DISCOUNT", 5, 2}, {"AFTER_SUMPRICE", 6, 2},
                {"TRN_COUNT", 7, 0},  {"SUMBONUS", 8, 2}};
    for (const auto &s : sums) {
        TField *field = DS_2->FieldByName(QLatin1String(s.Name));
        // Each sum is rounded to its column's decimals as it grows. For example, BEFORE_SUMPRICE
        // 0.1 plus 0.2 at scale 2 is stored as 0.3, and TRN_COUNT 4 plus 3 at scale 0 gives 7.
        field->SetAsFloat(RoundToScale(field->AsFloat() + row.at(s.Index).toDouble(), s.Scale));
    }
    // Post commits the edited totals before the next row's Locate moves the cursor.
    DS_2->Post();
}

void TEXLQelCrd_TurnOver_Services::FillDS_Cards()
{
    // The base fill runs first. DS_2 is then recreated again here, so totals always start empty
    // for this fill.
    TEXLBaseQelRep_OthersCards::FillDS_Cards();
    DS_2->Close();
    DS_2->CreateDataSet();
    // The loop reads from the procedure's current position up to Eof, one row at a time.
    TCustomOraQuery *c = GetMainProc();
    for (; !c->Eof(); c->Next()) {
        const auto f = [c](const char *name) { return c->FieldByName(QLatin1String(name))->Value(); };
        // ID_SERVICE is read as a string, matching its ftString field, so Locate in
        // AddToServiceTotals compares text. Without bonus detail, SUMBONUS is 0.0, so the totals
        // add zero instead of a missing value.
        const QVariantList row{f("GRAPH_NUM"),     c->FieldByName(QStringLiteral("ID_SERVICE"))->AsString(),
                               f("SERVICE"),       f("AMOUNT"),
                               f("BEFORE_SUMPRICE"), f("DISCOUNT"),
                               f("AFTER_SUMPRICE"), f("TRN_COUNT"),
                               FBonus ? f("SUMBONUS") : QVariant(0.0)};
        DS->AppendRecord(row);
        // The totals are kept only when asked for. Otherwise DS_2 stays empty, and
        // ExlRepBeforeBuild removes its block.
        if (FShowTotalOfService)
            AddToServiceTotals(row);
    }
}

// Without the totals per service the block of the summary (rows 18 to 21)
// goes.
void TEXLQelCrd_TurnOver_Services::ExlRepBeforeBuild(TEXLReport *)
{
    // DS_2 is rewound so that reading it later starts at its first service.
    DS_2->First();
    // Row 18 is deleted four times because each deletion moves the rows below up by one. Old rows
    // 19, 20 and 21 each become row 18 in turn, so the four template rows 18 to 21 all go.
    if (!FShowTotalOfService) {
        for (int i = 0; i < 4; ++i)
            DeleteRow(18);
    }
    // Columns H to J of template row 20 and of rows 12 to 16 get the cost number format.
    SetNumberFormat(QStringLiteral("H20:J20;H12:J16"), QVariant(), nfkCost);
}

void TEXLQelCrd_TurnOver_Services::ExlRepFormatCell(TEXLReport *, TEXLReportBand *, const QVariant &value, const TCellRef &, int col,
                                                    int reportRow, int templateRow, TWorksheet *sheet)
{
    // Only column M of template rows 12 (detail), 14 (group footer) and 16 (in the summary) drives
    // a format. Every other cell returns at once.
    if ((templateRow != 12 && templateRow != 14 && templateRow != 16) || col != ColumnIndex(QStringLiteral("M")))
        return;
    // The M value picks the format of column G in the same report row. For example, "1" gives the
    // cost format, while "0" or an empty cell gives the amount format.
    const int kind = value.toString() == QLatin1String("1") ? nfkCost : nfkAmount;
    sheet->SetNumberFormat(QStringLiteral("G%1").arg(reportRow), NumberFormatOf(kind));
}

void TEXLQelCrd_TurnOver_Services::ExlRepSetCellValue(TEXLReport *, TEXLReportBand *, int col, int templateRow, QVariant &value)
{
    // Without SUMAmount, the G cells of template rows 14 and 16 are written as empty strings.
    // Detail row 12 keeps its value.
    if (!FSumAmount && col == ColumnIndex(QStringLiteral("G")) && (templateRow == 14 || templateRow == 16))
        value = QString();
}

void TEXLQelCrd_TurnOver_Services::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    // The base after-build runs first, then this report's additions.
    TEXLBaseQelRep_OthersCards::DoAfterBuild(report, sheet, colCount, rowCount);
    if (FShowTotalOfService) {
        // Template row 20 of the summary band is mapped to the row it ended up on in the built
        // sheet.
        const int row = GetRowInReport(20, ExlRep->Bands().FindBandByType(xlrbtSummary, 1));
        // DS_2 is written into columns E to K from that row. For example, if template row 20
        // landed on report row 37, the range is "E37:K37".
        FillRangeFromDataSetEx(DS_2, QStringLiteral("E%1:K%1").arg(row), false);
    }
    if (!FBonus)
        sheet->SetColumnWidth(ColumnIndex(QStringLiteral("K")), 0);
    // Column M is cleared after the build because ExlRepFormatCell has already read its values for
    // every row.
    sheet->ClearColumn(ColumnIndex(QStringLiteral("M")));
}
