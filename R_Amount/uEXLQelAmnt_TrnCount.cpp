/*
 * Builds the per-client servicing count report. CreateComponents defines the data set fields, lays
 * out the bands of the TrnCount template sheet and makes the stored procedure. DataModuleCreate
 * hooks cell formatting, and Init binds the report to the data set. For each client item,
 * FillItemData appends one record per row of the procedure's cursor, with the client's contact
 * values beside the count. ReadOptions decides whether the address shows: if it does, the cell
 * hook fits detail rows to their text, and if not, DoAfterBuild hides column 5.
 */
#include "uEXLQelAmnt_TrnCount.h"

#include "uItemID.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

void TEXLQelAmnt_TrnCount::CreateComponents()
{
    TEXLBaseQelRep_Amount::CreateComponents();
    // The fields are defined in the order of the values FillItemData passes to AppendRecord, so
    // the two must change together.
    DS->FieldDefs().Add(QStringLiteral("ID_CLIENT_CLOB"), ftInteger, 0);
    DS->FieldDefs().Add(QStringLiteral("CLIENT_FULLNAME"), ftString, 100);
    DS->FieldDefs().Add(QStringLiteral("TRN_COUNT"), ftFloat, 0);
    DS->FieldDefs().Add(QStringLiteral("ADDRESS"), ftString, 500);
    DS->FieldDefs().Add(QStringLiteral("PHONE"), ftString, 100);
    DS->FieldDefs().Add(QStringLiteral("FAX"), ftString, 25);
    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_AmountRep.xlsx"));
    ExlRep->SetTemplSheet(QStringLiteral("TrnCount"));
    // The detail band is template row 9, the row ExlRepFormatCell checks before fitting a row.
    ExlRep->Bands().Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:G7"));
    ExlRep->Bands().Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A9:G9"));
    ExlRep->Bands().Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A11:G23"));
    SP_CLIENT_TRNCOUNT = new TOraStoredProc(this);
    SP_CLIENT_TRNCOUNT->SetName(QStringLiteral("SP_CLIENT_TRNCOUNT"));
    SP_CLIENT_TRNCOUNT->SetSession(MainSession);
    SP_CLIENT_TRNCOUNT->SetStoredProcName(QStringLiteral("xxxx.QEL_CLIENT_PACK.GET_CLIENT_TRNCOUNT"));
}

void TEXLQelAmnt_TrnCount::DataModuleCreate()
{
    TEXLBaseQelRep_Amount::DataModuleCreate();
    ExlRep->OnFormatCell = TEvent<TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int, int, int, TWorksheet *>(
        this, &TEXLQelAmnt_TrnCount::ExlRepFormatCell);
}

void TEXLQelAmnt_TrnCount::Init()
{
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    // ExlReport and the data set are set before the base Init runs, and the sheet is named again
    // after it, so this sheet holds even if the base Init sets another.
    TEXLBaseQelRep_Amount::Init();
    ExlRep->SetTemplSheet(QStringLiteral("TrnCount"));
}

void TEXLQelAmnt_TrnCount::AddCaptionGroups()
{
    TEXLBaseQelRep_Amount::AddCaptionGroups();
    SetCaptionGroups(CaptionMask() | 0x1A00);
}

TCustomOraQuery *TEXLQelAmnt_TrnCount::GetMainProc()
{
    return SP_CLIENT_TRNCOUNT;
}

void TEXLQelAmnt_TrnCount::ReadOptions()
{
    TEXLBaseQelRep_Amount::ReadOptions();
    FShowAddress = (FClientInfoMask & 1) != 0;
}

bool TEXLQelAmnt_TrnCount::FillItemData(TDBItem *item)
{
    const bool result = TEXLBaseQelRep_Amount::FillItemData(item);
    // The cursor is read from its current row to its end, and an empty cursor appends nothing;
    // client item values 4, 5 and 7 fill ADDRESS, PHONE and FAX.
    for (; !SP_CLIENT_TRNCOUNT->Eof(); SP_CLIENT_TRNCOUNT->Next())
        DS->AppendRecord({qRound64(item->GetID()), item->GetCaption(),
                          SP_CLIENT_TRNCOUNT->FieldByName(QStringLiteral("TRN_COUNT"))->Value(), ClientItemValue(item, 4),
                          PhoneText(ClientItemValue(item, 5).toString()), FaxText(ClientItemValue(item, 7).toString())});
    return result;
}

void TEXLQelAmnt_TrnCount::ExlRepFormatCell(TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int col,
                                            int reportRow, int templateRow, TWorksheet *)
{
    if (FShowAddress && col == 1 && templateRow == 9)
        AutoFitRow(reportRow);
}

void TEXLQelAmnt_TrnCount::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLBaseQelRep_Amount::DoAfterBuild(report, sheet, colCount, rowCount);
    if (!FShowAddress)
        sheet->SetColumnWidth(5, 0);
}
