/*
 * Builds three kinds of card report on the client base: card lists (by number or by scheme), cards
 * not presented, and activity counts per client. Each module defines DS's fields in
 * CreateComponents, builds a TEXLReport with its bands over one sheet of the shared template, and
 * creates its stored procedure. Init makes that report the module's ExlReport and binds it to DS
 * before the base Init runs. For each client item, FillItemData first calls the base, then appends
 * DS rows. The list modules append one row per card of the procedure's cursor, while the activity
 * module reads three output parameters and appends one row. Every row ends with the address,
 * telephone and fax texts from ClientTail.
 */
#include "uEXLQelAmnt_Cards.h"

#include "EXLBaseQvComReport.h"
#include "uEXLOperation.h"
#include "uItemID.h"
#include "uParams.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraParam.h"
#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

namespace {

// One field definition. Size is 0 for types without a length.
struct TDef {
    const char *Name;
    TFieldType Type;
    int Size;
};

// Fields are added in list order, and the values passed to AppendRecord in each FillItemData
// follow that same order position by position.
void AddDefs(TClientDataSet *ds, std::initializer_list<TDef> defs)
{
    for (const TDef &def : defs)
        ds->FieldDefs().Add(QLatin1String(def.Name), def.Type, def.Size);
}

// Every module uses the same workbook. The sheet set here is set again in Init after the base
// Init.
TEXLReport *MakeReport(QObject *owner, const QString &sheet)
{
    auto *report = new TEXLReport(owner);
    report->SetName(QStringLiteral("ExlRep"));
    report->SetTemplate(QStringLiteral("QEL_AmountRep.xlsx"));
    report->SetTemplSheet(sheet);
    return report;
}

TOraStoredProc *MakeProc(QObject *owner, TOraSession *session, const char *name, const char *proc)
{
    auto *stored = new TOraStoredProc(owner);
    stored->SetName(QLatin1String(name));
    stored->SetSession(session);
    stored->SetStoredProcName(QLatin1String(proc));
    return stored;
}

// Header N names GroupFooterN as its footer, so a matching AddGroupFooter with the same number
// must follow. Example: group 2 gives "GroupHeader2" and "GroupFooter2".
TEXLReportBand *AddGroupHeader(TEXLReport *report, int group, const QString &range, const QString &field)
{
    TEXLReportBand *header =
        report->Bands().Add(xlrbtGroupHeader, QStringLiteral("GroupHeader%1").arg(group), range);
    header->SetGroupNumber(group);
    header->SetGroupField(field);
    header->SetFooterBand(QStringLiteral("GroupFooter%1").arg(group));
    return header;
}

void AddGroupFooter(TEXLReport *report, int group, const QString &range)
{
    report->Bands().Add(xlrbtGroupFooter, QStringLiteral("GroupFooter%1").arg(group), range)->SetGroupNumber(group);
}

// Without the address choice the client's header loses its address row.
void DropAddressRow(TEXLReport *report, int mask)
{
    // Bit value 1 of the mask is the address choice. Only the band named GroupHeader1 changes, and
    // a report without it is left as it is.
    if ((mask & 1) != 0)
        return;
    if (TEXLReportBand *header = report->Bands().FindBand(QStringLiteral("GroupHeader1")))
        header->SetRange(ShiftRangeLastRow(header->Range(), -1));
}

// These three values fill the last three DS fields (ADDRESS, PHONE, FAX) of every module here. The
// address is passed unconditionally, while the telephone and fax texts are empty unless chosen.
QVariantList ClientTail(const TEXLBaseQelRep_Amount &module, TDBItem *item)
{
    return {ClientItemValue(item, 4), module.PhoneText(ClientItemValue(item, 5).toString()),
            module.FaxText(ClientItemValue(item, 7).toString())};
}

} // namespace

// --- card lists ---------------------------------------------------------------------------------

void TEXLQelAmnt_CardsBase_List::CreateComponents()
{
    TEXLBaseQelRep_Amount::CreateComponents();
    // Seventeen fields. FillItemData fills BONUS_REMAINED from DELTA_BONUS, OWNER from CARRIER and
    // Cards_Count with the constant 1.
    AddDefs(DS, {{"ID_CLIENT_CLOB", ftInteger, 0}, {"CLIENT_FULLNAME", ftString, 100}, {"GRAPH_NUM", ftLargeint, 0},
                 {"QEL_TYPE", ftFloat, 0},        {"QEL_TYPE_NAME", ftString, 40},   {"CARD_STATE", ftString, 9},
                 {"MAX_BONUS", ftFloat, 0},       {"CURRENT_BONUS", ftFloat, 0},     {"BONUS_REMAINED", ftFloat, 0},
                 {"DISCONT_PERCENT", ftFloat, 0}, {"EXPIRY_DATE", ftString, 19},     {"OWNER", ftString, 100},
                 {"FIELD_FOR_FIND", ftString, 100}, {"Cards_Count", ftInteger, 0},   {"ADDRESS", ftString, 500},
                 {"PHONE", ftString, 100},        {"FAX", ftString, 20}});
    ExlRep = MakeReport(this, SheetName());
    // Supplied by the subclass. It must run after ExlRep exists.
    AddBands();
    SP_GET_CLIENT_CARDS = MakeProc(this, MainSession, "SP_GET_CLIENT_CARDS", "xxxx.QEL_REPORT_PACK.GET_CLIENT_CARDS");
}

void TEXLQelAmnt_CardsBase_List::Init()
{
    // ExlReport and the data set are set before the base Init, so the base Init works on this
    // report. The sheet is set after it, so SheetName is the one in effect.
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_Amount::Init();
    ExlRep->SetTemplSheet(SheetName());
}

void TEXLQelAmnt_CardsBase_List::AddCaptionGroups()
{
    TEXLBaseQelRep_Amount::AddCaptionGroups();
    // OR keeps the caption groups the base already chose.
    SetCaptionGroups(CaptionMask() | 0x1E08);
}

TCustomOraQuery *TEXLQelAmnt_CardsBase_List::GetMainProc()
{
    return SP_GET_CLIENT_CARDS;
}

void TEXLQelAmnt_CardsBase_List::ReadOptions()
{
    TEXLBaseQelRep_Amount::ReadOptions();
    // Runs after the base has read FClientInfoMask, which DropAddressRow needs.
    DropAddressRow(ExlRep, FClientInfoMask);
}

void TEXLQelAmnt_CardsBase_List::SetItemParams(TDBItem *item)
{
    TEXLBaseQelRep_Amount::SetItemParams(item);
    // The sort column comes from the subclass: GRAPH_NUM or QEL_TYPE.
    SetProcParam(QStringLiteral("ORDERBY"), OrderBy());
}

bool TEXLQelAmnt_CardsBase_List::FillItemData(TDBItem *item)
{
    const bool result = TEXLBaseQelRep_Amount::FillItemData(item);
    TOraStoredProc *c = SP_GET_CLIENT_CARDS;
    const auto f = [c](const char *name) { return c->FieldByName(QLatin1String(name))->Value(); };
    // The loop starts at the cursor's current row, so an empty cursor adds no rows for the client.
    // The client ID is rounded for the integer field (1234.0 gives 1234), and EXPIRY_DATE is taken
    // as text to fit its string field.
    for (; !c->Eof(); c->Next())
        DS->AppendRecord(QVariantList{qRound64(item->GetID()), item->GetCaption(), f("GRAPH_NUM"), f("QEL_TYPE"),
                                      f("QEL_TYPE_NAME"), f("CARD_STATE"), f("MAX_BONUS"), f("CURRENT_BONUS"),
                                      f("DELTA_BONUS"), f("DISCONT_PERCENT"),
                                      c->FieldByName(QStringLiteral("EXPIRY_DATE"))->AsString(), f("CARRIER"),
                                      ClientItemValue(item, 3), 1}
                         + ClientTail(*this, item));
    return result;
}

void TEXLQelAmnt_Cards_Number::AddBands()
{
    // Rows not named in a band, such as 8 to 9, 12 and 14, belong to no band. Grouping by
    // FIELD_FOR_FIND gives one header and footer per client.
    ExlRep->Bands().Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:M7"));
    AddGroupHeader(ExlRep, 1, QStringLiteral("A10:M11"), QStringLiteral("FIELD_FOR_FIND"));
    ExlRep->Bands().Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A13:M13"));
    AddGroupFooter(ExlRep, 1, QStringLiteral("A15:M15"));
    ExlRep->Bands().Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A16:M29"));
}

void TEXLQelAmnt_Cards_Schemes::AddBands()
{
    ExlRep->Bands().Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:M7"));
    AddGroupHeader(ExlRep, 1, QStringLiteral("A10:M11"), QStringLiteral("FIELD_FOR_FIND"));
    // Group 2 nests inside group 1: cards are grouped by QEL_TYPE within each client, and the
    // inner footer (row 17) comes before the outer one (row 19).
    AddGroupHeader(ExlRep, 2, QStringLiteral("A13:M13"), QStringLiteral("QEL_TYPE"));
    ExlRep->Bands().Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A15:M15"));
    AddGroupFooter(ExlRep, 2, QStringLiteral("A17:M17"));
    AddGroupFooter(ExlRep, 1, QStringLiteral("A19:M19"));
    ExlRep->Bands().Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A20:M33"));
}

// --- cards not presented --------------------------------------------------------------------------

void TEXLQelAmnt_UselessCards::CreateComponents()
{
    TEXLBaseQelRep_Amount::CreateComponents();
    // Thirteen fields, filled in this order by FillItemData with Cards_Count set to 1.
    AddDefs(DS, {{"ID_CLIENT_CLOB", ftInteger, 0}, {"CLIENT_FULLNAME", ftString, 100}, {"GRAPH_NUM", ftLargeint, 0},
                 {"OWNER", ftString, 60},          {"CARD_STATE", ftString, 20},      {"EXPIRY_DATE", ftString, 20},
                 {"CURRENT_BONUS", ftFloat, 0},    {"BONUS_REMAINED", ftFloat, 0},    {"FIELD_FOR_FIND", ftString, 100},
                 {"Cards_Count", ftInteger, 0},    {"ADDRESS", ftString, 500},        {"PHONE", ftString, 100},
                 {"FAX", ftString, 20}});
    ExlRep = MakeReport(this, QStringLiteral("UselessCards"));
    // The same client-grouped layout as the card number list, but twelve columns wide (A to L).
    ExlRep->Bands().Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:L7"));
    AddGroupHeader(ExlRep, 1, QStringLiteral("A10:L11"), QStringLiteral("FIELD_FOR_FIND"));
    ExlRep->Bands().Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A13:L13"));
    AddGroupFooter(ExlRep, 1, QStringLiteral("A15:L15"));
    ExlRep->Bands().Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A16:L27"));
    SP_GET_CLIENT_NOTCARD = MakeProc(this, MainSession, "SP_GET_CLIENT_NOTCARD", "xxxx.QEL_REPORT_PACK.GET_CLIENT_NOTCARD");
}

void TEXLQelAmnt_UselessCards::Init()
{
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_Amount::Init();
    ExlRep->SetTemplSheet(QStringLiteral("UselessCards"));
}

void TEXLQelAmnt_UselessCards::AddCaptionGroups()
{
    TEXLBaseQelRep_Amount::AddCaptionGroups();
    SetCaptionGroups(CaptionMask() | 0x1E0A);
}

TCustomOraQuery *TEXLQelAmnt_UselessCards::GetMainProc()
{
    return SP_GET_CLIENT_NOTCARD;
}

void TEXLQelAmnt_UselessCards::ReadOptions()
{
    TEXLBaseQelRep_Amount::ReadOptions();
    DropAddressRow(ExlRep, FClientInfoMask);
}

bool TEXLQelAmnt_UselessCards::FillItemData(TDBItem *item)
{
    const bool result = TEXLBaseQelRep_Amount::FillItemData(item);
    TOraStoredProc *c = SP_GET_CLIENT_NOTCARD;
    const auto f = [c](const char *name) { return c->FieldByName(QLatin1String(name))->Value(); };
    // The loop starts at the cursor's current row, so an empty cursor adds no rows. Each card row
    // counts 1 in Cards_Count.
    for (; !c->Eof(); c->Next())
        DS->AppendRecord(QVariantList{qRound64(item->GetID()), item->GetCaption(), f("GRAPH_NUM"), f("OWNER"),
                                      f("CARD_STATE"), c->FieldByName(QStringLiteral("EXPIRY_DATE"))->AsString(),
                                      f("CURRENT_BONUS"), f("BONUS_REMAINED"), ClientItemValue(item, 3), 1}
                         + ClientTail(*this, item));
    return result;
}

// --- card activity --------------------------------------------------------------------------------

void TdmEXLQelAmnt_Activity_Cards::CreateComponents()
{
    TEXLBaseQelRep_Amount::CreateComponents();
    // Nine fields, with ID_CLIENT a float, so the ID is stored unrounded.
    AddDefs(DS, {{"ID_CLIENT", ftFloat, 0}, {"CLIENT_FULLNAME", ftString, 500}, {"DIS_CRD", ftFloat, 0},
                 {"SRV_CRD", ftFloat, 0},   {"SRV_TRN", ftFloat, 0},            {"FIELD_FOR_FIND", ftString, 100},
                 {"ADDRESS", ftString, 500}, {"PHONE", ftString, 100},          {"FAX", ftString, 20}});
    ExlRep = MakeReport(this, QStringLiteral("Activity_Cards"));
    // There are no group bands: each client is one Detail row.
    ExlRep->Bands().Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:H7"));
    ExlRep->Bands().Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A10:H10"));
    ExlRep->Bands().Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A12:H21"));
    ospActivity_Cards = MakeProc(this, MainSession, "ospActivity_Cards", "xxxx.QEL_REPORT_PACK.ACTIVITY_CARDS");
}

void TdmEXLQelAmnt_Activity_Cards::Init()
{
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_Amount::Init();
    ExlRep->SetTemplSheet(QStringLiteral("Activity_Cards"));
}

void TdmEXLQelAmnt_Activity_Cards::AddCaptionGroups()
{
    TEXLBaseQelRep_Amount::AddCaptionGroups();
    SetCaptionGroups(CaptionMask() | 0xA00);
}

TCustomOraQuery *TdmEXLQelAmnt_Activity_Cards::GetMainProc()
{
    return ospActivity_Cards;
}

void TdmEXLQelAmnt_Activity_Cards::ReadOptions()
{
    TEXLBaseQelRep_Amount::ReadOptions();
    // The results are read from the procedure's output parameters in FillItemData rather than from
    // a cursor.
    QueryMode = qmExecute;
}

bool TdmEXLQelAmnt_Activity_Cards::FillItemData(TDBItem *item)
{
    const bool result = TEXLBaseQelRep_Amount::FillItemData(item);
    TOraStoredProc *p = ospActivity_Cards;
    const auto out = [p](const char *name) { return p->ParamByName(QLatin1String(name)).Value(); };
    // Exactly one row per client, holding the three output parameters after the client's ID and
    // caption.
    DS->AppendRecord(QVariantList{item->GetID(), item->GetCaption(), out("P_RES_DIS_CRD"), out("P_RES_SRV_CRD"),
                                  out("P_RES_SRV_TRN"), ClientItemValue(item, 3)}
                     + ClientTail(*this, item));
    return result;
}

void TdmEXLQelAmnt_Activity_Cards::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLBaseQelRep_Amount::DoAfterBuild(report, sheet, colCount, rowCount);
    // A width of 0 hides column 4 when the address choice (bit value 1) is off. The telephone and
    // fax columns stay, and their texts are empty when not chosen.
    if ((FClientInfoMask & 1) == 0)
        sheet->SetColumnWidth(4, 0);
}
