/*
 * Builds the emitent turnover sheet. CreateComponents sets up the cursor procedure, the fifteen DS
 * fields and a layout grouped by NAME_POS and then CARD_EMITENT. FillDS_Pos and FillDS_GrPos both
 * go to Fill, which copies each cursor row into DS with the item's caption as NAME_POS. At build
 * time the before-build handler sets fixed number formats and the cell handler formats column H
 * from the marker in column P. DoAfterBuild hides column N unless FBnsDetail is set and clears P.
 */
#include "uEXLQelRep_TurnOver_Emitents.h"

#include "uItemID.h"
#include "uParams.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

namespace {
constexpr int kColN = 14;
// kColP is P, the last column of the A:P bands, where the marker values sit.
constexpr int kColP = 16;
} // namespace

void TEXLQelRep_TurnOver_Emitents::CreateComponents()
{
    TEXLBaseQelRep_POS::CreateComponents();
    SP_POS_TrnOfEmitent = new TOraStoredProc(this);
    SP_POS_TrnOfEmitent->SetName(QStringLiteral("SP_POS_TrnOfEmitent"));
    SP_POS_TrnOfEmitent->SetSession(MainSession);
    SP_POS_TrnOfEmitent->SetStoredProcName(QStringLiteral("xxxx.QEL_REPORT_PACK.GET_POS_TRN_OF_EMITENT"));
    struct TDef {
        const char *Name;
        TFieldType Type;
        int Size;
    };
    // Fill passes its values by position in this order, so a field added or moved here must be
    // moved in Fill as well.
    const TDef defs[] = {{"NAME_POS", ftString, 100},     {"CARD_EMITENT", ftFloat, 0},   {"NAME_CARD_EMITENT", ftString, 100},
                         {"NAME_CLIENT", ftString, 100},  {"DATEOF", ftString, 20},       {"GRAPH_NUM", ftLargeint, 0},
                         {"ID_SERVICE", ftString, 100},   {"NAME_SERVICE", ftString, 400}, {"AMOUNT", ftFloat, 0},
                         {"BEFORE_PRICE", ftFloat, 0},    {"BEFORE_SUMPRICE", ftFloat, 0}, {"DISCOUNT", ftFloat, 0},
                         {"PRICE", ftFloat, 0},           {"SUMPRICE", ftFloat, 0},       {"BONUS", ftFloat, 0}};
    for (const TDef &def : defs)
        DS->FieldDefs().Add(QLatin1String(def.Name), def.Type, def.Size);

    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_PosRep.xlsx"));
    ExlRep->SetTemplSheet(QStringLiteral("TrnOfEmitent"));
    TEXLReportBands &bands = ExlRep->Bands();
    // Template rows: title 1-7, header 1 at 9, header 2 at 11, detail 13, footer 2 at 15, footer 1
    // at 17, summary 19-32. The row numbers in both build handlers refer to these rows.
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:P7"));
    bands.Add(xlrbtDetail, QStringLiteral("MasterData"), QStringLiteral("A13:P13"));
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A19:P32"));
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter2"), QStringLiteral("A15:P15"))->SetGroupNumber(2);
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A17:P17"))->SetGroupNumber(1);
    // Each header names its footer by the string given when that footer was added above, so the
    // two names must match.
    TEXLReportBand *header1 = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A9:P9"));
    header1->SetGroupNumber(1);
    header1->SetGroupField(QStringLiteral("NAME_POS"));
    header1->SetFooterBand(QStringLiteral("GroupFooter1"));
    TEXLReportBand *header2 = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader2"), QStringLiteral("A11:P11"));
    header2->SetGroupNumber(2);
    header2->SetGroupField(QStringLiteral("CARD_EMITENT"));
    header2->SetFooterBand(QStringLiteral("GroupFooter2"));
    ExlRep->Dictionary().Add(QStringLiteral("POS_or_Group"), QString());
}

void TEXLQelRep_TurnOver_Emitents::DataModuleCreate()
{
    TEXLBaseQelRep_POS::DataModuleCreate();
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelRep_TurnOver_Emitents::ExlRepBeforeBuild);
    ExlRep->OnFormatCell = TEvent<TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int, int, int, TWorksheet *>(
        this, &TEXLQelRep_TurnOver_Emitents::ExlRepFormatCell);
}

void TEXLQelRep_TurnOver_Emitents::Init()
{
    // ExlReport and the data set are assigned before the base Init. The template sheet is applied
    // again afterwards, so TrnOfEmitent is in force whatever the base call set.
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_POS::Init();
    ExlRep->SetTemplSheet(QStringLiteral("TrnOfEmitent"));
}

void TEXLQelRep_TurnOver_Emitents::AddCaptionGroups()
{
    TEXLBaseQelRep_POS::AddCaptionGroups();
    // The mask the base call left is kept, and these bits are added to it.
    SetCaptionGroups(CaptionMask() | 0x1F0A);
}

void TEXLQelRep_TurnOver_Emitents::ReadOptions()
{
    TEXLBaseQelRep_POS::ReadOptions();
    // BNSDetail decides in DoAfterBuild whether column N stays visible.
    FBnsDetail = RepParam(QStringLiteral("BNSDetail"))->GetAsBoolean();
}

void TEXLQelRep_TurnOver_Emitents::SetItemParams(TDBItem *item)
{
    TEXLBaseQelRep_POS::SetItemParams(item);
    SetProcParam(QStringLiteral("P_SEPARATE_IBS_TRN"), FUseIBSTrn ? 1 : 0);
}

// One row per cursor row, in both modes; an object without servicings adds nothing.
void TEXLQelRep_TurnOver_Emitents::Fill(TDBItem *item)
{
    TOraStoredProc *c = SP_POS_TrnOfEmitent;
    const auto f = [c](const char *name) { return c->FieldByName(QLatin1String(name))->Value(); };
    const auto num = [c](const char *name) { return c->FieldByName(QLatin1String(name))->AsFloat(); };
    // The emitent word as it stands, untranslated.
    const QString emitentWord = ResStrRu(rrstrEmitent);
    // Each DS row takes SERVICE into NAME_SERVICE and TERMINALBONUS into BONUS. NAME_CARD_EMITENT
    // is built from the number: emitent 42 gives the emitent word followed by " [42]".
    for (c->First(); !c->Eof(); c->Next()) {
        const double emitent = num("CARD_EMITENT");
        DS->AppendRecord({item->GetCaption(), emitent,
                          emitentWord + QStringLiteral(" [") + c->FieldByName(QStringLiteral("CARD_EMITENT"))->AsString() + u']',
                          f("NAME_CLIENT"), c->FieldByName(QStringLiteral("DATEOF"))->AsString(), f("GRAPH_NUM"),
                          c->FieldByName(QStringLiteral("ID_SERVICE"))->AsString(), f("SERVICE"), num("AMOUNT"),
                          num("BEFORE_PRICE"), num("BEFORE_SUMPRICE"), num("DISCOUNT"), num("PRICE"), num("SUMPRICE"),
                          f("TERMINALBONUS")});
    }
}

void TEXLQelRep_TurnOver_Emitents::FillDS_Pos(TDBItem *item)
{
    Fill(item);
}

void TEXLQelRep_TurnOver_Emitents::FillDS_GrPos(TDBItem *item)
{
    Fill(item);
}

void TEXLQelRep_TurnOver_Emitents::ExlRepBeforeBuild(TEXLReport *)
{
    // Template cells I13 and K13 get the currency format, and J13:J20 and L13:M20 the cost format,
    // before any row is written.
    SetNumberFormat(QStringLiteral("I13;K13"), QVariant(), nfkCurrency);
    SetNumberFormat(QStringLiteral("J13:J20;L13:M20"), QVariant(), nfkCost);
}

void TEXLQelRep_TurnOver_Emitents::ExlRepFormatCell(TEXLReport *, TEXLReportBand *, const QVariant &value, const TCellRef &,
                                                    int col, int reportRow, int templateRow, TWorksheet *sheet)
{
    // On the detail row, both footers and summary row 20, the marker in P chooses the format of H
    // on the same sheet row. "1" gives the cost format; anything else, an empty cell included,
    // gives the amount format.
    if (col == kColP && (templateRow == 13 || templateRow == 15 || templateRow == 17 || templateRow == 20))
        sheet->SetNumberFormat(QStringLiteral("H%1").arg(reportRow),
                               NumberFormatOf(value.toString() == QLatin1String("1") ? nfkCost : nfkAmount));
}

void TEXLQelRep_TurnOver_Emitents::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLBaseQelRep_POS::DoAfterBuild(report, sheet, colCount, rowCount);
    // Width 0 hides column N and keeps its data. P is cleared so the markers do not show in the
    // finished sheet.
    if (!FBnsDetail)
        sheet->SetColumnWidth(kColN, 0);
    sheet->ClearColumn(kColP);
}
