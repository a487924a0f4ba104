/*
 * Builds the written-off bonus card report. WRITTEN_OF_BONUS is called with the period bounds, and
 * each of its rows is copied into DS. The rows are laid out in groups by card number on the
 * WrittenOfBonus sheet of the shared template. The added_bonus column is stored with its sign
 * flipped, and a missing value stays missing.
 */
#include "uEXLWrittenOfBonus.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"

void TEXLWrittenOfBonus::CreateComponents()
{
    TEXLBaseQelRep_OthersCards::CreateComponents();
    // Eight fields, in the same order as the values FillDS_Cards appends by position: card_number
    // first, discont_type last.
    auto &defs = DS->FieldDefs();
    defs.Add(QStringLiteral("card_number"), ftLargeint);
    for (const char *name : {"before_bonus", "added_bonus", "current_bonus"})
        defs.Add(QLatin1String(name), ftFloat);
    defs.Add(QStringLiteral("pos_name"), ftString, 512);
    defs.Add(QStringLiteral("bonus_for_prmes"), ftFloat);
    defs.Add(QStringLiteral("date_of"), ftDateTime);
    defs.Add(QStringLiteral("discont_type"), ftString, 24);

    exlrptMain = new TEXLReport(this);
    exlrptMain->SetName(QStringLiteral("exlrptMain"));
    exlrptMain->SetTemplate(QStringLiteral("QEL_CardRep.xlsx"));
    exlrptMain->SetTemplSheet(QStringLiteral("WrittenOfBonus"));
    TEXLReportBands &bands = exlrptMain->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:K5"));
    TEXLReportBand *header = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A7:K7"));
    header->SetGroupNumber(1);
    // Groups are keyed on card_number, which FillDS_Cards fills from the procedure's GRAPH_NUM
    // column.
    header->SetGroupField(QStringLiteral("card_number"));
    header->SetFooterBand(QStringLiteral("GroupFooter1"));
    bands.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A8:K8"));
    // The group footer spans two template rows, 9 and 10, and it belongs to group 1 like the
    // header.
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A9:K10"))->SetGroupNumber(1);
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A11:K28"));

    // The procedure is created here and read directly in FillDS_Cards.
    stprocWrittenOfBonus = CardProc(QStringLiteral("stprocWrittenOfBonus"), QStringLiteral("WRITTEN_OF_BONUS"));
}

void TEXLWrittenOfBonus::Init()
{
    // The report and its data set are assigned before the base Init, so the base works on
    // exlrptMain and these rows.
    ExlReport = exlrptMain;
    exlrptMain->SetDataSet(DS);
    TEXLBaseQelRep_OthersCards::Init();
    // The sheet is set again after the base Init, so the build always uses WrittenOfBonus.
    exlrptMain->SetTemplSheet(QStringLiteral("WrittenOfBonus"));
}

void TEXLWrittenOfBonus::AddCaptionGroups()
{
    TEXLBaseQelRep_OthersCards::AddCaptionGroups();
    // The mask is ORed into the base's, keeping the base's caption groups and adding this
    // report's.
    SetCaptionGroups(CaptionMask() | 0x1C0A);
}

void TEXLWrittenOfBonus::SetParams_Cards()
{
    TEXLBaseQelRep_OthersCards::SetParams_Cards();
    // The period bounds DT1 and DT2 are passed after the base's parameters are set.
    SetProcParam(QStringLiteral("P_BEGINNING"), DT1());
    SetProcParam(QStringLiteral("P_ENDING"), DT2());
}

void TEXLWrittenOfBonus::FillDS_Cards()
{
    TEXLBaseQelRep_OthersCards::FillDS_Cards();
    TOraStoredProc *c = stprocWrittenOfBonus;
    // Every row from the procedure's current position to Eof becomes one DS record.
    for (; !c->Eof(); c->Next()) {
        const auto f = [c](const char *name) { return c->FieldByName(QLatin1String(name))->Value(); };
        const QVariant added = f("added_bonus");
        // The added bonus is negated so that write-offs show with the opposite sign. For example,
        // 15.5 is stored as -15.5, and a null stays null instead of becoming -0.
        DS->AppendRecord({f("GRAPH_NUM"), f("before_bonus"), added.isNull() ? QVariant() : QVariant(-added.toDouble()),
                          f("current_bonus"), f("pos_name"), f("bonus_for_prmes"),
                          f("date_of"), f("discont_type")});
    }
}
