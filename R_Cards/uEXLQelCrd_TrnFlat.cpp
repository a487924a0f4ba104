/*
 * Builds the flat servicing list, where each cursor row becomes one DS row on a sheet with only
 * title, detail and summary bands. FillDS_Cards reads the cursor from its first row and passes
 * every row to CountCard, which tallies distinct cards per bonus scheme in DS2 and uses m_counted
 * to skip repeats. DS2 is emptied in Init and again at the start of each FillDS_Cards, together
 * with m_counted, so counts do not carry over between fills. After the build, DoAfterBuild writes
 * DS2 into the summary.
 */
#include "uEXLQelCrd_TrnFlat.h"

#include "uParams.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraStoredProc.h"
#include "rtl/Format.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

namespace {

const QString kWhere = QStringLiteral("TEXLQelCrd_TrnFlat.FillDS_Cards");

} // namespace

void TEXLQelCrd_TrnFlat::CreateComponents()
{
    TEXLBaseQelRep_OthersCards::CreateComponents();
    TFieldDefs &defs = DS->FieldDefs();
    defs.Add(QStringLiteral("CLIENT_ID"), ftFloat, 0, true);
    defs.Add(QStringLiteral("WHO"), ftString, 50);
    defs.Add(QStringLiteral("CLNT_FIELD_FOR_FIND"), ftString, 4000);
    defs.Add(QStringLiteral("CLIENT_NAME"), ftString, 122);
    defs.Add(QStringLiteral("GRAPH_NUM"), ftLargeint);
    defs.Add(QStringLiteral("QEL_TYPE"), ftFloat, 0, true);
    defs.Add(QStringLiteral("QEL_TYPE_NAME"), ftString, 20);
    defs.Add(QStringLiteral("DATE_FORMAT"), ftDateTime, 0, true);
    defs.Add(QStringLiteral("bonus"), ftFloat);
    defs.Add(QStringLiteral("Current_Bonus"), ftFloat);
    defs.Add(QStringLiteral("TYPE_DISCOUNT"), ftString, 30);
    // The field order must match the values of AppendRecord in FillDS_Cards; TYPE_DISCOUNT
    // receives the formatted discount percent.
    for (const char *name : {"DISCOUNT", "BEFORE_SUMPRICE", "AFTER_SUMPRICE"})
        defs.Add(QLatin1String(name), ftFloat);

    // Per-scheme card counts: one row per QEL_TYPE, with its name and the number of distinct
    // cards.
    DS2 = new TClientDataSet(this);
    DS2->SetName(QStringLiteral("DS2"));
    DS2->FieldDefs().Add(QStringLiteral("QEL_TYPE"), ftFloat, 0, true);
    DS2->FieldDefs().Add(QStringLiteral("QEL_TYPE_NAME"), ftString, 20);
    DS2->FieldDefs().Add(QStringLiteral("COUNT"), ftFloat);

    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_CardRep.xlsx"));
    ExlRep->SetTemplSheet(QStringLiteral("TrnFlat"));
    TEXLReportBands &bands = ExlRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:Q7"));
    bands.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A11:Q11"));
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A13:Q28"));

    SP_Card_Trn = CardProc(QStringLiteral("SP_Card_Trn"), QStringLiteral("GET_CARD_TRN_1"));
}

void TEXLQelCrd_TrnFlat::DataModuleCreate()
{
    TEXLBaseQelRep_OthersCards::DataModuleCreate();
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelCrd_TrnFlat::ExlRepBeforeBuild);
}

void TEXLQelCrd_TrnFlat::Init()
{
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_OthersCards::Init();
    ExlRep->SetTemplSheet(QStringLiteral("TrnFlat"));
    DS2->Close();
    DS2->CreateDataSet();
}

void TEXLQelCrd_TrnFlat::AddCaptionGroups()
{
    TEXLBaseQelRep_OthersCards::AddCaptionGroups();
    SetCaptionGroups(CaptionMask() | 0x1E0E);
}

TCustomOraQuery *TEXLQelCrd_TrnFlat::GetMainProc()
{
    // This report reads its rows from SP_Card_Trn.
    return SP_Card_Trn;
}

void TEXLQelCrd_TrnFlat::ReadOptions()
{
    TEXLBaseQelRep_OthersCards::ReadOptions();
    FAllowPOSType = RepParam(QStringLiteral("AllowPOSType"))->GetAsString();
    // The two bounds are sent as entered, without putting them in order.
    FPercentFrom = Option(QStringLiteral("numedtDscntRangeB12")).toDouble();
    FPercentTo = Option(QStringLiteral("numedtDscntRangeE12")).toDouble();
}

void TEXLQelCrd_TrnFlat::SetParams_Cards()
{
    TEXLBaseQelRep_OthersCards::SetParams_Cards();
    SetProcParam(QStringLiteral("PTYPETRN"), FAllowPOSType);
    SetProcParam(QStringLiteral("P_DIS_PER_FROM"), FPercentFrom);
    SetProcParam(QStringLiteral("P_DIS_PER_TO"), FPercentTo);
}

void TEXLQelCrd_TrnFlat::CountCard(qint64 card, const QVariant &scheme, const QVariant &schemeName)
{
    const double type = scheme.toDouble();
    // Each card counts once per scheme: card 5 appearing in three rows of scheme 2, plus card 7 in
    // one row, gives a count of 2 for scheme 2.
    if (m_counted.contains({type, card}))
        return;
    m_counted.insert({type, card});
    // An existing scheme row is incremented in place; a new scheme gets a row with count 1.
    if (DS2->Locate(QStringLiteral("QEL_TYPE"), type)) {
        DS2->Edit();
        TField *count = DS2->FieldByName(QStringLiteral("COUNT"));
        count->SetAsFloat(count->AsFloat() + 1);
        DS2->Post();
        return;
    }
    DS2->AppendRecord({type, schemeName, 1.0});
}

void TEXLQelCrd_TrnFlat::FillDS_Cards()
{
    TEXLBaseQelRep_OthersCards::FillDS_Cards();
    // Resetting the counts here keeps a repeated fill from adding to the previous one.
    DS2->Close();
    DS2->CreateDataSet();
    m_counted.clear();
    TOraStoredProc *c = SP_Card_Trn;
    const QString firm = ResStr(rrstrFirm);
    const QString person = ResStr(rstrPrivatePersonSmall);
    // The cursor is rewound first, so rows are read from the start wherever the cursor stood.
    for (c->First(); !c->Eof(); c->Next()) {
        const auto f = [c](const char *name) { return c->FieldByName(QLatin1String(name))->Value(); };
        QString name = c->FieldByName(QStringLiteral("CLIENT_NAME"))->AsString();
        // An empty client name is replaced by a placeholder text.
        if (name.isEmpty())
            name = ResStr(rstr_ClientNameNotExists);
        const QVariant scheme = QelCards::Required(c, QStringLiteral("QEL_TYPE"), kWhere);
        const double percent = c->FieldByName(QStringLiteral("DISCOUNT_PERCENT"))->AsFloat();
        // WHO 1 shows the firm label and any other value the private-person label; the percent is
        // written with %f followed by a percent sign.
        DS->AppendRecord({QelCards::Required(c, QStringLiteral("CLIENT_ID"), kWhere),
                          c->FieldByName(QStringLiteral("WHO"))->AsInteger() == 1 ? firm : person,
                          c->FieldByName(QStringLiteral("CLNT_FIELD_FOR_FIND"))->AsString(), name, f("GRAPH_NUM"), scheme,
                          f("QEL_TYPE_NAME"), QelCards::Required(c, QStringLiteral("DATE_FORMAT"), kWhere), f("bonus"),
                          f("CURRENT_BONUS"), Format(QStringLiteral("%f  %%"), {percent}), f("DISCOUNT"),
                          f("BEFORE_SUMPRICE"), f("AFTER_SUMPRICE")});
        CountCard(c->FieldByName(QStringLiteral("GRAPH_NUM"))->AsLargeInt(), scheme, f("QEL_TYPE_NAME"));
    }
}

void TEXLQelCrd_TrnFlat::ExlRepBeforeBuild(TEXLReport *)
{
    SetNumberFormat(QStringLiteral("M11:O14"), QVariant(), nfkCost);
}

void TEXLQelCrd_TrnFlat::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLBaseQelRep_OthersCards::DoAfterBuild(report, sheet, colCount, rowCount);
    // Template row 15 of the summary band is mapped to its row in the built sheet, and the
    // per-scheme counts are written there starting in column C.
    const int row = GetRowInReport(15, ExlRep->Bands().FindBandByType(xlrbtSummary, 1));
    FillRangeFromDataSet(DS2, QStringLiteral("C%1:D%1").arg(row), false);
}
