/*
 * Builds a discount report sheet from the rows of one stored procedure. CreateComponents defines
 * DS's fields, the template's bands and the procedure, and DataModuleCreate hooks the report's
 * build events. ReadOptions reads the options and drops the per-service group bands when service
 * detail is off. SetItemParams passes the rounding and the detail flag to the procedure, and Fill
 * copies each of its rows into DS with the item's own values. During the build the handlers blank
 * or hide column G and pick its number format from a flag in column M, which DoAfterBuild then
 * clears.
 */
#include "uEXLQel_DiscountPercent.h"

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

// Template column numbers counted from 1, so G is 7 and M is 13.
constexpr int kColG = 7;
constexpr int kColM = 13;
// Size of SERVICE_NAME in DS; Fill cuts longer names to it.
constexpr int kServiceNameSize = 20;

// Element index of the item's ID list; QList::value gives a null QVariant when the list is shorter
// than index + 1.
QVariant Item(TDBItem *item, int index)
{
    return item->ID().toList().value(index);
}

} // namespace

void TEXLQelRep_DiscountPercent::CreateComponents()
{
    TEXLBaseQelRep_POS::CreateComponents();
    struct TDef {
        const char *Name;
        TFieldType Type;
        int Size;
    };
    // The order of these definitions is the order of the values Fill passes to AppendRecord, so
    // the two change together.
    const TDef defs[] = {{"ID", ftFloat, 0},              {"POS_FULLNAME", ftString, 120}, {"DISCOUNT_PERCENT", ftFloat, 0},
                         {"AMOUNT", ftFloat, 0},          {"BEFORE_SUMPRICE", ftFloat, 0}, {"DISCOUNT", ftFloat, 0},
                         {"AFTER_SUMPRICE", ftFloat, 0},  {"EMITENT_ID", ftInteger, 0},    {"FILIAL_ID", ftInteger, 0},
                         {"FIELD_FOR_FIND", ftString, 100}, {"SERVICE_ID", ftInteger, 0},
                         {"SERVICE_NAME", ftString, kServiceNameSize}};
    for (const TDef &def : defs)
        DS->FieldDefs().Add(QLatin1String(def.Name), def.Type, def.Size);

    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_PosRep.xlsx"));
    ExlRep->SetTemplSheet(QStringLiteral("DiscountPercent"));
    // The sheet names the data set's fields with this sign.
    ExlRep->SetFieldSign(u'_');
    TEXLReportBands &bands = ExlRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:M7"));
    bands.Add(xlrbtDetail, QStringLiteral("MasterData"), QStringLiteral("A14:M14"));
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A19:M32"));
    // Template rows 16 and 18 are the footers of the service group and the object group; they are
    // the rows the cell handlers test.
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter2"), QStringLiteral("A16:M16"))->SetGroupNumber(2);
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A18:M18"))->SetGroupNumber(1);
    // Group 1 breaks on FIELD_FOR_FIND (one block per object) and group 2 inside it on SERVICE_ID;
    // ReadOptions deletes group 2 and its footer when service detail is off.
    TEXLReportBand *header1 = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A10:M10"));
    header1->SetGroupNumber(1);
    header1->SetGroupField(QStringLiteral("FIELD_FOR_FIND"));
    header1->SetFooterBand(QStringLiteral("GroupFooter1"));
    TEXLReportBand *header2 = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader2"), QStringLiteral("A12:M12"));
    header2->SetGroupNumber(2);
    header2->SetGroupField(QStringLiteral("SERVICE_ID"));
    header2->SetFooterBand(QStringLiteral("GroupFooter2"));
    // Defaults for the sheet's dictionary entries; ReadOptions replaces both through
    // AddFieldToDict.
    ExlRep->Dictionary().Add(QStringLiteral("POS_or_Group"), QString());
    ExlRep->Dictionary().Add(QStringLiteral("RoundPercent"), QStringLiteral("2"));

    // The report's main procedure: GetMainProc hands it to the base class, and SetItemParams sets
    // its own parameters.
    SP_PosDiscount_Balanse = new TOraStoredProc(this);
    SP_PosDiscount_Balanse->SetName(QStringLiteral("SP_PosDiscount_Balanse"));
    SP_PosDiscount_Balanse->SetSession(MainSession);
    SP_PosDiscount_Balanse->SetStoredProcName(QStringLiteral("xxxx.QEL_REPORT_PACK.GET_POS_DISCOUNT_BALANSE"));
}

void TEXLQelRep_DiscountPercent::DataModuleCreate()
{
    TEXLBaseQelRep_POS::DataModuleCreate();
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelRep_DiscountPercent::ExlRepBeforeBuild);
    ExlRep->OnSetCellValue =
        TEvent<TEXLReport *, TEXLReportBand *, int, int, QVariant &>(this, &TEXLQelRep_DiscountPercent::ExlRepSetCellValue);
    ExlRep->OnFormatCell = TEvent<TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int, int, int, TWorksheet *>(
        this, &TEXLQelRep_DiscountPercent::ExlRepFormatCell);
}

void TEXLQelRep_DiscountPercent::Init()
{
    // The report and its data set are set before the base Init so that it sees them; the template
    // sheet is set again afterwards, so this report's sheet is the one in force whatever the base
    // Init set.
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_POS::Init();
    ExlRep->SetTemplSheet(QStringLiteral("DiscountPercent"));
}

void TEXLQelRep_DiscountPercent::AddCaptionGroups()
{
    TEXLBaseQelRep_POS::AddCaptionGroups();
    // Adds these caption-group bits to the base class's mask.
    SetCaptionGroups(CaptionMask() | 0x1F0A);
}

TCustomOraQuery *TEXLQelRep_DiscountPercent::GetMainProc()
{
    return SP_PosDiscount_Balanse;
}

void TEXLQelRep_DiscountPercent::ReadOptions()
{
    TEXLBaseQelRep_POS::ReadOptions();
    FSumAmount = RepParam(QStringLiteral("SUMAmount"))->GetAsBoolean();
    FSrvDetail = RepParam(QStringLiteral("SRVDetail"))->GetAsBoolean();
    // Digits the procedure rounds percents to; also shown on the sheet as RoundPercent.
    FRound = RepParam(QStringLiteral("DSCNTRound"))->GetAsInteger();
    // The texts as they stand, untranslated.
    AddFieldToDict(QStringLiteral("POS_or_Group"), ResStrRu(FGroupMode ? rrstr_ToPOSGroup : rrstr_abr_POS));
    AddFieldToDict(QStringLiteral("RoundPercent"), QString::number(FRound));
    // With service detail on, every band stays.
    if (FSrvDetail)
        return;
    TEXLReportBands &bands = ExlRep->Bands();
    if (TEXLReportBand *header = bands.FindBand(QStringLiteral("GroupHeader2"))) {
        // The footer's name is read before the header is deleted, since it is asked of the header
        // band.
        const QString footer = header->FooterBand();
        bands.Delete(QStringLiteral("GroupHeader2"));
        bands.Delete(footer);
    }
}

void TEXLQelRep_DiscountPercent::SetItemParams(TDBItem *item)
{
    TEXLBaseQelRep_POS::SetItemParams(item);
    SP_PosDiscount_Balanse->ParamByName(QStringLiteral("PROUND")).SetValue(FRound);
    // The procedure gets the detail flag as 1 or 0.
    SP_PosDiscount_Balanse->ParamByName(QStringLiteral("IS_DETAILSERVICE")).SetValue(FSrvDetail ? 1 : 0);
}

int TEXLQelRep_DiscountPercent::ProcParamInt(const QString &name) const
{
    const TOraParam *param = SP_PosDiscount_Balanse->FindParam(name);
    // 0 both when the procedure has no such parameter and when its value does not convert to an
    // int.
    return param ? param->Value().toInt() : 0;
}

// One row per cursor row; an object without servicings adds nothing.
void TEXLQelRep_DiscountPercent::Fill(TDBItem *item)
{
    // In group mode EMITENT_ID and FILIAL_ID are 0; per point they are the values the procedure's
    // parameters hold for this item.
    const int emitent = FGroupMode ? 0 : ProcParamInt(QStringLiteral("PID_POS_EMT"));
    const int filial = FGroupMode ? 0 : ProcParamInt(QStringLiteral("PID_POS_FIL"));
    // The group-1 key comes from ID element 9 in group mode and element 4 per point.
    const QString find = Item(item, FGroupMode ? 9 : 4).toString();
    TOraStoredProc *c = SP_PosDiscount_Balanse;
    const auto f = [c](const char *name) { return c->FieldByName(QLatin1String(name))->Value(); };
    // Without service detail these stay 0 and empty, so every row of an object carries SERVICE_ID
    // 0.
    int serviceId = 0;
    QString serviceName;
    for (c->First(); !c->Eof(); c->Next()) {
        if (FSrvDetail) {
            serviceId = c->FieldByName(QStringLiteral("Service_ID"))->AsInteger();
            // A 25-character name keeps its first 20 characters, the size of SERVICE_NAME.
            serviceName = c->FieldByName(QStringLiteral("Service_Name"))->AsString().left(kServiceNameSize);
        }
        DS->AppendRecord({Item(item, 0), item->GetCaption(), f("DISCOUNT_PERCENT"), f("AMOUNT"), f("BEFORE_SUMPRICE"),
                          f("DISCOUNT"), f("AFTER_SUMPRICE"), emitent, filial, find, serviceId, serviceName});
    }
}

void TEXLQelRep_DiscountPercent::FillDS_Pos(TDBItem *item)
{
    // Both modes share Fill; it tells them apart through FGroupMode.
    Fill(item);
}

void TEXLQelRep_DiscountPercent::FillDS_GrPos(TDBItem *item)
{
    Fill(item);
}

void TEXLQelRep_DiscountPercent::ExlRepBeforeBuild(TEXLReport *)
{
    // Cells H14 to J20 of the template get the cost number format before the build.
    SetNumberFormat(QStringLiteral("H14:J20"), QVariant(), nfkCost);
}

void TEXLQelRep_DiscountPercent::ExlRepSetCellValue(TEXLReport *, TEXLReportBand *, int col, int templateRow, QVariant &value)
{
    // Without summed amounts, column G of template rows 16, 18 and 20 (the two footers and a
    // summary row) is left empty.
    if (!FSumAmount && col == kColG && (templateRow == 16 || templateRow == 18 || templateRow == 20))
        value = QVariant();
}

void TEXLQelRep_DiscountPercent::ExlRepFormatCell(TEXLReport *, TEXLReportBand *, const QVariant &value, const TCellRef &,
                                                  int col, int reportRow, int templateRow, TWorksheet *sheet)
{
    // Column M of these rows holds a flag: "1" gives column G of the same report row the cost
    // format, any other value the amount format.
    if (col == kColM && (templateRow == 14 || templateRow == 16 || templateRow == 18 || templateRow == 20))
        sheet->SetNumberFormat(QStringLiteral("G%1").arg(reportRow),
                               NumberFormatOf(value.toString() == QLatin1String("1") ? nfkCost : nfkAmount));
    // Column G is hidden (width 0) when neither service detail nor summed amounts is chosen; this
    // runs for every cell of template row 1 or column G, with the same width each time.
    if ((templateRow == 1 || col == kColG) && !FSrvDetail && !FSumAmount)
        sheet->SetColumnWidth(kColG, 0);
}

void TEXLQelRep_DiscountPercent::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLBaseQelRep_POS::DoAfterBuild(report, sheet, colCount, rowCount);
    // Column M held only the format flags read in ExlRepFormatCell, so it is emptied once the
    // sheet is built.
    sheet->ClearColumn(kColM);
}
