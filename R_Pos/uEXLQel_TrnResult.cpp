/*
 * Totals per point of service, or per group and its members, over the period, taken from one
 * stored procedure. ReadOptions reads the options and keeps one of two band layouts, chosen by the
 * main window's member detail box: group 1 with detail rows when it is on, and group 2 alone when
 * it is off. SetItemParams fills the procedure's parameters. FillDS_Pos appends the cursor's first
 * row as one DS row and FillDS_GrPos one row per member, or a zero row when null objects are
 * allowed. Before the build, number formats are set; after it, column E is hidden unless amounts
 * are summed.
 */
#include "uEXLQel_TrnResult.h"

#include "uItemID.h"
#include "uParams.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraParam.h"
#include "ora/OraStoredProc.h"
#include "vcl/StdCtrls.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

namespace {

// Template column E, counted from 1.
constexpr int kColE = 5;

QVariant Item(TDBItem *item, int index)
{
    return item->ID().toList().value(index);
}

} // namespace

void TEXLQelRep_TrnResult::CreateComponents()
{
    TEXLBaseQelRep_POS::CreateComponents();
    struct TDef {
        const char *Name;
        TFieldType Type;
        int Size;
    };
    // The order of these definitions is the order of the values AppendRow passes, so the two
    // change together.
    const TDef defs[] = {{"FIELD_FOR_FIND", ftString, 100},       {"POS_FULLNAME", ftString, 120},
                         {"SUBPOS_FIELD_FOR_FIND", ftString, 100}, {"SUBPOS_FULLNAME", ftString, 300},
                         {"BEFORE_SUMPRICE", ftFloat, 0},          {"DISCOUNT", ftFloat, 0},
                         {"AFTER_SUMPRICE", ftFloat, 0},           {"EMITENT_ID", ftInteger, 0},
                         {"FILIAL_ID", ftInteger, 0},              {"AMOUNT", ftFloat, 0}};
    for (const TDef &def : defs)
        DS->FieldDefs().Add(QLatin1String(def.Name), def.Type, def.Size);

    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_PosRep.xlsx"));
    ExlRep->SetTemplSheet(QStringLiteral("TrnResult"));
    TEXLReportBands &bands = ExlRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:K7"));
    bands.Add(xlrbtDetail, QStringLiteral("MasterData"), QStringLiteral("A20:K20"));
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A25:K38"));
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter2"), QStringLiteral("A13:K13"))->SetGroupNumber(2);
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A22:K22"))->SetGroupNumber(1);
    // Both group headers break on FIELD_FOR_FIND; ReadOptions deletes one of the two layouts, so
    // only one group is in force.
    TEXLReportBand *header1 = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A17:K18"));
    header1->SetGroupNumber(1);
    header1->SetGroupField(QStringLiteral("FIELD_FOR_FIND"));
    header1->SetFooterBand(QStringLiteral("GroupFooter1"));
    TEXLReportBand *header2 = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader2"), QStringLiteral("A11:K11"));
    header2->SetGroupNumber(2);
    header2->SetGroupField(QStringLiteral("FIELD_FOR_FIND"));
    header2->SetFooterBand(QStringLiteral("GroupFooter2"));

    // The report's main procedure, handed to the base class by GetMainProc.
    SP_Pos_Balanse = new TOraStoredProc(this);
    SP_Pos_Balanse->SetName(QStringLiteral("SP_Pos_Balanse"));
    SP_Pos_Balanse->SetSession(MainSession);
    SP_Pos_Balanse->SetStoredProcName(QStringLiteral("xxxx.QEL_REPORT_PACK.GET_POS_BALANSE"));
}

void TEXLQelRep_TrnResult::DataModuleCreate()
{
    TEXLBaseQelRep_POS::DataModuleCreate();
    // Only the before-build event is handled in this report.
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelRep_TrnResult::ExlRepBeforeBuild);
}

void TEXLQelRep_TrnResult::Init()
{
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_POS::Init();
    ExlRep->SetTemplSheet(QStringLiteral("TrnResult"));
}

void TEXLQelRep_TrnResult::AddCaptionGroups()
{
    TEXLBaseQelRep_POS::AddCaptionGroups();
    SetCaptionGroups(CaptionMask() | 0x1F0A);
}

TCustomOraQuery *TEXLQelRep_TrnResult::GetMainProc()
{
    return SP_Pos_Balanse;
}

void TEXLQelRep_TrnResult::ReadOptions()
{
    TEXLBaseQelRep_POS::ReadOptions();
    FAllowCRDType = RepParam(QStringLiteral("AllowCRDType"))->GetAsString();
    FSumAmount = RepParam(QStringLiteral("SUMAmount"))->GetAsBoolean();
    FAllowNullPOS = RepParam(QStringLiteral("AllowNullPOS"))->GetAsBoolean();
    // The member detail box of the main window; it is enabled in group mode only.
    const auto *detail = Owner() ? Owner()->findChild<TCheckBox *>(QStringLiteral("chkDetailOfPos2")) : nullptr;
    // False when there is no owner or no such box; a disabled box counts as off even if it is
    // checked.
    FDetailOfPos = detail && detail->Checked() && detail->Enabled();
    TEXLReportBands &bands = ExlRep->Bands();
    // With detail on, group 2's bands go; otherwise group 1's bands and the detail rows go,
    // leaving one group-2 row per key.
    const QStringList removed = FDetailOfPos ? QStringList{QStringLiteral("GroupHeader2"), QStringLiteral("GroupFooter2")}
                                             : QStringList{QStringLiteral("GroupHeader1"), QStringLiteral("GroupFooter1"),
                                                           QStringLiteral("MasterData")};
    for (const QString &name : removed)
        bands.Delete(name);
}

void TEXLQelRep_TrnResult::SetItemParams(TDBItem *item)
{
    TEXLBaseQelRep_POS::SetItemParams(item);
    SetProcParam(QStringLiteral("PTYPECRD"), FAllowCRDType);
    // The percent range bounds go to the procedure as they are.
    SP_Pos_Balanse->ParamByName(QStringLiteral("P_PERCENT_FROM")).SetValue(FPercentFrom);
    SP_Pos_Balanse->ParamByName(QStringLiteral("P_PERCENT_TO")).SetValue(FPercentTo);
}

// The integer value of a parameter of the procedure; 0 when it is not set or absent.
int TEXLQelRep_TrnResult::ProcParamInt(const QString &name) const
{
    const TOraParam *param = SP_Pos_Balanse->FindParam(name);
    return param ? param->Value().toInt() : 0;
}

void TEXLQelRep_TrnResult::AppendRow(TDBItem *item, const QVariant &findKey, const QVariant &subFind, const QVariant &subName,
                                     bool zeros)
{
    TOraStoredProc *c = SP_Pos_Balanse;
    // With zeros set, the four sums are 0.0 and the cursor is not read, so this works on an empty
    // or finished cursor.
    const auto f = [c, zeros](const char *name) { return zeros ? QVariant(0.0) : c->FieldByName(QLatin1String(name))->Value(); };
    // EMITENT_ID and FILIAL_ID come from the procedure's parameters in both modes.
    DS->AppendRecord({findKey, item->GetCaption(), subFind, subName, f("BEFORE_SUMPRICE"), f("DISCOUNT"), f("AFTER_SUMPRICE"),
                      ProcParamInt(QStringLiteral("PID_POS_EMT")), ProcParamInt(QStringLiteral("PID_POS_FIL")), f("AMOUNT")});
}

void TEXLQelRep_TrnResult::FillDS_Pos(TDBItem *item)
{
    // Only the first row counts: the point of service's totals, null sums when it
    // has no servicings.
    SP_Pos_Balanse->First();
    // An object counts as served when the cursor has a row and its BEFORE_SUMPRICE is not null.
    const bool served = !SP_Pos_Balanse->Eof() && !SP_Pos_Balanse->FieldByName(QStringLiteral("BEFORE_SUMPRICE"))->IsNull();
    if (!served && !FAllowNullPOS)
        return;
    // The key is ID element 4; an object that is not served gets zero sums.
    AppendRow(item, Item(item, 4).toString(), QString(), QString(), !served);
}

void TEXLQelRep_TrnResult::FillDS_GrPos(TDBItem *item)
{
    // An empty cursor adds one zero row with "-" as member name when null objects are allowed;
    // otherwise the group is left out.
    if (SP_Pos_Balanse->IsEmpty()) {
        if (FAllowNullPOS)
            AppendRow(item, Item(item, 0).toString(), QString(), QStringLiteral("-"), true);
        return;
    }
    // One row per member, each keyed by the group's ID element 0.
    for (SP_Pos_Balanse->First(); !SP_Pos_Balanse->Eof(); SP_Pos_Balanse->Next())
        AppendRow(item, Item(item, 0).toString(), SP_Pos_Balanse->FieldByName(QStringLiteral("SUBPOS_FIELD_FOR_FIND"))->Value(),
                  SP_Pos_Balanse->FieldByName(QStringLiteral("SUBPOS_FULLNAME"))->Value(), false);
}

void TEXLQelRep_TrnResult::ExlRepBeforeBuild(TEXLReport *)
{
    // Template cells get their formats before the build: the three money columns F to H use the
    // cost format, and column E the amount format.
    SetNumberFormat(QStringLiteral("F13:H13;F20:H22;F26:H26"), QVariant(), nfkCost);
    SetNumberFormat(QStringLiteral("E13;E20:E22;E26"), QVariant(), nfkAmount);
}

void TEXLQelRep_TrnResult::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLBaseQelRep_POS::DoAfterBuild(report, sheet, colCount, rowCount);
    // Column E is hidden (width 0) unless amounts are summed.
    if (!FSumAmount)
        sheet->SetColumnWidth(kColE, 0);
}
