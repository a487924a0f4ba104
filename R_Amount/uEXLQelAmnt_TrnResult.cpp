/*
 * Builds the client turnover totals report: one data set record per cursor row of each client,
 * with the sums before and after discount, the discount and the amounts beside the client's
 * contact values. CreateComponents defines the fields and the Title, Detail and Summary bands of
 * the TrnResult sheet. ReadOptions reads SUMAmount and the address bit of the client info mask.
 * Before the build, template ranges get their number formats, and detail rows are fitted to their
 * text when the address shows. DoAfterBuild hides column E when the address is off and column F
 * without SUMAmount.
 */
#include "uEXLQelAmnt_TrnResult.h"

#include "uItemID.h"
#include "uParams.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

namespace {

constexpr int kColE = 5;
constexpr int kColF = 6;

} // namespace

void TEXLQelAmnt_TrnResult::CreateComponents()
{
    TEXLBaseQelRep_Amount::CreateComponents();
    struct TDef {
        const char *Name;
        TFieldType Type;
        int Size;
    };
    // The definition order matches the positions of the values FillItemData appends; ADDRESS,
    // PHONE and FAX come from the client item, and AMOUNT_TRN sits between PHONE and FAX.
    const TDef defs[] = {{"ID_CLIENT_CLOB", ftInteger, 0}, {"CLIENT_FULLNAME", ftString, 100},
                         {"BEFORE_SUMPRICE", ftFloat, 0},  {"DISCOUNT", ftFloat, 0},
                         {"AFTER_SUMPRICE", ftFloat, 0},   {"AMOUNT", ftFloat, 0},
                         {"ADDRESS", ftString, 500},       {"PHONE", ftString, 100},
                         {"AMOUNT_TRN", ftFloat, 0},       {"FAX", ftString, 25}};
    for (const TDef &def : defs)
        DS->FieldDefs().Add(QLatin1String(def.Name), def.Type, def.Size);

    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_AmountRep.xlsx"));
    ExlRep->SetTemplSheet(QStringLiteral("TrnResult"));
    TEXLReportBands &bands = ExlRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:L7"));
    bands.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A9:L9"));
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A11:L23"));

    SP_CLIENT_BALANSE = new TOraStoredProc(this);
    SP_CLIENT_BALANSE->SetName(QStringLiteral("SP_CLIENT_BALANSE"));
    SP_CLIENT_BALANSE->SetSession(MainSession);
    SP_CLIENT_BALANSE->SetStoredProcName(QStringLiteral("xxxx.QEL_REPORT_PACK.GET_CLIENT_BALANSE"));
}

void TEXLQelAmnt_TrnResult::DataModuleCreate()
{
    TEXLBaseQelRep_Amount::DataModuleCreate();
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelAmnt_TrnResult::ExlRepBeforeBuild);
    ExlRep->OnFormatCell = TEvent<TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int, int, int, TWorksheet *>(
        this, &TEXLQelAmnt_TrnResult::ExlRepFormatCell);
}

void TEXLQelAmnt_TrnResult::Init()
{
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_Amount::Init();
    ExlRep->SetTemplSheet(QStringLiteral("TrnResult"));
}

void TEXLQelAmnt_TrnResult::AddCaptionGroups()
{
    TEXLBaseQelRep_Amount::AddCaptionGroups();
    SetCaptionGroups(CaptionMask() | 0xA02);
}

TCustomOraQuery *TEXLQelAmnt_TrnResult::GetMainProc()
{
    return SP_CLIENT_BALANSE;
}

void TEXLQelAmnt_TrnResult::ReadOptions()
{
    TEXLBaseQelRep_Amount::ReadOptions();
    FSumAmount = RepParam(QStringLiteral("SUMAmount"))->GetAsBoolean();
    FShowAddress = (FClientInfoMask & 1) != 0;
}

bool TEXLQelAmnt_TrnResult::FillItemData(TDBItem *item)
{
    const bool result = TEXLBaseQelRep_Amount::FillItemData(item);
    TOraStoredProc *c = SP_CLIENT_BALANSE;
    // Each call looks the field up by name again, once per value and per row.
    const auto f = [c](const char *name) { return c->FieldByName(QLatin1String(name))->Value(); };
    for (; !c->Eof(); c->Next())
        DS->AppendRecord({qRound64(item->GetID()), item->GetCaption(), f("BEFORE_SUMPRICE"), f("DISCOUNT"),
                          f("AFTER_SUMPRICE"), f("AMOUNT"), ClientItemValue(item, 4),
                          PhoneText(ClientItemValue(item, 5).toString()), f("AMOUNT_TRN"),
                          FaxText(ClientItemValue(item, 7).toString())});
    return result;
}

void TEXLQelAmnt_TrnResult::ExlRepBeforeBuild(TEXLReport *)
{
    SetNumberFormat(QStringLiteral("G9:I11"), QVariant(), nfkCost);
    SetNumberFormat(QStringLiteral("F9:F11"), QVariant(), nfkAmount);
}

void TEXLQelAmnt_TrnResult::ExlRepFormatCell(TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int col,
                                             int reportRow, int templateRow, TWorksheet *)
{
    // Only column 1 of the detail template row triggers the fit, so each detail row is fitted
    // once.
    if (FShowAddress && col == 1 && templateRow == 9)
        AutoFitRow(reportRow);
}

void TEXLQelAmnt_TrnResult::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLBaseQelRep_Amount::DoAfterBuild(report, sheet, colCount, rowCount);
    if (!FShowAddress)
        sheet->SetColumnWidth(kColE, 0);
    if (!FSumAmount)
        sheet->SetColumnWidth(kColF, 0);
}
