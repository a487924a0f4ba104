/*
 * Builds the turnover by point of service, with the rows grouped by card. CreateComponents
 * declares the nine DS fields and the card group bands, and creates two procedures. FBonus, read
 * in ReadOptions, makes GetMainProc choose the one with bonuses, and FillDS_Cards reads whichever
 * it returns. After the build, DoAfterBuild deletes the bonus and quantity columns the options
 * leave out.
 */
#include "uEXLQelCrd_TurnOver_POS.h"

#include "uParams.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

void TEXLQelCrd_TurnOver_POS::CreateComponents()
{
    TEXLBaseQelRep_OthersCards::CreateComponents();
    // FillDS_Cards appends its values by position in this order.
    TFieldDefs &defs = DS->FieldDefs();
    defs.Add(QStringLiteral("GRAPH_NUM"), ftLargeint);
    defs.Add(QStringLiteral("POS_FIELD_FOR_FIND"), ftString, 100);
    defs.Add(QStringLiteral("POS_FULLNAME"), ftString, 500);
    for (const char *name : {"TRN_COUNT", "AMOUNT", "BEFORE_SUMPRICE", "DISCOUNT", "AFTER_SUMPRICE", "SUMBONUS"})
        defs.Add(QLatin1String(name), ftFloat);

    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_CardRep.xlsx"));
    ExlRep->SetTemplSheet(QStringLiteral("TurnOver_POS"));
    TEXLReportBands &bands = ExlRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:L6"));
    // The card group breaks on GRAPH_NUM and closes with GroupFooter1.
    TEXLReportBand *card = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A10:L10"));
    card->SetGroupNumber(1);
    card->SetGroupField(QStringLiteral("GRAPH_NUM"));
    card->SetFooterBand(QStringLiteral("GroupFooter1"));
    bands.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A12:L12"));
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A14:L14"))->SetGroupNumber(1);
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A15:L28"));

    // Both procedures are created. GetMainProc picks between them on FBonus.
    SP_Card_Pos_Balanse = CardProc(QStringLiteral("SP_Card_Pos_Balanse"), QStringLiteral("GET_CARD_POS_BALANSE"));
    SP_Card_Pos_Bonus_Blns = CardProc(QStringLiteral("SP_Card_Pos_Bonus_Blns"), QStringLiteral("GET_CARD_POS_BONUS_BLNS"));
}

void TEXLQelCrd_TurnOver_POS::DataModuleCreate()
{
    TEXLBaseQelRep_OthersCards::DataModuleCreate();
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelCrd_TurnOver_POS::ExlRepBeforeBuild);
}

void TEXLQelCrd_TurnOver_POS::Init()
{
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_OthersCards::Init();
    ExlRep->SetTemplSheet(QStringLiteral("TurnOver_POS"));
}

void TEXLQelCrd_TurnOver_POS::AddCaptionGroups()
{
    TEXLBaseQelRep_OthersCards::AddCaptionGroups();
    SetCaptionGroups(CaptionMask() | 0x1E12);
}

TCustomOraQuery *TEXLQelCrd_TurnOver_POS::GetMainProc()
{
    return FBonus ? SP_Card_Pos_Bonus_Blns : SP_Card_Pos_Balanse;
}

void TEXLQelCrd_TurnOver_POS::AddLegendFlags()
{
    TEXLBaseQelRep_OthersCards::AddLegendFlags();
    // The point-of-service legend flag is always added on top of the base flags.
    LegendFlags |= lgPOS;
}

void TEXLQelCrd_TurnOver_POS::ReadOptions()
{
    TEXLBaseQelRep_OthersCards::ReadOptions();
    FSumAmount = RepParam(QStringLiteral("SUMAmount"))->GetAsBoolean();
    // FBonus decides both the procedure and whether SUMBONUS is read.
    FBonus = RepParam(QStringLiteral("BNSDetail"))->GetAsBoolean();
}

void TEXLQelCrd_TurnOver_POS::FillDS_Cards()
{
    TEXLBaseQelRep_OthersCards::FillDS_Cards();
    // Reads from the cursor's current record on, with no call to First.
    TCustomOraQuery *c = GetMainProc();
    for (; !c->Eof(); c->Next()) {
        const auto f = [c](const char *name) { return c->FieldByName(QLatin1String(name))->Value(); };
        // TRN_COUNT is read as an integer and stored as a double. Without bonuses SUMBONUS is not
        // read and gets 0.0; that column is deleted after the build anyway.
        DS->AppendRecord({f("GRAPH_NUM"), f("POS_FIELD_FOR_FIND"), f("POS_FULLNAME"),
                          double(c->FieldByName(QStringLiteral("TRN_COUNT"))->AsInteger()), f("AMOUNT"), f("BEFORE_SUMPRICE"),
                          f("DISCOUNT"), f("AFTER_SUMPRICE"), FBonus ? f("SUMBONUS") : QVariant(0.0)});
    }
}

void TEXLQelCrd_TurnOver_POS::ExlRepBeforeBuild(TEXLReport *)
{
    SetNumberFormat(QStringLiteral("G12:I16"), QVariant(), nfkCost);
    SetNumberFormat(QStringLiteral("F12:F16"), QVariant(), nfkAmount);
}

// Without bonuses the bonus column goes, without the quantity total the
// quantity column: deleted, the cells to their right moving left.
void TEXLQelCrd_TurnOver_POS::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    // J is deleted before F on purpose. Deleting F first would shift the bonus column from J to I,
    // and the second delete would then remove the wrong column.
    TEXLBaseQelRep_OthersCards::DoAfterBuild(report, sheet, colCount, rowCount);
    if (!FBonus)
        sheet->DeleteColumns(ColumnIndex(QStringLiteral("J")));
    if (!FSumAmount)
        sheet->DeleteColumns(ColumnIndex(QStringLiteral("F")));
}
