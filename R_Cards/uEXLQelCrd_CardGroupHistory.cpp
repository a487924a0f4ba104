/*
 * Builds the card group history report. The main procedure's cursor rows are copied into DS, and
 * the workbook's band report prints them from DS with a group header per GRAFNUM value.
 * CreateComponents declares DS's fields and the bands, and Init binds the report to DS. The legend
 * texts are written both after the options are read and after the legend step.
 */
#include "uEXLQelCrd_CardGroupHistory.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"

void TdmEXLQelCrd_CardGroupHistory::CreateComponents()
{
    TEXLBaseQelRep_OthersCards::CreateComponents();
    // Declares eight fields, in the same order in which FillDS_Cards appends the cursor columns.
    TFieldDefs &defs = DS->FieldDefs();
    defs.Add(QStringLiteral("GRAFNUM"), ftLargeint);
    defs.Add(QStringLiteral("id_supergroup"), ftInteger);
    defs.Add(QStringLiteral("name"), ftString, 40);
    defs.Add(QStringLiteral("group_id"), ftInteger);
    defs.Add(QStringLiteral("old_group_id"), ftInteger);
    defs.Add(QStringLiteral("dateof"), ftDate);
    defs.Add(QStringLiteral("subgroup"), ftString, 40);
    defs.Add(QStringLiteral("oldsubgroup"), ftString, 40);

    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_CardRep.xlsx"));
    ExlRep->SetTemplSheet(QStringLiteral("CardsGroupsHistory"));
    TEXLReportBands &bands = ExlRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:G7"));
    // This header band repeats for each GRAFNUM value.
    TEXLReportBand *card = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A9:G9"));
    card->SetGroupNumber(1);
    card->SetGroupField(QStringLiteral("GRAFNUM"));
    bands.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A11:G11"));
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A13:G23"));

    ospCardsGroupsHistory = CardProc(QStringLiteral("ospCardsGroupsHistory"), QStringLiteral("get_cards_groups_history"));
}

void TdmEXLQelCrd_CardGroupHistory::Init()
{
    // ExlReport and the data set are bound before the base Init runs, and the sheet is set again
    // after it.
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_OthersCards::Init();
    ExlRep->SetTemplSheet(QStringLiteral("CardsGroupsHistory"));
}

void TdmEXLQelCrd_CardGroupHistory::AddCaptionGroups()
{
    TEXLBaseQelRep_OthersCards::AddCaptionGroups();
    SetCaptionGroups(CaptionMask() | 0x1E0A);
}

// The summary explains the group signs, in the package's own texts. The
// legend step of the regional base, which runs after the options are read,
// rewrites every legend field, so the texts go in again after it.
void TdmEXLQelCrd_CardGroupHistory::ReadOptions()
{
    TEXLBaseQelRep_OthersCards::ReadOptions();
    SetSignTexts();
}

void TdmEXLQelCrd_CardGroupHistory::FillLegend()
{
    TEXLBaseQelRep_OthersCards::FillLegend();
    SetSignTexts();
}

void TdmEXLQelCrd_CardGroupHistory::SetSignTexts()
{
    AddFieldToDict(QStringLiteral("SummaryDataInfo1"), QString::fromUtf8(rrstrSymbols.Ru));
    AddFieldToDict(QStringLiteral("SummaryDataInfo2"), QString::fromUtf8(rrstr_smb_GroupSubGroup.Ru));
}

void TdmEXLQelCrd_CardGroupHistory::FillDS_Cards()
{
    TEXLBaseQelRep_OthersCards::FillDS_Cards();
    TCustomOraQuery *c = GetMainProc();
    // Copies from the cursor's current position to its end. Columns map by position, for example
    // membership_date to dateof and old_group_name to oldsubgroup.
    for (; !c->Eof(); c->Next()) {
        const auto f = [c](const char *name) { return c->FieldByName(QLatin1String(name))->Value(); };
        DS->AppendRecord({f("gr_number"), f("id_supergroup"), f("NAME_supergroup"), f("group_id"), f("old_group_id"),
                          f("membership_date"), f("group_name"), f("old_group_name")});
    }
}
