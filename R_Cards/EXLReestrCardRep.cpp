/*
 * Builds the card register from the GET_CARDS_LIST procedure, which is itself the report's data
 * set, so rows come straight from its result instead of a filled copy. ReadOptions turns the
 * window's card-type choice into a server code, SetItemParams passes it to the procedure, and
 * DoAfterBuild hides the INN and fax columns when they are not wanted.
 */
#include "EXLReestrCardRep.h"

#include "uCardsMainFormInt.h"

#include "Pelmora/Pelmora.h"
#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

QList<TCardTypeEntry> CardTypes()
{
    // ReadOptions picks an entry by the combo box index, so this order is the box's order; index
    // 4, for example, gives FREE.
    return {{QStringLiteral("NOTFREE"), RusEng(QStringLiteral("Все выданные"), QStringLiteral("All issued"))},
            {QStringLiteral("IN_WORK"), RusEng(QStringLiteral("В работе"), QStringLiteral("Active"))},
            {QStringLiteral("BLACKLIST"), RusEng(QStringLiteral("В ЧС"), QStringLiteral("Black list"))},
            {QStringLiteral("LOST"), RusEng(QStringLiteral("Утерянные"), QStringLiteral("Lost"))},
            {QStringLiteral("FREE"), RusEng(QStringLiteral("Не выданные"), QStringLiteral("Not issued"))}};
}

void TEXLReestrCard::CreateComponents()
{
    TEXLBaseQelRep_Card::CreateComponents();
    ospGET_CARDS_LIST = new TOraStoredProc(this);
    ospGET_CARDS_LIST->SetName(QStringLiteral("ospGET_CARDS_LIST"));
    ospGET_CARDS_LIST->SetSession(MainSession);
    ospGET_CARDS_LIST->SetStoredProcName(QStringLiteral("xxxx.QEL_CARD_PACK.GET_CARDS_LIST"));

    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_CardRep.xlsx"));
    ExlRep->SetTemplSheet(QStringLiteral("ReestrCard"));
    TEXLReportBands &bands = ExlRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:I6"));
    bands.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A9:J9"));
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A10:J20"));
}

void TEXLReestrCard::Init()
{
    ExlReport = ExlRep;
    ExlRep->SetDataSet(ospGET_CARDS_LIST);
    TEXLBaseQelRep_Card::Init();
    ExlRep->SetTemplSheet(QStringLiteral("ReestrCard"));
    SetCountByItems(false);
}

void TEXLReestrCard::AddCaptionGroups()
{
    TEXLBaseQelRep_Card::AddCaptionGroups();
    // The OR keeps every caption group the base chose and adds the register's own.
    SetCaptionGroups(CaptionMask() | 0x3808);
}

TCustomOraQuery *TEXLReestrCard::GetMainProc()
{
    return ospGET_CARDS_LIST;
}

void TEXLReestrCard::ReadOptions()
{
    TEXLBaseQelRep_Card::ReadOptions();
    const int index = GetMainForm()->ControlValue(QStringLiteral("CmBoxTypeCard")).toInt();
    const QList<TCardTypeEntry> types = CardTypes();
    // An index outside the list, for example -1 or 5, leaves FCardType empty, and that empty code
    // is what SetItemParams sends.
    FCardType = index >= 0 && index < types.size() ? types.at(index).Code : QString();
    // The heading of the client's in-work flag (column D of the sheet).
    AddFieldToDict(QStringLiteral("ClientInWork"), ResStr(rrstrInWork));
}

void TEXLReestrCard::SetItemParams(TDBItem *item)
{
    TEXLBaseQelRep_Card::SetItemParams(item);
    // The procedure is prepared at the first item only; later items reuse it and just replace
    // PCARD_TYPE.
    if (!ospGET_CARDS_LIST->Prepared())
        ospGET_CARDS_LIST->Prepare();
    ospGET_CARDS_LIST->ParamByName(QStringLiteral("PCARD_TYPE")).SetValue(FCardType);
}

void TEXLReestrCard::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLBaseQelRep_Card::DoAfterBuild(report, sheet, colCount, rowCount);
    if (!FShowINN)
        sheet->SetColumnWidth(ColumnIndex(QStringLiteral("I")), 0);
    if (!FShowFax)
        sheet->SetColumnWidth(ColumnIndex(QStringLiteral("H")), 0);
}
