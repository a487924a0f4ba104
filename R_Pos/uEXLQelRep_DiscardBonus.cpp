/*
 * Builds the written-off bonus report from one stored procedure. CreateComponents sets up the
 * procedure, DS's fields and the band layout, and Init binds the report to DS. ReadOptions reads
 * the cancellation option, picks one of four template sheets from it and the group mode, and drops
 * the terminal level for groups. SetParams_Pos and SetParams_GrPos pass the object and period,
 * with P_IS_GROUP telling the two apart. FillDS_Pos and FillDS_GrPos both copy the cursor into DS
 * through Fill.
 */
#include "uEXLQelRep_DiscardBonus.h"

#include "uItemID.h"
#include "uPosMainFormInt.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"

void TEXLQelRep_DiscardBonus::CreateComponents()
{
    TEXLBaseQelRep_POS::CreateComponents();
    ospDiscardBonus = new TOraStoredProc(this);
    ospDiscardBonus->SetName(QStringLiteral("ospDiscardBonus"));
    ospDiscardBonus->SetSession(MainSession);
    ospDiscardBonus->SetStoredProcName(QStringLiteral("xxxx.QEL_REPORT_PACK.POS_WRITTEN_OF_BONUS"));
    // Fill appends values by position, so this order (ID, NAME, TERM_NUM, DATE_OF, CARD_NUM,
    // ADDED_BONUS, ADDED_BONUS_DASSAF) must match its list.
    DS->FieldDefs().Add(QStringLiteral("ID"), ftFloat);
    DS->FieldDefs().Add(QStringLiteral("NAME"), ftString, 100);
    DS->FieldDefs().Add(QStringLiteral("TERM_NUM"), ftFloat);
    DS->FieldDefs().Add(QStringLiteral("DATE_OF"), ftDateTime);
    DS->FieldDefs().Add(QStringLiteral("CARD_NUM"), ftLargeint, 0, true);
    DS->FieldDefs().Add(QStringLiteral("ADDED_BONUS"), ftFloat);
    DS->FieldDefs().Add(QStringLiteral("ADDED_BONUS_DASSAF"), ftFloat);

    exlrptMain = new TEXLReport(this);
    exlrptMain->SetName(QStringLiteral("exlrptMain"));
    exlrptMain->SetTemplate(QStringLiteral("QEL_PosRep.xlsx"));
    exlrptMain->SetTemplSheet(QStringLiteral("DiscardBonus_POS"));
    TEXLReportBands &bands = exlrptMain->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:I6"));
    bands.Add(xlrbtDetail, QStringLiteral("MasterData"), QStringLiteral("A10:I10"));
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A15:I21"));
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A12:I12"))->SetGroupNumber(1);
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter2"), QStringLiteral("A14:I14"))->SetGroupNumber(2);
    // The footer names cross the group numbers: each header names the footer
    // below its own level (the terminal's A12, the object's A14).
    TEXLReportBand *header1 = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A8:I8"));
    header1->SetGroupNumber(1);
    header1->SetGroupField(QStringLiteral("ID"));
    header1->SetFooterBand(QStringLiteral("GroupFooter2"));
    TEXLReportBand *header2 = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader2"), QStringLiteral("A9:I9"));
    header2->SetGroupNumber(2);
    header2->SetGroupField(QStringLiteral("TERM_NUM"));
    header2->SetFooterBand(QStringLiteral("GroupFooter1"));
}

void TEXLQelRep_DiscardBonus::Init()
{
    ExlReport = exlrptMain;
    // The data set is bound before the base Init runs.
    exlrptMain->SetDataSet(DS);
    TEXLBaseQelRep_POS::Init();
}

void TEXLQelRep_DiscardBonus::AddCaptionGroups()
{
    TEXLBaseQelRep_POS::AddCaptionGroups();
    SetCaptionGroups(CaptionMask() | 0x1F0A);
}

TCustomOraQuery *TEXLQelRep_DiscardBonus::GetMainProc()
{
    return ospDiscardBonus;
}

QString TEXLQelRep_DiscardBonus::SheetName(bool group, bool discardByCancel)
{
    // Example: group mode with cancellation gives DiscardBonusDissaf_GroupPOS, and neither gives
    // DiscardBonus_POS, the sheet that CreateComponents starts with.
    if (group)
        return discardByCancel ? QStringLiteral("DiscardBonusDissaf_GroupPOS") : QStringLiteral("DiscardBonus_GroupPOS");
    return discardByCancel ? QStringLiteral("DiscardBonusDissaf_POS") : QStringLiteral("DiscardBonus_POS");
}

void TEXLQelRep_DiscardBonus::ReadOptions()
{
    // Base options are read first; the sheet then follows FGroupMode and the checkbox together,
    // and GroupHeader2 is deleted only while it is still present.
    TEXLBaseQelRep_POS::ReadOptions();
    FDiscardByCancel = GetMainForm()->CheckBoxChecked(QStringLiteral("chkDiscount"));
    exlrptMain->SetTemplSheet(SheetName(FGroupMode, FDiscardByCancel));
    // A group's write-offs show no terminal level.
    if (FGroupMode && FindBand(QStringLiteral("GroupHeader2")))
        DeleteGroup(QStringLiteral("GroupHeader2"));
}

void TEXLQelRep_DiscardBonus::SetParams_Pos(TDBItem *item)
{
    TEXLBaseQelRep_POS::SetParams_Pos(item);
    // The item's ID list holds the point of service at 0, the emitent at 1 and the filial at 2.
    // P_IS_GROUP 0 marks a single point of service, and P_DIS_TYPE 1 asks for write-offs by
    // cancellation.
    const QVariantList id = item->ID().toList();
    SetProcParam(QStringLiteral("P_POS_ID"), id.value(0).toInt());
    SetProcParam(QStringLiteral("P_FILIAL_ID"), id.value(2).toInt());
    SetProcParam(QStringLiteral("P_EMITENT_ID"), id.value(1).toInt());
    SetProcParam(QStringLiteral("P_DATE_FROM"), DT1());
    SetProcParam(QStringLiteral("P_DATE_END"), DT2());
    SetProcParam(QStringLiteral("P_IS_GROUP"), 0);
    SetProcParam(QStringLiteral("P_DIS_TYPE"), FDiscardByCancel ? 1 : 0);
}

void TEXLQelRep_DiscardBonus::SetParams_GrPos(TDBItem *item)
{
    TEXLBaseQelRep_POS::SetParams_GrPos(item);
    // A group passes only its first ID element, with no filial or emitent, and P_IS_GROUP 1.
    SetProcParam(QStringLiteral("P_POS_ID"), item->ID().toList().value(0).toInt());
    SetProcParam(QStringLiteral("P_DATE_FROM"), DT1());
    SetProcParam(QStringLiteral("P_DATE_END"), DT2());
    SetProcParam(QStringLiteral("P_IS_GROUP"), 1);
    SetProcParam(QStringLiteral("P_DIS_TYPE"), FDiscardByCancel ? 1 : 0);
}

// One row per write-off; a null card number fails the append (the field is required).
void TEXLQelRep_DiscardBonus::Fill(TDBItem *item)
{
    TOraStoredProc *c = ospDiscardBonus;
    const auto field = [c](const char *name) { return c->FieldByName(QLatin1String(name)); };
    // The cursor names two columns differently from DS: TER_NUM fills TERM_NUM and
    // ADDED_BONUS_DISS fills ADDED_BONUS_DASSAF. The item's first ID element and caption repeat on
    // every row, and the walk starts at First, so each call reads all of the cursor's rows.
    for (c->First(); !c->Eof(); c->Next())
        DS->AppendRecord({item->ID().toList().value(0), item->GetCaption(), field("TER_NUM")->AsInteger(),
                          field("DATE_OF")->AsDateTime(), field("CARD_NUM")->Value(), field("ADDED_BONUS")->AsFloat(),
                          field("ADDED_BONUS_DISS")->AsFloat()});
}

// Points of service and groups fill alike; only their parameters differ.
void TEXLQelRep_DiscardBonus::FillDS_Pos(TDBItem *item)
{
    Fill(item);
}

void TEXLQelRep_DiscardBonus::FillDS_GrPos(TDBItem *item)
{
    Fill(item);
}
