/*
 * Builds the client sheet showing whether each chosen client had loyalty transactions.
 * CreateComponents sets up the in-memory data set, the workbook bands and the stored procedure,
 * and Init attaches the data set to the report. For each item, SetItemParams passes the cancel
 * flag and FillItemData appends one row from the item's client data and the procedure's output
 * parameters. After the build, client-information columns outside FClientInfoMask are folded into
 * column C.
 */
#include "udmEXLQelAmnt_DiffClnt_QelTrn.h"

#include "EXLBaseQvComReport.h"
#include "uItemID.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraParam.h"
#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

namespace {

// Column C as a 1-based index; DoAfterBuild widens it with the room of the hidden columns D to F,
// reached as 4 + bit.
constexpr int kColC = 3;

} // namespace

void TdmEXLQelAmnt_DiffClnt_QelTrn::CreateComponents()
{
    TEXLBaseQelRep_Amount::CreateComponents();
    struct TDef {
        const char *Name;
        TFieldType Type;
        int Size;
    };
    // EMAIL is wider than the stored address text (100), so no list is cut.
    const TDef defs[] = {{"ID_CLIENT", ftFloat, 0},   {"CLIENT_NAME", ftString, 100}, {"ADRESS", ftString, 500},
                         {"PHONE", ftString, 100},    {"FAX", ftString, 20},          {"EMAIL", ftString, 100},
                         {"EXIST_TRN_QEL", ftInteger, 0}, {"EXIST_TRN_QEL_STR", ftString, 20}};
    for (const TDef &def : defs)
        DS->FieldDefs().Add(QLatin1String(def.Name), def.Type, def.Size);
    // Sorting by EXIST_TRN_QEL first keeps each group's rows together under the group header band
    // keyed on that field, then orders clients by number within a group.
    DS->SetIndexFieldNames(QStringLiteral("EXIST_TRN_QEL;ID_CLIENT"));
    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_AmountRep.xlsx"));
    ExlRep->SetTemplSheet(QStringLiteral("DiffClnt_QEL_Trn"));
    TEXLReportBands &bands = ExlRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:G7"));
    TEXLReportBand *header = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A8:G8"));
    header->SetGroupNumber(1);
    header->SetGroupField(QStringLiteral("EXIST_TRN_QEL"));
    bands.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A9:G9"));
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A11:G21"));
    ospDiffClnt_QEL_Trn = new TOraStoredProc(this);
    ospDiffClnt_QEL_Trn->SetName(QStringLiteral("ospDiffClnt_QEL_Trn"));
    ospDiffClnt_QEL_Trn->SetSession(MainSession);
    ospDiffClnt_QEL_Trn->SetStoredProcName(QStringLiteral("xxxx.QEL_REPORT_PACK.EXIST_TRN_QEL"));
}

void TdmEXLQelAmnt_DiffClnt_QelTrn::Init()
{
    // The report and its data set are set before the base Init runs, and the template sheet is set
    // again afterwards, so this sheet is the one Init leaves in force.
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_Amount::Init();
    ExlRep->SetTemplSheet(QStringLiteral("DiffClnt_QEL_Trn"));
}

TCustomOraQuery *TdmEXLQelAmnt_DiffClnt_QelTrn::GetMainProc()
{
    return ospDiffClnt_QEL_Trn;
}

void TdmEXLQelAmnt_DiffClnt_QelTrn::ReadOptions()
{
    TEXLBaseQelRep_Amount::ReadOptions();
    QueryMode = qmExecute;
}

void TdmEXLQelAmnt_DiffClnt_QelTrn::SetItemParams(TDBItem *item)
{
    TEXLBaseQelRep_Amount::SetItemParams(item);
    SetProcParam(QStringLiteral("P_ALLOW_CNCL_TRN_QEL"), FAllowCancelQelTrn ? 1 : 0);
}

bool TdmEXLQelAmnt_DiffClnt_QelTrn::FillItemData(TDBItem *item)
{
    const bool result = TEXLBaseQelRep_Amount::FillItemData(item);
    TOraStoredProc *p = ospDiffClnt_QEL_Trn;
    // Values follow the FieldDefs order: item values 4, 5, 7 and 6 fill ADRESS, PHONE, FAX and
    // EMAIL, phone and fax through their text formatters, and the last two fields come from the
    // procedure's output parameters after the base call.
    DS->AppendRecord({item->GetID(), item->GetCaption(), ClientItemValue(item, 4),
                      PhoneText(ClientItemValue(item, 5).toString()), FaxText(ClientItemValue(item, 7).toString()),
                      ClientItemValue(item, 6), p->ParamByName(QStringLiteral("PEXIST_TRN_QEL")).Value().toInt(),
                      p->ParamByName(QStringLiteral("PEXIST_TRN_QEL_STR")).Value()});
    return result;
}

// Each client-information column not chosen gives its room to the name column.
void TdmEXLQelAmnt_DiffClnt_QelTrn::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLBaseQelRep_Amount::DoAfterBuild(report, sheet, colCount, rowCount);
    const QString letters[] = {QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F")};
    for (int bit = 0; bit < 3; ++bit) {
        if (FClientInfoMask & (1 << bit))
            continue;
        const int col = 4 + bit;
        // Example: with FClientInfoMask 5 (bits 0 and 2 set) only bit 1 is clear, so column E's
        // width is added to C, E gets width 0 and wrapping is turned off on E:E.
        sheet->SetColumnWidth(kColC, sheet->ColumnWidth(kColC) + sheet->ColumnWidth(col));
        sheet->SetColumnWidth(col, 0);
        sheet->SetWrapText(letters[bit] + QStringLiteral(":") + letters[bit], false);
    }
}
