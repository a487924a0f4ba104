/*
 * Builds the bonus turnover report: for each chosen point or group, a stored procedure's cursor is
 * copied row by row into DS, and the band template then groups those rows by point number and,
 * optionally, by card number. The parameters are set per mode on top of the base ones, and both
 * modes fill in the same way. The card-detail checkbox, read in ReadOptions, both asks the
 * procedure for card rows and decides in the before-build event whether the card-level group is
 * kept.
 */
#include "uEXLPosBonusOverPeriod.h"

#include "uItemID.h"
#include "uPosMainFormInt.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"

void TEXLPosBonusOverPeriod::CreateComponents()
{
    TEXLBaseQelRep_POS::CreateComponents();
    stprocPosBonusOverPeriod = new TOraStoredProc(this);
    stprocPosBonusOverPeriod->SetName(QStringLiteral("stprocPosBonusOverPeriod"));
    stprocPosBonusOverPeriod->SetSession(MainSession);
    stprocPosBonusOverPeriod->SetStoredProcName(QStringLiteral("xxxx.QEL_REPORT_PACK.POS_BONUS_OVER_PERIOD"));
    // The order of these definitions must match the value order in Fill's AppendRecord, since
    // records are appended positionally.
    DS->FieldDefs().Add(QStringLiteral("pos_number"), ftInteger);
    DS->FieldDefs().Add(QStringLiteral("pos_name"), ftString, 512);
    DS->FieldDefs().Add(QStringLiteral("service_id"), ftInteger);
    DS->FieldDefs().Add(QStringLiteral("service_name"), ftString, 255);
    DS->FieldDefs().Add(QStringLiteral("added_bonus"), ftFloat);
    DS->FieldDefs().Add(QStringLiteral("written_bonus"), ftFloat);
    DS->FieldDefs().Add(QStringLiteral("written_bonus_refuse_trn"), ftFloat);
    DS->FieldDefs().Add(QStringLiteral("card_number"), ftString, 20);

    exlrptMain = new TEXLReport(this);
    exlrptMain->SetName(QStringLiteral("exlrptMain"));
    exlrptMain->SetTemplate(QStringLiteral("QEL_PosRep.xlsx"));
    exlrptMain->SetTemplSheet(QStringLiteral("PosBonusOverPeriod"));
    TEXLReportBands &bands = exlrptMain->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:H6"));
    bands.Add(xlrbtDetail, QStringLiteral("MasterData"), QStringLiteral("A10:H10"));
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A15:H30"));
    // Each footer carries a group number that ties it to the header naming it below. Group 1
    // breaks on pos_number, and group 2, nested inside it, breaks on card_number.
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter2"), QStringLiteral("A11:H12"))->SetGroupNumber(2);
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A13:H14"))->SetGroupNumber(1);
    TEXLReportBand *header1 = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A8:H8"));
    header1->SetGroupNumber(1);
    header1->SetGroupField(QStringLiteral("pos_number"));
    header1->SetFooterBand(QStringLiteral("GroupFooter1"));
    TEXLReportBand *header2 = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader2"), QStringLiteral("A9:H9"));
    header2->SetGroupNumber(2);
    header2->SetGroupField(QStringLiteral("card_number"));
    header2->SetFooterBand(QStringLiteral("GroupFooter2"));
}

void TEXLPosBonusOverPeriod::DataModuleCreate()
{
    TEXLBaseQelRep_POS::DataModuleCreate();
    // The before-build handler is attached after the base DataModuleCreate, so it is the handler
    // in effect for exlrptMain.
    exlrptMain->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLPosBonusOverPeriod::exlrptMainBeforeBuild);
}

void TEXLPosBonusOverPeriod::Init()
{
    // The report and its data set are assigned before the base Init runs. The sheet is set again
    // afterwards, so this sheet is the one in effect.
    ExlReport = exlrptMain;
    exlrptMain->SetDataSet(DS);
    TEXLBaseQelRep_POS::Init();
    exlrptMain->SetTemplSheet(QStringLiteral("PosBonusOverPeriod"));
}

void TEXLPosBonusOverPeriod::AddCaptionGroups()
{
    TEXLBaseQelRep_POS::AddCaptionGroups();
    // Extra caption-group bits are ORed into the mask the base produced, so the base's bits are
    // kept.
    SetCaptionGroups(CaptionMask() | 0x1F0E);
}

void TEXLPosBonusOverPeriod::ReadOptions()
{
    TEXLBaseQelRep_POS::ReadOptions();
    // The flag is stored on the module because both the parameter setters and
    // exlrptMainBeforeBuild read it later.
    FCardDetail = GetMainForm()->CheckBoxChecked(QStringLiteral("chkCrdDetail11"));
}

void TEXLPosBonusOverPeriod::SetParams_Pos(TDBItem *item)
{
    // The base names come first and then this procedure's own P_ names. Because SetProcParam skips
    // absent names, only the names the procedure declares receive values. The IDs are passed as
    // integers here, taken from the same ID indices 0 to 2.
    TEXLBaseQelRep_POS::SetParams_Pos(item);
    const QVariantList id = item->ID().toList();
    SetProcParam(QStringLiteral("P_POS_NUMBER"), id.value(0).toInt());
    SetProcParam(QStringLiteral("P_EMITENT_ID"), id.value(1).toInt());
    SetProcParam(QStringLiteral("P_FILIAL_ID"), id.value(2).toInt());
    SetProcParam(QStringLiteral("P_BEGINNING"), DT1());
    SetProcParam(QStringLiteral("P_ENDING"), DT2());
    SetProcParam(QStringLiteral("P_IS_GROUP"), 0);
    SetProcParam(QStringLiteral("P_IS_CARD_IN_DETAIL"), FCardDetail ? 1 : 0);
}

void TEXLPosBonusOverPeriod::SetParams_GrPos(TDBItem *item)
{
    TEXLBaseQelRep_POS::SetParams_GrPos(item);
    SetProcParam(QStringLiteral("P_POS_NUMBER"), item->ID().toList().value(0).toInt());
    SetProcParam(QStringLiteral("P_BEGINNING"), DT1());
    SetProcParam(QStringLiteral("P_ENDING"), DT2());
    SetProcParam(QStringLiteral("P_IS_GROUP"), 1);
    SetProcParam(QStringLiteral("P_IS_CARD_IN_DETAIL"), FCardDetail ? 1 : 0);
}

QString TEXLPosBonusOverPeriod::ServiceText(int serviceId, const QString &serviceName, double writtenBonus)
{
    // Example: service 7 returns the given name; service 0 with written bonus 5 returns the
    // written-off text; service 0 with written bonus 0 returns the added text.
    if (serviceId != 0)
        return serviceName;
    return ResStr(writtenBonus != 0 ? rrstrWrittenBonusWithoutService : rrstrAddedBonusWithoutService);
}

void TEXLPosBonusOverPeriod::Fill(TDBItem *item)
{
    TOraStoredProc *c = stprocPosBonusOverPeriod;
    const auto field = [c](const char *name) { return c->FieldByName(QLatin1String(name)); };
    // The cursor is walked from its first row, and every row becomes one DS record. The item's
    // first ID entry and its caption fill the point columns, which is what GroupHeader1 groups on.
    for (c->First(); !c->Eof(); c->Next()) {
        const int serviceId = field("service_id")->AsInteger();
        const double written = field("written_bonus")->AsFloat();
        DS->AppendRecord({item->ID().toList().value(0).toInt(), item->GetCaption(), serviceId,
                          ServiceText(serviceId, field("service_name")->AsString(), written), field("added_bonus")->AsFloat(),
                          written, field("written_of_refuse_trn")->AsFloat(), field("card_number")->AsString()});
    }
}

void TEXLPosBonusOverPeriod::FillDS_Pos(TDBItem *item)
{
    // Both modes copy the cursor in the same way; only their parameters differ.
    Fill(item);
}

void TEXLPosBonusOverPeriod::FillDS_GrPos(TDBItem *item)
{
    Fill(item);
}

void TEXLPosBonusOverPeriod::exlrptMainBeforeBuild(TEXLReport *)
{
    // Without card detail the card-level group is removed, so rows are grouped by point only.
    // FindBand guards against deleting a band that is already gone on a repeated build.
    if (!FCardDetail && FindBand(QStringLiteral("GroupHeader2")))
        DeleteGroup(QStringLiteral("GroupHeader2"));
}
