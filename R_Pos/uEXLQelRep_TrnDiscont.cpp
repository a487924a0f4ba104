/*
 * Builds the turnover-by-discount sheet. CreateComponents makes the stored procedure, the data
 * set's fields and the banded report on the TrnDiscont template sheet, and DataModuleCreate hooks
 * the report's before-build and cell events. For each chosen point or group, SetItemParams sends
 * the percent range and Fill copies the procedure's rows into DS, one record per row, with the
 * item's caption as the outer group. Before the build the dictionary texts and number formats are
 * set, and during it column N's marker picks the format of column G. Afterwards N is cleared and,
 * outside group mode, E is hidden.
 */
#include "uEXLQelRep_TrnDiscont.h"

#include "uItemID.h"
#include "uParams.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraParam.h"
#include "ora/OraStoredProc.h"
#include "rtl/Format.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

namespace {
// Column numbers count from 1, so E is 5 and N, the last column of every band range below, is 14.
constexpr int kColE = 5;
constexpr int kColN = 14;
} // namespace

void TEXLQelRep_TrnDiscont::CreateComponents()
{
    TEXLBaseQelRep_POS::CreateComponents();
    ospGET_POS_TRN_DISCONT = new TOraStoredProc(this);
    ospGET_POS_TRN_DISCONT->SetName(QStringLiteral("ospGET_POS_TRN_DISCONT"));
    ospGET_POS_TRN_DISCONT->SetSession(MainSession);
    ospGET_POS_TRN_DISCONT->SetStoredProcName(QStringLiteral("xxxx.QEL_REPORT_PACK.GET_POS_TRN_DISCONT"));
    struct TDef {
        const char *Name;
        TFieldType Type;
        int Size;
    };
    // The order of these definitions is the order of the values Fill passes to AppendRecord, so a
    // field added or moved here must move there too.
    const TDef defs[] = {{"ID", ftInteger, 0},          {"POS_FULLNAME", ftString, 120}, {"SUBPOS_FULLNAME", ftString, 100},
                         {"ID_SERVICE", ftFloat, 0},    {"SERVICE", ftString, 53},       {"AMOUNT", ftFloat, 0},
                         {"BASE_PRICE", ftFloat, 0},    {"BEFORE_SUMPRICE", ftFloat, 0}, {"AFTER_SUMPRICE", ftFloat, 0},
                         {"DISCOUNT", ftFloat, 0},      {"TYPE_DISCOUNT", ftString, 30}, {"EMITENT_ID", ftInteger, 0},
                         {"FILIAL_ID", ftInteger, 0}};
    for (const TDef &def : defs)
        DS->FieldDefs().Add(QLatin1String(def.Name), def.Type, def.Size);

    EXLRep = new TEXLReport(this);
    EXLRep->SetName(QStringLiteral("EXLRep"));
    EXLRep->SetTemplate(QStringLiteral("QEL_PosRep.xlsx"));
    EXLRep->SetTemplSheet(QStringLiteral("TrnDiscont"));
    TEXLReportBands &bands = EXLRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:N7"));
    bands.Add(xlrbtDetail, QStringLiteral("MasterData"), QStringLiteral("A13:N13"));
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A19:N31"));
    // The footers are added before the headers, so each header's SetFooterBand names a band
    // already in the list. Group 1 is the point (POS_FULLNAME) and group 2 the sub-point inside
    // it.
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter2"), QStringLiteral("A15:N15"))->SetGroupNumber(2);
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A17:N17"))->SetGroupNumber(1);
    TEXLReportBand *header1 = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A10:N10"));
    header1->SetGroupNumber(1);
    header1->SetGroupField(QStringLiteral("POS_FULLNAME"));
    header1->SetFooterBand(QStringLiteral("GroupFooter1"));
    TEXLReportBand *header2 = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader2"), QStringLiteral("A12:N12"));
    header2->SetGroupNumber(2);
    header2->SetGroupField(QStringLiteral("SUBPOS_FULLNAME"));
    header2->SetFooterBand(QStringLiteral("GroupFooter2"));
    // Both keys start empty and get their texts in EXLRepBeforeBuild, chosen by mode.
    EXLRep->Dictionary().Add(QStringLiteral("abrPOs"), QString());
    EXLRep->Dictionary().Add(QStringLiteral("TotalPOS"), QString());
}

void TEXLQelRep_TrnDiscont::DataModuleCreate()
{
    TEXLBaseQelRep_POS::DataModuleCreate();
    EXLRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelRep_TrnDiscont::EXLRepBeforeBuild);
    EXLRep->OnFormatCell = TEvent<TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int, int, int, TWorksheet *>(
        this, &TEXLQelRep_TrnDiscont::EXLRepFormatCell);
}

void TEXLQelRep_TrnDiscont::Init()
{
    // ExlReport and the data set are in place before the base Init runs, and the sheet is set
    // again after it, so this module's sheet is the one in effect.
    ExlReport = EXLRep;
    EXLRep->SetDataSet(DS);
    TEXLBaseQelRep_POS::Init();
    EXLRep->SetTemplSheet(QStringLiteral("TrnDiscont"));
}

void TEXLQelRep_TrnDiscont::AddCaptionGroups()
{
    TEXLBaseQelRep_POS::AddCaptionGroups();
    SetCaptionGroups(CaptionMask() | 0x1F8A);
}

void TEXLQelRep_TrnDiscont::AddLegendFlags()
{
    TEXLBaseQelRep_POS::AddLegendFlags();
    // Only group mode adds the point-of-service flag to the legend.
    if (FGroupMode)
        LegendFlags |= lgPOS;
}

void TEXLQelRep_TrnDiscont::ReadOptions()
{
    TEXLBaseQelRep_POS::ReadOptions();
    // In group mode both group levels stay. Otherwise the inner bands go, because Fill leaves
    // SUBPOS_FULLNAME empty there and every record would fall into one blank inner group.
    if (FGroupMode)
        return;
    EXLRep->Bands().Delete(QStringLiteral("GroupHeader2"));
    EXLRep->Bands().Delete(QStringLiteral("GroupFooter2"));
}

void TEXLQelRep_TrnDiscont::SetItemParams(TDBItem *item)
{
    TEXLBaseQelRep_POS::SetItemParams(item);
    // The discount percent range, 0 to 100 unless the options change it, goes to the procedure
    // after the base parameters.
    SetProcParam(QStringLiteral("P_PERCENT_FROM"), FPercentFrom);
    SetProcParam(QStringLiteral("P_PERCENT_TO"), FPercentTo);
}

void TEXLQelRep_TrnDiscont::Fill(TDBItem *item)
{
    TOraStoredProc *c = ospGET_POS_TRN_DISCONT;
    const auto f = [c](const char *name) { return c->FieldByName(QLatin1String(name))->Value(); };
    const auto param = [c](const char *name) {
        const TOraParam *p = c->FindParam(QLatin1String(name));
        return p ? p->Value().toInt() : 0;
    };
    // Outside group mode the emitent and filial come from the procedure's own parameters, and each
    // is 0 when its parameter is absent. In group mode both are 0.
    const int emitent = FGroupMode ? 0 : param("PID_POS_EMT");
    const int filial = FGroupMode ? 0 : param("PID_POS_FIL");
    for (c->First(); !c->Eof(); c->Next()) {
        // The percent in the system's decimal form, its unit directly after it.
        const QString discount = Format(QStringLiteral("%.2f"), {c->FieldByName(QStringLiteral("DISCOUNT_PERCENT"))->AsFloat()})
                                 + c->FieldByName(QStringLiteral("TYPE_DISCOUNT"))->AsString();
        // ID takes the first element of the item's ID list, null if the list is empty.
        // TYPE_DISCOUNT receives the composed text: a percent of 12.5 becomes 12.50 followed by
        // the type's unit.
        DS->AppendRecord({item->ID().toList().value(0), item->GetCaption(),
                          FGroupMode ? f("SUBPOS_FULLNAME") : QVariant(QString()), f("ID_SERVICE"), f("SERVICE"), f("AMOUNT"),
                          f("BASE_PRICE"), f("BEFORE_SUMPRICE"), f("AFTER_SUMPRICE"), f("DISCOUNT"), discount, emitent, filial});
    }
}

void TEXLQelRep_TrnDiscont::FillDS_Pos(TDBItem *item)
{
    Fill(item);
}

void TEXLQelRep_TrnDiscont::FillDS_GrPos(TDBItem *item)
{
    Fill(item);
}

void TEXLQelRep_TrnDiscont::EXLRepBeforeBuild(TEXLReport *)
{
    // The texts as they stand, untranslated.
    AddFieldToDict(QStringLiteral("abrPOs"), ResStrRu(FGroupMode ? rstrPOSGroup : rstr_abr_POS));
    AddFieldToDict(QStringLiteral("TotalPOS"), ResStrRu(FGroupMode ? rrstrTotalPOSGroup : rrstrTotalPOS));
    SetNumberFormat(QStringLiteral("H13"), QVariant(), nfkCurrency);
    SetNumberFormat(QStringLiteral("I13:I19;K13:L19"), QVariant(), nfkCost);
}

void TEXLQelRep_TrnDiscont::EXLRepFormatCell(TEXLReport *, TEXLReportBand *, const QVariant &value, const TCellRef &, int col,
                                             int reportRow, int templateRow, TWorksheet *sheet)
{
    // Column N of the detail row, both footers and the first summary row carries a marker. "1"
    // gives column G of the same built row the cost format, and any other value the amount format.
    if (col == kColN && (templateRow == 13 || templateRow == 15 || templateRow == 17 || templateRow == 19))
        sheet->SetNumberFormat(QStringLiteral("G%1").arg(reportRow),
                               NumberFormatOf(value.toString() == QLatin1String("1") ? nfkCost : nfkAmount));
}

void TEXLQelRep_TrnDiscont::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLBaseQelRep_POS::DoAfterBuild(report, sheet, colCount, rowCount);
    // E is hidden by width rather than deleted, so N keeps its letter for the ClearColumn below.
    if (!FGroupMode)
        sheet->SetColumnWidth(kColE, 0);
    sheet->ClearColumn(kColN);
}
