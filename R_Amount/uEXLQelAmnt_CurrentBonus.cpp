/*
 * Builds the current-bonus report. In the plain mode, each client gets one DS row per card from
 * the bonus cursor. When service details are chosen, each client instead gets one row per card and
 * service from the monthly-average cursor, carrying that card's values from the bonus cursor. Rows
 * are indexed by CLIENT_ID;CARD_NUMBER and grouped by client in the template. Before the build,
 * the detailed mode hides column H, while the plain mode removes the group bands and their
 * template rows and moves Detail and Summary up.
 */
#include "uEXLQelAmnt_CurrentBonus.h"

#include "uItemID.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraParam.h"
#include "ora/OraStoredProc.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "xls/BandReport.h"
#include "xls/XlsTypes.h"
#include "xls/Worksheet.h"

#include <cmath>

namespace {

constexpr int kColH = 8;

TOraStoredProc *MakeFunction(QObject *owner, TOraSession *session, const char *name, const char *function)
{
    auto *proc = new TOraStoredProc(owner);
    proc->SetName(QLatin1String(name));
    proc->SetSession(session);
    proc->SetStoredProcName(QLatin1String(function));
    return proc;
}

} // namespace

// std::nearbyint follows the current rounding mode. Under the default mode, halves go to the even
// neighbour, so 2.5 gives 2 and 3.5 gives 4.
qint64 TEXLQelAmnt_CurrentBonus::RoundHalfEven(double value)
{
    return static_cast<qint64>(std::nearbyint(value));
}

void TEXLQelAmnt_CurrentBonus::CreateComponents()
{
    TEXLBaseQelRep_Amount::CreateComponents();
    struct TDef {
        const char *Name;
        TFieldType Type;
        int Size;
    };
    // Thirteen fields in the order both AppendRecord paths use. In the detailed mode, AMOUNT fills
    // SERV_AVG and AVG_CNT fills SERV_CNT.
    const TDef defs[] = {{"CLIENT_ID", ftFloat, 0},   {"FAM", ftString, 40},       {"NAME", ftString, 40},
                         {"OTCHESTVO", ftString, 40}, {"INN", ftString, 200},      {"CARD_NUMBER", ftLargeint, 0},
                         {"CURRENT_BONUS", ftFloat, 0}, {"TRN_EXISTS", ftFloat, 0}, {"ID_SERV", ftInteger, 0},
                         {"SERV_NAME", ftString, 200}, {"SERV_AVG", ftInteger, 0}, {"SERV_CNT", ftInteger, 0},
                         {"CONTRACT", ftString, 40}};
    for (const TDef &def : defs)
        DS->FieldDefs().Add(QLatin1String(def.Name), def.Type, def.Size);
    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_AmountRep.xlsx"));
    ExlRep->SetTemplSheet(QStringLiteral("CurrentBonus"));
    TEXLReportBands &bands = ExlRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:K7"));
    // One group per client, keyed on CLIENT_ID.
    TEXLReportBand *header = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A8:K9"));
    header->SetGroupNumber(1);
    header->SetGroupField(QStringLiteral("CLIENT_ID"));
    header->SetFooterBand(QStringLiteral("GroupFooter1"));
    bands.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A10:K10"));
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A11:K11"))->SetGroupNumber(1);
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A13:K17"));
    ExlRep->Dictionary().Add(QStringLiteral("resfmtTransactionsPresentInPeriod"), QString());
    ospGet_client_month_avg =
        MakeFunction(this, MainSession, "ospGet_client_month_avg", "xxxx.QEL_REPORT_PACK.get_client_month_avg");
    ospCURRENT_BONUS = MakeFunction(this, MainSession, "ospCURRENT_BONUS", "xxxx.QEL_REPORT_PACK.GET_Current_Bonus");
}

void TEXLQelAmnt_CurrentBonus::DataModuleCreate()
{
    TEXLBaseQelRep_Amount::DataModuleCreate();
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelAmnt_CurrentBonus::ExlRepBeforeBuild);
}

void TEXLQelAmnt_CurrentBonus::Init()
{
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_Amount::Init();
    ExlRep->SetTemplSheet(QStringLiteral("CurrentBonus"));
}

void TEXLQelAmnt_CurrentBonus::Prepare()
{
    // The index is set after the base Prepare has recreated DS, then DS is rewound.
    TEXLBaseQelRep_Amount::Prepare();
    DS->SetIndexFieldNames(QStringLiteral("CLIENT_ID;CARD_NUMBER"));
    DS->First();
}

TCustomOraQuery *TEXLQelAmnt_CurrentBonus::GetMainProc()
{
    return ospCURRENT_BONUS;
}

void TEXLQelAmnt_CurrentBonus::AddCaptionGroups()
{
    TEXLBaseQelRep_Amount::AddCaptionGroups();
    SetCaptionGroups(CaptionMask() | 0x80108E);
}

void TEXLQelAmnt_CurrentBonus::AddLegendFlags()
{
    TEXLBaseQelRep_Amount::AddLegendFlags();
    LegendFlags |= lgOwnLines;
}

void TEXLQelAmnt_CurrentBonus::SetItemParams(TDBItem *item)
{
    TEXLBaseQelRep_Amount::SetItemParams(item);
    // These come after the base call, so PDATEOFSTART and PDATEOFEND replace the DT1 and DT2
    // values the base just set.
    SetProcParam(QStringLiteral("PDATE"), FTrnPresentFrom.date());
    SetProcParam(QStringLiteral("PDATEOFSTART"), FBeginDate.date());
    SetProcParam(QStringLiteral("PDATEOFEND"), FEndDate.date());
}

// The main cursor's values of the card's own row (the client's first row when
// the card has none), so every service row carries its card's bonus, presence
// and contract rather than the first card's.
QVariantList TEXLQelAmnt_CurrentBonus::CardValues(double client, const QVariant &card) const
{
    // Example: cards 100 and 200 with card 200 stop on the second row. Card 300 runs to Eof and
    // falls back to the first row, and so does a null card.
    TOraStoredProc *c = ospCURRENT_BONUS;
    c->First();
    if (!card.isNull())
        for (; !c->Eof(); c->Next())
            if (c->FieldByName(QStringLiteral("CARD_NUMBER"))->AsLargeInt() == card.toLongLong())
                break;
    if (c->Eof())
        c->First();
    const auto f = [c](const char *name) { return c->FieldByName(QLatin1String(name))->Value(); };
    // The cursor is left on the chosen row, so a later read of CONTRACT in FillItemData gets that
    // card's contract.
    return {client, f("FAM"), f("NAME"), f("OTCHESTVO"), f("INN"), f("CARD_NUMBER"), f("CURRENT_BONUS"), f("TRN_EXISTS")};
}

bool TEXLQelAmnt_CurrentBonus::FillItemData(TDBItem *item)
{
    const bool result = TEXLBaseQelRep_Amount::FillItemData(item);
    TOraStoredProc *c = ospCURRENT_BONUS;
    // The plain mode walks the bonus cursor from its current row and fills the service columns
    // with 1, "-", 1 and 1.
    if (!FServiceDetails) {
        for (; !c->Eof(); c->Next())
            DS->AppendRecord({item->GetID(), c->FieldByName(QStringLiteral("FAM"))->Value(),
                              c->FieldByName(QStringLiteral("NAME"))->Value(), c->FieldByName(QStringLiteral("OTCHESTVO"))->Value(),
                              c->FieldByName(QStringLiteral("INN"))->Value(), c->FieldByName(QStringLiteral("CARD_NUMBER"))->Value(),
                              c->FieldByName(QStringLiteral("CURRENT_BONUS"))->Value(),
                              c->FieldByName(QStringLiteral("TRN_EXISTS"))->Value(), 1, QStringLiteral("-"), 1, 1,
                              c->FieldByName(QStringLiteral("CONTRACT"))->Value()});
        return result;
    }
    // A client whose bonus cursor is empty gets no rows in the detailed mode.
    if (c->IsEmpty())
        return result;
    TOraStoredProc *m = ospGet_client_month_avg;
    m->Close();
    if (!m->Prepared())
        m->Prepare();
    m->ParamByName(QStringLiteral("PID_CLIENT")).SetValue(item->GetID());
    // WHO is passed as 2 for every client, and the dates are passed whole here, not as date() as
    // in SetItemParams.
    m->ParamByName(QStringLiteral("PWHO")).SetValue(2);
    m->ParamByName(QStringLiteral("PDATEOFSTART")).SetValue(FBeginDate);
    m->ParamByName(QStringLiteral("PDATEOFEND")).SetValue(FEndDate);
    m->Open();
    for (; !m->Eof(); m->Next()) {
        const QVariant card = m->FieldByName(QStringLiteral("CARD_NUMBER"))->Value();
        QVariantList row = CardValues(item->GetID(), card);
        // The card number is taken from the monthly cursor, so a card missing from the bonus
        // cursor keeps its own number while taking the first card's other values.
        row[5] = card;
        // Example: AMOUNT 4.5 gives 4, and AVG_CNT 5.5 gives 6.
        row << m->FieldByName(QStringLiteral("SERVICE_ID"))->AsInteger() << m->FieldByName(QStringLiteral("SERV_NAME"))->Value()
            << RoundHalfEven(m->FieldByName(QStringLiteral("AMOUNT"))->AsFloat())
            << RoundHalfEven(m->FieldByName(QStringLiteral("AVG_CNT"))->AsFloat())
            << c->FieldByName(QStringLiteral("CONTRACT"))->Value();
        DS->AppendRecord(row);
    }
    return result;
}

void TEXLQelAmnt_CurrentBonus::GetLegendLines(QStringList &lines)
{
    TEXLBaseQelRep_Amount::GetLegendLines(lines);
    lines << Format(ResStr(rrstr_fmt_TransactionsPresentInPeriod), {DateToStr(FTrnPresentFrom.date())});
}

void TEXLQelAmnt_CurrentBonus::ExlRepBeforeBuild(TEXLReport *)
{
    // In the detailed mode the group bands stay, and only column H of the report sheet is hidden.
    if (FServiceDetails) {
        if (TWorksheet *sheet = ExlRep->ReportSheet())
            sheet->SetColumnWidth(kColH, 0);
        return;
    }
    // In the plain mode the client grouping goes. The Detail band becomes the single row 8, and
    // Summary becomes rows 9 to 13, keeping its five-row height (previously rows 13 to 17).
    DeleteBand(QStringLiteral("GroupHeader1"));
    DeleteBand(QStringLiteral("GroupFooter1"));
    if (TWorksheet *sheet = ExlRep->TemplateSheet())
        sheet->DeleteCells(QStringLiteral("A9:N10"), xlShiftUp);
    if (TEXLReportBand *detail = ExlRep->Bands().FindBand(QStringLiteral("Detail")))
        detail->SetRange(QStringLiteral("A8:K8"));
    if (TEXLReportBand *summary = ExlRep->Bands().FindBand(QStringLiteral("Summary")))
        summary->SetRange(QStringLiteral("A9:K13"));
}
