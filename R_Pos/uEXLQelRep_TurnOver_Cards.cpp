/*
 * Builds the card-turnover report shared by two subclasses, which supply the grouping and the
 * sheet name. CreateComponents makes DS's fields, the two-level banded report and the
 * GET_POS_CARD_BALANSE procedure that GetMainProc returns. ReadOptions reads the card-type filter
 * and the empty-point option. For each point or group, SetItemParams sends the grouping and
 * filters, and Fill turns the procedure's rows into DS records, or into one placeholder row when
 * there are none. During the build column M's marker sets G's format, and afterwards M is cleared.
 */
#include "uEXLQelRep_TurnOver_Cards.h"

#include "uItemID.h"
#include "uParams.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraParam.h"
#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

namespace {

constexpr int kColM = 13;
constexpr int kDetailRow = 15;

// Returns the element at index of the item's ID list, or a null QVariant when the list is shorter,
// since QList::value then gives the default.
QVariant Item(TDBItem *item, int index)
{
    return item->ID().toList().value(index);
}

} // namespace

void TEXLQelRep_TurnOver_Cards::CreateComponents()
{
    TEXLBaseQelRep_POS::CreateComponents();
    struct TDef {
        const char *Name;
        TFieldType Type;
        int Size;
    };
    const TDef defs[] = {{"ID", ftInteger, 0},         {"POS_FULLNAME", ftString, 120}, {"GRAPH_NUM", ftLargeint, 0},
                         {"ID_SERVICE", ftString, 100}, {"SERVICE", ftString, 400},      {"AMOUNT", ftFloat, 0},
                         {"BEFORE_SUMPRICE", ftFloat, 0}, {"DISCOUNT", ftFloat, 0},      {"AFTER_SUMPRICE", ftFloat, 0},
                         {"TRN_COUNT", ftInteger, 0},   {"EMITENT_ID", ftInteger, 0},    {"FILIAL_ID", ftInteger, 0},
                         {"FIELD_FOR_FIND", ftString, 100}};
    for (const TDef &def : defs)
        DS->FieldDefs().Add(QLatin1String(def.Name), def.Type, def.Size);

    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_PosRep.xlsx"));
    // SheetName comes from the subclass, and Init sets it again after the base Init.
    ExlRep->SetTemplSheet(SheetName());
    TEXLReportBands &bands = ExlRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:M7"));
    bands.Add(xlrbtDetail, QStringLiteral("MasterData"), QStringLiteral("A15:M15"));
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A21:M33"));
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter2"), QStringLiteral("A17:M17"))->SetGroupNumber(2);
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A19:M19"))->SetGroupNumber(1);
    // Group 1 is keyed by FIELD_FOR_FIND with a two-row header. Group 2 is keyed by the subclass's
    // GroupBy text, the same text SetItemParams sends as GroupBY, so the server's grouping and the
    // inner bands agree.
    TEXLReportBand *header1 = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A10:M11"));
    header1->SetGroupNumber(1);
    header1->SetGroupField(QStringLiteral("FIELD_FOR_FIND"));
    header1->SetFooterBand(QStringLiteral("GroupFooter1"));
    TEXLReportBand *header2 = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader2"), QStringLiteral("A13:M13"));
    header2->SetGroupNumber(2);
    header2->SetGroupField(GroupBy());
    header2->SetFooterBand(QStringLiteral("GroupFooter2"));
    // ReadOptions fills it with the text for a point or for a group, by mode.
    ExlRep->Dictionary().Add(QStringLiteral("POS_or_Group"), QString());

    SP_GET_POS_CARD_BALANSE = new TOraStoredProc(this);
    SP_GET_POS_CARD_BALANSE->SetName(QStringLiteral("SP_GET_POS_CARD_BALANSE"));
    SP_GET_POS_CARD_BALANSE->SetSession(MainSession);
    SP_GET_POS_CARD_BALANSE->SetStoredProcName(QStringLiteral("xxxx.QEL_REPORT_PACK.GET_POS_CARD_BALANSE"));
}

void TEXLQelRep_TurnOver_Cards::DataModuleCreate()
{
    TEXLBaseQelRep_POS::DataModuleCreate();
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelRep_TurnOver_Cards::ExlRepBeforeBuild);
    ExlRep->OnFormatCell = TEvent<TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int, int, int, TWorksheet *>(
        this, &TEXLQelRep_TurnOver_Cards::ExlRepFormatCell);
}

void TEXLQelRep_TurnOver_Cards::Init()
{
    // ExlReport and the data set are set before the base Init, and the sheet after it.
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_POS::Init();
    ExlRep->SetTemplSheet(SheetName());
}

void TEXLQelRep_TurnOver_Cards::AddCaptionGroups()
{
    TEXLBaseQelRep_POS::AddCaptionGroups();
    SetCaptionGroups(CaptionMask() | 0x1F0A);
}

TCustomOraQuery *TEXLQelRep_TurnOver_Cards::GetMainProc()
{
    return SP_GET_POS_CARD_BALANSE;
}

void TEXLQelRep_TurnOver_Cards::ReadOptions()
{
    TEXLBaseQelRep_POS::ReadOptions();
    // The card-type filter is kept as text and goes unchanged to PTYPECRD. AllowNullPOS decides
    // whether a point with no rows still gets a line.
    FAllowCRDType = RepParam(QStringLiteral("AllowCRDType"))->GetAsString();
    FAllowNullPOS = RepParam(QStringLiteral("AllowNullPOS"))->GetAsBoolean();
    AddFieldToDict(QStringLiteral("POS_or_Group"), ResStr(FGroupMode ? rrstr_ToPOSGroup : rrstr_abr_POS));
}

void TEXLQelRep_TurnOver_Cards::SetItemParams(TDBItem *item)
{
    TEXLBaseQelRep_POS::SetItemParams(item);
    SetProcParam(QStringLiteral("GroupBY"), GroupBy());
    SetProcParam(QStringLiteral("PTYPECRD"), FAllowCRDType);
    SetProcParam(QStringLiteral("P_SEPARATE_IBS_TRN"), FUseIBSTrn ? 1 : 0);
}

int TEXLQelRep_TurnOver_Cards::ProcParamInt(const QString &name) const
{
    const TOraParam *param = SP_GET_POS_CARD_BALANSE->FindParam(name);
    // Returns 0 when the procedure has no parameter of that name.
    return param ? param->Value().toInt() : 0;
}

void TEXLQelRep_TurnOver_Cards::Fill(TDBItem *item)
{
    // In group mode both ids are 0. Otherwise each is read back from the procedure's parameters.
    const int emitent = FGroupMode ? 0 : ProcParamInt(QStringLiteral("PID_POS_EMT"));
    const int filial = FGroupMode ? 0 : ProcParamInt(QStringLiteral("PID_POS_FIL"));
    // The group-1 key comes from a different element of the item's ID list in each mode. A list
    // too short gives an empty string, so all such records fall into one group.
    const QString find = Item(item, FGroupMode ? 9 : 4).toString();
    TOraStoredProc *c = SP_GET_POS_CARD_BALANSE;
    // With no rows and AllowNullPOS on, the point still gets one record so it shows in its group.
    // That record has a null GRAPH_NUM, "-" for the service code and name, and zeros for the sums
    // and the count. With the option off the point is left out.
    if (c->IsEmpty()) {
        if (FAllowNullPOS)
            DS->AppendRecord({Item(item, 0), item->GetCaption(), QVariant(), QStringLiteral("-"), QStringLiteral("-"), 0.0, 0.0,
                              0.0, 0.0, 0, emitent, filial, find});
        return;
    }
    const auto f = [c](const char *name) { return c->FieldByName(QLatin1String(name))->Value(); };
    // ID_SERVICE is read as text to match its string field and TRN_COUNT as an integer. The other
    // values pass through as the procedure returns them.
    for (c->First(); !c->Eof(); c->Next())
        DS->AppendRecord({Item(item, 0), item->GetCaption(), f("GRAPH_NUM"), c->FieldByName(QStringLiteral("ID_SERVICE"))->AsString(),
                          f("SERVICE"), f("AMOUNT"), f("BEFORE_SUMPRICE"), f("DISCOUNT"), f("AFTER_SUMPRICE"),
                          c->FieldByName(QStringLiteral("TRN_COUNT"))->AsInteger(), emitent, filial, find});
}

void TEXLQelRep_TurnOver_Cards::FillDS_Pos(TDBItem *item)
{
    Fill(item);
}

void TEXLQelRep_TurnOver_Cards::FillDS_GrPos(TDBItem *item)
{
    Fill(item);
}

void TEXLQelRep_TurnOver_Cards::ExlRepBeforeBuild(TEXLReport *)
{
    // H to J get the cost format from detail row 15 down to row 21, the first summary row.
    SetNumberFormat(QStringLiteral("H15:J21"), QVariant(), nfkCost);
}

void TEXLQelRep_TurnOver_Cards::ExlRepFormatCell(TEXLReport *, TEXLReportBand *, const QVariant &value, const TCellRef &,
                                                 int col, int reportRow, int templateRow, TWorksheet *sheet)
{
    // Only the detail row's column M is looked at. Its value "1" gives G of that built row the
    // cost format, and any other value the amount format.
    if (templateRow != kDetailRow || col != kColM)
        return;
    sheet->SetNumberFormat(QStringLiteral("G%1").arg(reportRow),
                           NumberFormatOf(value.toString() == QLatin1String("1") ? nfkCost : nfkAmount));
}

void TEXLQelRep_TurnOver_Cards::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLBaseQelRep_POS::DoAfterBuild(report, sheet, colCount, rowCount);
    // M only carries the marker, so it is emptied once every row has been formatted.
    sheet->ClearColumn(kColM);
}
