#include "uEXLQelCrdOth_TrnResult.h"

#include "uParams.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

namespace {

const QString kWhere = QStringLiteral("TEXLQelCrdOth_TrnResult.FillDS_Cards");

} // namespace

void TEXLQelCrdOth_TrnResult::CreateComponents()
{
    TEXLBaseQelRep_OthersCards::CreateComponents();
    TFieldDefs &defs = DS->FieldDefs();
    defs.Add(QStringLiteral("CLIENT_ID"), ftFloat, 0, true);
    defs.Add(QStringLiteral("WHO"), ftInteger);
    defs.Add(QStringLiteral("FIELD_FOR_FIND"), ftString, 4000);
    defs.Add(QStringLiteral("CLIENT_NAME"), ftString, 300);
    defs.Add(QStringLiteral("GRAPH_NUM"), ftLargeint);
    defs.Add(QStringLiteral("TRN_COUNT"), ftInteger);
    for (const char *name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCOUNT", "AFTER_SUMPRICE", "ID_GROUP"})
        defs.Add(QLatin1String(name), ftFloat);
    defs.Add(QStringLiteral("GROUP_NAME"), ftString, 100);
    defs.Add(QStringLiteral("BONUS"), ftFloat);
    defs.Add(QStringLiteral("card_holder"), ftString, 40);

    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_CardRep.xlsx"));
    ExlRep->SetTemplSheet(QStringLiteral("TrnResult"));
    TEXLReportBands &bands = ExlRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:L6"));
    bands.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A10:L10"));
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A11:L22"));

    SP_Card_Balance = CardProc(QStringLiteral("SP_Card_Balance"), QStringLiteral("GET_CARD_BALANSE"));
    SP_WrittenBonus_Trn = CardProc(QStringLiteral("SP_WrittenBonus_Trn"), QStringLiteral("WRITTEN_BONUS_TRN"));
}

void TEXLQelCrdOth_TrnResult::DataModuleCreate()
{
    TEXLBaseQelRep_OthersCards::DataModuleCreate();
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelCrdOth_TrnResult::ExlRepBeforeBuild);
}

void TEXLQelCrdOth_TrnResult::Init()
{
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_OthersCards::Init();
    ExlRep->SetTemplSheet(QStringLiteral("TrnResult"));
}

void TEXLQelCrdOth_TrnResult::AddCaptionGroups()
{
    TEXLBaseQelRep_OthersCards::AddCaptionGroups();
    SetCaptionGroups(CaptionMask() | 0x1E0A);
}

TCustomOraQuery *TEXLQelCrdOth_TrnResult::GetMainProc()
{
    return SP_Card_Balance;
}

void TEXLQelCrdOth_TrnResult::AfterCount()
{
    TEXLBaseQelRep_OthersCards::AfterCount();
    if (FWrittenBonus)
        DS->SetIndexFieldNames(QStringLiteral("GRAPH_NUM;FIELD_FOR_FIND"));
}

void TEXLQelCrdOth_TrnResult::AddLegendFlags()
{
    TEXLBaseQelRep_OthersCards::AddLegendFlags();
    if (FWrittenBonus)
        LegendFlags |= lgBonusMinusPlus;
}

void TEXLQelCrdOth_TrnResult::ReadOptions()
{
    TEXLBaseQelRep_OthersCards::ReadOptions();
    FAllowPOSType = RepParam(QStringLiteral("AllowPOSType"))->GetAsString();
    FSumAmount = RepParam(QStringLiteral("SUMAmount"))->GetAsBoolean();
    FClientDetail = Option(QStringLiteral("ChBoxClientDetail1")).toBool();
    FWrittenBonus = Option(QStringLiteral("chkRealizedTurnoverBonus")).toBool();
}

void TEXLQelCrdOth_TrnResult::SetParams_Cards()
{
    TEXLBaseQelRep_OthersCards::SetParams_Cards();
    SetProcParam(QStringLiteral("PTYPETRN"), FAllowPOSType);
    SetProcParam(QStringLiteral("PGROUP_OF_CLIENT"), 1.0);
}

// One card's line: the client values only with client detail; a write-off
// line has no amounts.
void TEXLQelCrdOth_TrnResult::Append(TDataSet *c, bool amounts)
{
    const auto f = [c](const char *name) { return c->FieldByName(QLatin1String(name))->Value(); };
    QVariantList row;
    if (FClientDetail)
        row << QelCards::Required(c, QStringLiteral("CLIENT_ID"), kWhere) << f("WHO")
            << c->FieldByName(QStringLiteral("FIELD_FOR_FIND"))->AsString() << c->FieldByName(QStringLiteral("CLIENT_NAME"))->AsString();
    else
        row << 0.0 << 0 << QString() << QString();
    row << f("GRAPH_NUM") << f("TRN_COUNT");
    if (amounts)
        row << f("AMOUNT") << f("BEFORE_SUMPRICE") << f("DISCOUNT") << f("AFTER_SUMPRICE");
    else
        row << QVariant() << QVariant() << QVariant() << QVariant();
    row << f("ID_GROUP") << f("GROUP_NAME") << f("BONUS") << f("owner");
    DS->AppendRecord(row);
}

void TEXLQelCrdOth_TrnResult::FillDS_Cards()
{
    TEXLBaseQelRep_OthersCards::FillDS_Cards();
    for (; !SP_Card_Balance->Eof(); SP_Card_Balance->Next())
        Append(SP_Card_Balance, true);
    if (!FWrittenBonus)
        return;
    TOraStoredProc *w = SP_WrittenBonus_Trn;
    w->Close();
    QelCards::SetParamIfAny(w, QStringLiteral("P_BEGINNING"), DT1());
    QelCards::SetParamIfAny(w, QStringLiteral("P_ENDING"), DT2());
    QelCards::SetParamIfAny(w, QStringLiteral("P_IS_GROUPPING"), 1.0);
    QelCards::SetParamIfAny(w, QStringLiteral("P_TYPE_EMITENT"), FAllowPOSType);
    w->Open();
    for (w->First(); !w->Eof(); w->Next())
        Append(w, false);
}

void TEXLQelCrdOth_TrnResult::ExlRepBeforeBuild(TEXLReport *)
{
    if (!FWrittenBonus)
        SetRangeValue(QStringLiteral("L10"), QVariant(), false);
    if (!FSumAmount)
        SetRangeValue(QStringLiteral("H10"), QVariant(), false);
    if (!FClientDetail)
        SetRangeValue(QStringLiteral("D10"), QVariant(), false);
    SetNumberFormat(QStringLiteral("H10;H12"), QVariant(), nfkAmount);
    SetNumberFormat(QStringLiteral("I10:K12"), QVariant(), nfkCost);
}

void TEXLQelCrdOth_TrnResult::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLBaseQelRep_OthersCards::DoAfterBuild(report, sheet, colCount, rowCount);
    if (FClientDetail)
        AutoFitColumn(QStringLiteral("D"));
    else
        sheet->SetColumnWidth(ColumnIndex(QStringLiteral("D")), 0);
    if (!FShowHolders)
        sheet->SetColumnWidth(ColumnIndex(QStringLiteral("F")), 0);
    if (!FWrittenBonus)
        sheet->SetColumnWidth(ColumnIndex(QStringLiteral("L")), 0);
    if (!FSumAmount)
        sheet->SetColumnWidth(ColumnIndex(QStringLiteral("H")), 0);
}
