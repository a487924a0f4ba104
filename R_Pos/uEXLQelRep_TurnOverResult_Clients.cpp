/*
 * Defines the turnover-by-client layout on the shared clients base. Layout names the template
 * sheet and the two stored procedures with their component names. DefineFieldsAndBands gives DS
 * its fields and a single group level keyed by FIELD_FOR_FIND. The report events set the cost
 * formats and the detail row height, and after the build the transaction-count and client-info
 * columns are deleted when their options are off.
 */
#include "uEXLQelRep_TurnOverResult_Clients.h"

#include "data/ClientDataSet.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

namespace {
constexpr int kColE = 5;
constexpr int kColI = 9;
constexpr double kClientInfoRowHeight = 22;
} // namespace

TEXLQelRep_ClientsBase::TLayout TEXLQelRep_TurnOverResult_Clients::Layout() const
{
    // The flag at the end is false here, while the per-service client layout passes true.
    return {QStringLiteral("TurnOverResult_Clients"),
            QStringLiteral("QEL_REPORT_PACK.GET_POS_CLIENT_BALANSE"),
            QStringLiteral("SP_POS_CLIENT_BALANSE"),
            QStringLiteral("QEL_REPORT_PACK.GET_POS_NOTSELCLIENT_BALANSE"),
            QStringLiteral("SP_POS_NOTSELCLIENT_BALANSE"),
            false};
}

void TEXLQelRep_TurnOverResult_Clients::DefineFieldsAndBands()
{
    struct TDef {
        const char *Name;
        TFieldType Type;
        int Size;
    };
    const TDef defs[] = {{"ID_POS", ftFloat, 0},           {"POS_FULLNAME", ftString, 120}, {"CLIENT_ID", ftFloat, 0},
                         {"CLIENT_TYPE", ftInteger, 0},    {"CLIENT_FULLNAME", ftString, 120}, {"BEFORE_SUMPRICE", ftFloat, 0},
                         {"DISCOUNT", ftFloat, 0},         {"AFTER_SUMPRICE", ftFloat, 0},  {"EMITENT_ID", ftInteger, 0},
                         {"FILIAL_ID", ftInteger, 0},      {"FIELD_FOR_FIND", ftString, 100}, {"ADDRESS", ftString, 500},
                         {"PHONE", ftString, 255},         {"TRN_COUNT", ftInteger, 0}};
    for (const TDef &def : defs)
        DS->FieldDefs().Add(QLatin1String(def.Name), def.Type, def.Size);
    // The footer is added before the header that names it. There is one group level, and the
    // summary starts at row 16, just below the footer at row 15.
    TEXLReportBands &bands = ExlRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:L8"));
    bands.Add(xlrbtDetail, QStringLiteral("MasterData"), QStringLiteral("A13:L13"));
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A16:L29"));
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A15:L15"))->SetGroupNumber(1);
    TEXLReportBand *header = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A11:L11"));
    header->SetGroupNumber(1);
    header->SetGroupField(QStringLiteral("FIELD_FOR_FIND"));
    header->SetFooterBand(QStringLiteral("GroupFooter1"));
}

void TEXLQelRep_TurnOverResult_Clients::DataModuleCreate()
{
    TEXLQelRep_ClientsBase::DataModuleCreate();
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelRep_TurnOverResult_Clients::ExlRepBeforeBuild);
    ExlRep->OnFormatCell = TEvent<TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int, int, int, TWorksheet *>(
        this, &TEXLQelRep_TurnOverResult_Clients::ExlRepFormatCell);
}

void TEXLQelRep_TurnOverResult_Clients::ExlRepBeforeBuild(TEXLReport *)
{
    // The range covers the detail row 13, the footer at 15 and the first two summary rows.
    SetNumberFormat(QStringLiteral("F13:H17"), QVariant(), nfkCost);
}

void TEXLQelRep_TurnOverResult_Clients::ExlRepFormatCell(TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &,
                                                         int col, int reportRow, int templateRow, TWorksheet *sheet)
{
    // With client info on, each built detail row is raised to a height of at least 22, and a
    // taller row is left as it is. Testing column 1 alone makes this run once per row.
    if (templateRow == 13 && col == 1 && FClientInfo && sheet->RowHeight(reportRow) < kClientInfoRowHeight)
        sheet->SetRowHeight(reportRow, kClientInfoRowHeight);
}

void TEXLQelRep_TurnOverResult_Clients::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLQelRep_ClientsBase::DoAfterBuild(report, sheet, colCount, rowCount);
    // Column I goes first, so that both letters name template columns.
    if (!FShowTrnCount)
        sheet->DeleteColumns(kColI);
    if (!FClientInfo)
        sheet->DeleteColumns(kColE);
}
