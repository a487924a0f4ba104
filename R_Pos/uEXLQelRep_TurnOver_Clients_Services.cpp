/*
 * Defines the per-client, per-service turnover layout on the clients base. Layout names the sheet
 * and its two procedures, and DefineFieldsAndBands gives DS its fields and two group levels, point
 * then client. ReadOptions trims the client header to one row when client details are off. The
 * cell event sets column F's format on each detail row from column L's marker. After the build the
 * transaction-count column is hidden when that option is off, and L is cleared.
 */
#include "uEXLQelRep_TurnOver_Clients_Services.h"

#include "uEXLOperation.h"

#include "data/ClientDataSet.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

namespace {
constexpr int kColJ = 10;
constexpr int kColL = 12;
} // namespace

TEXLQelRep_ClientsBase::TLayout TEXLQelRep_TurnOver_Clients_Services::Layout() const
{
    // The flag at the end is true here, while the plain client turnover layout passes false.
    return {QStringLiteral("TurnOver_Clients_Services"),
            QStringLiteral("QEL_REPORT_PACK.GET_POS_CLIENT_SERVICE_BALANSE"),
            QStringLiteral("SP_POS_CLIENT_SERVICE_BALANSE"),
            QStringLiteral("QEL_REPORT_PACK.GET_POS_NOTSELCLIENT_SRV_BLNS"),
            QStringLiteral("SP_POS_NOTSELCLIENT_SRV_BLNS"),
            true};
}

void TEXLQelRep_TurnOver_Clients_Services::DefineFieldsAndBands()
{
    struct TDef {
        const char *Name;
        TFieldType Type;
        int Size;
    };
    const TDef defs[] = {{"POS_ID", ftFloat, 0},          {"POS_FULLNAME", ftString, 120}, {"CLIENT_ID", ftFloat, 0},
                         {"CLIENT_TYPE", ftInteger, 0},   {"CLIENT_FULLNAME", ftString, 120}, {"ID_SERVICE", ftFloat, 0},
                         {"SERVICE", ftString, 53},       {"AMOUNT", ftFloat, 0},          {"BEFORE_SUMPRICE", ftFloat, 0},
                         {"DISCOUNT", ftFloat, 0},        {"AFTER_SUMPRICE", ftFloat, 0},  {"EMITENT_ID", ftInteger, 0},
                         {"FILIAL_ID", ftInteger, 0},     {"FIELD_FOR_FIND", ftString, 100}, {"ADDRESS", ftString, 500},
                         {"PHONE", ftString, 255},        {"TRN_COUNT", ftInteger, 0},
                         {"CLIENT_CAPTION", ftString, 160}};
    for (const TDef &def : defs)
        DS->FieldDefs().Add(QLatin1String(def.Name), def.Type, def.Size);
    // The footers go in before the headers that name them. The inner footer, at row 16, comes
    // before the outer one at 18, matching the nesting.
    TEXLReportBands &bands = ExlRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:L7"));
    bands.Add(xlrbtDetail, QStringLiteral("MasterData"), QStringLiteral("A14:L14"));
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A19:L32"));
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter2"), QStringLiteral("A16:L16"))->SetGroupNumber(2);
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A18:L18"))->SetGroupNumber(1);
    TEXLReportBand *header1 = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A10:L10"));
    header1->SetGroupNumber(1);
    header1->SetGroupField(QStringLiteral("FIELD_FOR_FIND"));
    header1->SetFooterBand(QStringLiteral("GroupFooter1"));
    // This header spans rows 12 and 13, and row 13 is the one ReadOptions drops when client info
    // is off.
    TEXLReportBand *header2 = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader2"), QStringLiteral("A12:L13"));
    header2->SetGroupNumber(2);
    // A client block is one client: clients can share a name.
    header2->SetGroupField(QStringLiteral("CLIENT_ID"));
    header2->SetFooterBand(QStringLiteral("GroupFooter2"));
}

void TEXLQelRep_TurnOver_Clients_Services::DataModuleCreate()
{
    TEXLQelRep_ClientsBase::DataModuleCreate();
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelRep_TurnOver_Clients_Services::ExlRepBeforeBuild);
    ExlRep->OnFormatCell = TEvent<TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int, int, int, TWorksheet *>(
        this, &TEXLQelRep_TurnOver_Clients_Services::ExlRepFormatCell);
}

void TEXLQelRep_TurnOver_Clients_Services::ReadOptions()
{
    TEXLQelRep_ClientsBase::ReadOptions();
    // Without the client's details the client header is one row high.
    if (!FClientInfo) {
        TEXLReportBand *header = ExlRep->Bands().FindBand(QStringLiteral("GroupHeader2"));
        // Example: A12:L13 becomes A12:L12. GroupHeader2 must already be among the bands, which
        // DefineFieldsAndBands adds.
        header->SetRange(ShiftRangeLastRow(header->Range(), -1));
    }
}

void TEXLQelRep_TurnOver_Clients_Services::ExlRepBeforeBuild(TEXLReport *)
{
    // The range covers the detail row 14, the footers at 16 and 18, and the first two summary
    // rows, 19 and 20.
    SetNumberFormat(QStringLiteral("G14:I20"), QVariant(), nfkCost);
}

void TEXLQelRep_TurnOver_Clients_Services::ExlRepFormatCell(TEXLReport *, TEXLReportBand *, const QVariant &value,
                                                            const TCellRef &, int col, int reportRow, int templateRow,
                                                            TWorksheet *sheet)
{
    // The detail row's column L holds a marker. "1" gives column F of that built row the cost
    // format, and any other value the amount format.
    if (templateRow == 14 && col == kColL)
        sheet->SetNumberFormat(QStringLiteral("F%1").arg(reportRow),
                               NumberFormatOf(value.toString() == QLatin1String("1") ? nfkCost : nfkAmount));
}

void TEXLQelRep_TurnOver_Clients_Services::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLQelRep_ClientsBase::DoAfterBuild(report, sheet, colCount, rowCount);
    // J is hidden by width rather than deleted, so column L keeps its letter for the ClearColumn
    // that follows.
    if (!FShowTrnCount)
        sheet->SetColumnWidth(kColJ, 0);
    sheet->ClearColumn(kColL);
}
