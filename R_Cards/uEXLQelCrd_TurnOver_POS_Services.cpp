/*
 * Builds the turnover by point of service and service, with the rows grouped by card and, within
 * each card, by point of service. CreateComponents declares the eleven DS fields, two nested group
 * levels and two procedures; FBonus chooses which one GetMainProc and FillDS_Cards use. During the
 * build, column N markers set the quantity format of G. With the quantity total off, G is emptied
 * in the footer and summary rows. After the build, column K is hidden without bonuses and the
 * marker column is cleared.
 */
#include "uEXLQelCrd_TurnOver_POS_Services.h"

#include "uParams.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

namespace {

// Passed to QelCards::Required as the context of the ID_SERVICE read.
const QString kWhere = QStringLiteral("TEXLQelCrd_TurnOver_POS_Services.FillDS_Cards");

} // namespace

void TEXLQelCrd_TurnOver_POS_Services::CreateComponents()
{
    TEXLBaseQelRep_OthersCards::CreateComponents();
    // FillDS_Cards appends its values by position in this order, ID_SERVICE fourth.
    TFieldDefs &defs = DS->FieldDefs();
    defs.Add(QStringLiteral("GRAPH_NUM"), ftLargeint);
    defs.Add(QStringLiteral("POS_FIELD_FOR_FIND"), ftString, 100);
    defs.Add(QStringLiteral("POS_FULLNAME"), ftString, 500);
    defs.Add(QStringLiteral("ID_SERVICE"), ftFloat, 0, true);
    defs.Add(QStringLiteral("SERVICE"), ftString, 400);
    for (const char *name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCOUNT", "AFTER_SUMPRICE"})
        defs.Add(QLatin1String(name), ftFloat);
    defs.Add(QStringLiteral("TRN_COUNT"), ftInteger);
    defs.Add(QStringLiteral("SUMBONUS"), ftFloat);

    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_CardRep.xlsx"));
    ExlRep->SetTemplSheet(QStringLiteral("TurnOver_POS_Services"));
    TEXLReportBands &bands = ExlRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:N6"));
    // Card, then point of service within it: each level has its own footer. GroupFooter2 (row 16)
    // comes before GroupFooter1 (row 18), so the inner group closes first.
    TEXLReportBand *card = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A10:N10"));
    card->SetGroupNumber(1);
    card->SetGroupField(QStringLiteral("GRAPH_NUM"));
    card->SetFooterBand(QStringLiteral("GroupFooter1"));
    TEXLReportBand *pos = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader2"), QStringLiteral("A12:N12"));
    pos->SetGroupNumber(2);
    pos->SetGroupField(QStringLiteral("POS_FIELD_FOR_FIND"));
    pos->SetFooterBand(QStringLiteral("GroupFooter2"));
    bands.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A14:N14"));
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter2"), QStringLiteral("A16:N16"))->SetGroupNumber(2);
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A18:N18"))->SetGroupNumber(1);
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A19:N32"));

    // Both procedures are created. GetMainProc picks between them on FBonus, read in ReadOptions.
    SP_Card_PosSrv_Balanse = CardProc(QStringLiteral("SP_Card_PosSrv_Balanse"), QStringLiteral("GET_CARD_POSSERVICE_BALANSE"));
    SP_Card_PosSrv_Bonus_Blns =
        CardProc(QStringLiteral("SP_Card_PosSrv_Bonus_Blns"), QStringLiteral("GET_CARD_POSSERVICE_BONUS_BLNS"));
}

void TEXLQelCrd_TurnOver_POS_Services::DataModuleCreate()
{
    TEXLBaseQelRep_OthersCards::DataModuleCreate();
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelCrd_TurnOver_POS_Services::ExlRepBeforeBuild);
    // Unlike the plain point-of-service report, the cells are also hooked: markers in N format G,
    // and SetCellValue empties G's totals.
    ExlRep->OnFormatCell = TEvent<TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int, int, int, TWorksheet *>(
        this, &TEXLQelCrd_TurnOver_POS_Services::ExlRepFormatCell);
    ExlRep->OnSetCellValue = TEvent<TEXLReport *, TEXLReportBand *, int, int, QVariant &>(
        this, &TEXLQelCrd_TurnOver_POS_Services::ExlRepSetCellValue);
}

void TEXLQelCrd_TurnOver_POS_Services::Init()
{
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_OthersCards::Init();
    ExlRep->SetTemplSheet(QStringLiteral("TurnOver_POS_Services"));
}

void TEXLQelCrd_TurnOver_POS_Services::AddCaptionGroups()
{
    TEXLBaseQelRep_OthersCards::AddCaptionGroups();
    SetCaptionGroups(CaptionMask() | 0x1E12);
}

TCustomOraQuery *TEXLQelCrd_TurnOver_POS_Services::GetMainProc()
{
    return FBonus ? SP_Card_PosSrv_Bonus_Blns : SP_Card_PosSrv_Balanse;
}

void TEXLQelCrd_TurnOver_POS_Services::AddLegendFlags()
{
    TEXLBaseQelRep_OthersCards::AddLegendFlags();
    LegendFlags |= lgPOS;
}

void TEXLQelCrd_TurnOver_POS_Services::ReadOptions()
{
    TEXLBaseQelRep_OthersCards::ReadOptions();
    FSumAmount = RepParam(QStringLiteral("SUMAmount"))->GetAsBoolean();
    FBonus = RepParam(QStringLiteral("BNSDetail"))->GetAsBoolean();
}

void TEXLQelCrd_TurnOver_POS_Services::FillDS_Cards()
{
    TEXLBaseQelRep_OthersCards::FillDS_Cards();
    TCustomOraQuery *c = GetMainProc();
    // Reads from the cursor's current record on, with no call to First.
    for (; !c->Eof(); c->Next()) {
        const auto f = [c](const char *name) { return c->FieldByName(QLatin1String(name))->Value(); };
        // ID_SERVICE goes through QelCards::Required with kWhere. Without bonuses SUMBONUS gets
        // 0.0, and column K is hidden after the build.
        DS->AppendRecord({f("GRAPH_NUM"), f("POS_FIELD_FOR_FIND"), f("POS_FULLNAME"),
                          QelCards::Required(c, QStringLiteral("ID_SERVICE"), kWhere), f("SERVICE"), f("AMOUNT"),
                          f("BEFORE_SUMPRICE"), f("DISCOUNT"), f("AFTER_SUMPRICE"), f("TRN_COUNT"),
                          FBonus ? f("SUMBONUS") : QVariant(0.0)});
    }
}

void TEXLQelCrd_TurnOver_POS_Services::ExlRepBeforeBuild(TEXLReport *)
{
    // Cost format for H:J from the detail row through row 20.
    SetNumberFormat(QStringLiteral("H14:J20"), QVariant(), nfkCost);
}

void TEXLQelCrd_TurnOver_POS_Services::ExlRepFormatCell(TEXLReport *, TEXLReportBand *, const QVariant &value, const TCellRef &,
                                                        int col, int reportRow, int templateRow, TWorksheet *sheet)
{
    // Rows 14, 16 and 18 are the detail and the two footers; row 20 lies inside the summary, which
    // starts at row 19.
    if ((templateRow != 14 && templateRow != 16 && templateRow != 18 && templateRow != 20)
        || col != ColumnIndex(QStringLiteral("N")))
        return;
    // Only the text "1" picks the cost format; any other marker, empty included, gives the amount
    // format.
    const int kind = value.toString() == QLatin1String("1") ? nfkCost : nfkAmount;
    // The format goes to column G of the built report row, not the template row. For example, a
    // "1" on the detail that lands on report row 57 sets G57 to the cost format.
    sheet->SetNumberFormat(QStringLiteral("G%1").arg(reportRow), NumberFormatOf(kind));
}

void TEXLQelCrd_TurnOver_POS_Services::ExlRepSetCellValue(TEXLReport *, TEXLReportBand *, int col, int templateRow, QVariant &value)
{
    // Only the footer and summary quantity cells are emptied; the detail row 14 keeps each line's
    // quantity.
    if (!FSumAmount && col == ColumnIndex(QStringLiteral("G")) && (templateRow == 16 || templateRow == 18 || templateRow == 20))
        value = QString();
}

void TEXLQelCrd_TurnOver_POS_Services::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLBaseQelRep_OthersCards::DoAfterBuild(report, sheet, colCount, rowCount);
    // A zero width hides K without shifting N, which is cleared next.
    if (!FBonus)
        sheet->SetColumnWidth(ColumnIndex(QStringLiteral("K")), 0);
    // Cleared only after the build, because ExlRepFormatCell reads the N values during the build.
    sheet->ClearColumn(ColumnIndex(QStringLiteral("N")));
}
