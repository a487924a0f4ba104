#include "uEXLQelCrd_TrnNotFlat.h"

#include "uParams.h"
#include "uQelCrd_TrnRows.h"

#include "data/ClientDataSet.h"
#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

namespace {

const QString kWhere = QStringLiteral("TEXLQelCrd_TrnNotFlat.FillDS_Cards");

} // namespace

void TEXLQelCrd_TrnNotFlat::CreateComponents()
{
    TEXLBaseQelRep_OthersCards::CreateComponents();
    QelCardsTrn::AddFieldDefs(DS, 400, true);

    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_CardRep.xlsx"));
    ExlRep->SetTemplSheet(QStringLiteral("TrnDetail"));
    TEXLReportBands &bands = ExlRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:U6"));
    TEXLReportBand *card = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A10:U10"));
    card->SetGroupNumber(1);
    card->SetGroupField(QStringLiteral("GRAPH_NUM"));
    card->SetFooterBand(QStringLiteral("GroupFooter1"));
    TEXLReportBand *client = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader2"), QStringLiteral("A12:U12"));
    client->SetGroupNumber(2);
    client->SetGroupField(QStringLiteral("CLNT_FIELD_FOR_FIND"));
    bands.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A14:U14"));
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A16:U16"))->SetGroupNumber(1);
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A18:U28"));

    SP_Card_Trn = CardProc(QStringLiteral("SP_Card_Trn"), QStringLiteral("GET_CARD_TRN"));
    SP_WrittenBonus_Trn = CardProc(QStringLiteral("SP_WrittenBonus_Trn"), QStringLiteral("WRITTEN_BONUS_TRN"));
}

void TEXLQelCrd_TrnNotFlat::DataModuleCreate()
{
    TEXLBaseQelRep_OthersCards::DataModuleCreate();
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelCrd_TrnNotFlat::ExlRepBeforeBuild);
    ExlRep->OnFormatCell = TEvent<TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int, int, int, TWorksheet *>(
        this, &TEXLQelCrd_TrnNotFlat::ExlRepFormatCell);
}

void TEXLQelCrd_TrnNotFlat::Init()
{
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_OthersCards::Init();
    ExlRep->SetTemplSheet(QStringLiteral("TrnDetail"));
}

void TEXLQelCrd_TrnNotFlat::AddCaptionGroups()
{
    TEXLBaseQelRep_OthersCards::AddCaptionGroups();
    SetCaptionGroups(CaptionMask() | 0x1E0A);
}

void TEXLQelCrd_TrnNotFlat::Prepare()
{
    TEXLBaseQelRep_OthersCards::Prepare();
    if (!FClientDetail)
        ExlRep->Bands().Delete(QStringLiteral("GroupHeader2"));
}

TCustomOraQuery *TEXLQelCrd_TrnNotFlat::GetMainProc()
{
    return SP_Card_Trn;
}

// With the write-offs the rows go by card (and client) and date, so that the
// write-offs fall among the servicings of their card.
void TEXLQelCrd_TrnNotFlat::AfterCount()
{
    TEXLBaseQelRep_OthersCards::AfterCount();
    if (!FWrittenBonus)
        return;
    DS->SetIndexFieldNames(FClientDetail ? QStringLiteral("GRAPH_NUM;CLNT_FIELD_FOR_FIND;DATEOF")
                                         : QStringLiteral("GRAPH_NUM;DATEOF"));
}

void TEXLQelCrd_TrnNotFlat::AddLegendFlags()
{
    TEXLBaseQelRep_OthersCards::AddLegendFlags();
    if (FWrittenBonus)
        LegendFlags |= lgBonusMinusPlus;
}

void TEXLQelCrd_TrnNotFlat::ReadOptions()
{
    TEXLBaseQelRep_OthersCards::ReadOptions();
    FAllowPOSType = RepParam(QStringLiteral("AllowPOSType"))->GetAsString();
    FSumAmount = RepParam(QStringLiteral("SUMAmount"))->GetAsBoolean();
    FClientDetail = Option(QStringLiteral("ChBoxClientDetail1")).toBool();
    FWrittenBonus = Option(QStringLiteral("chkRealizedTurnoverBonus")).toBool();
}

void TEXLQelCrd_TrnNotFlat::SetParams_Cards()
{
    TEXLBaseQelRep_OthersCards::SetParams_Cards();
    SetProcParam(QStringLiteral("PTYPETRN"), FAllowPOSType);
    SetProcParam(QStringLiteral("PGROUP_OF_CLIENT"), 1.0);
    SetProcParam(QStringLiteral("P_SEPARATE_IBS_TRN"), 0.0);
}

void TEXLQelCrd_TrnNotFlat::FillDS_Cards()
{
    TEXLBaseQelRep_OthersCards::FillDS_Cards();
    if (!SP_Card_Trn->Eof()) {
        QelCardsTrn::TLineRows(SP_Card_Trn, FClientDetail, true, kWhere).AppendAll(LinesDS());
    }
    // Every line is in DS now: the cursor's copy of them goes before the
    // sheet is built from DS.
    SP_Card_Trn->Close();
    if (!FWrittenBonus)
        return;
    TOraStoredProc *w = SP_WrittenBonus_Trn;
    w->Close();
    QelCards::SetParamIfAny(w, QStringLiteral("P_BEGINNING"), DT1());
    QelCards::SetParamIfAny(w, QStringLiteral("P_ENDING"), DT2());
    QelCards::SetParamIfAny(w, QStringLiteral("P_IS_GROUPPING"), 0.0);
    QelCards::SetParamIfAny(w, QStringLiteral("P_TYPE_EMITENT"), FAllowPOSType);
    w->Open();
    for (w->First(); !w->Eof(); w->Next())
        QelCardsTrn::AppendWriteOff(DS, w, FClientDetail, true, kWhere);
    w->Close();
}

void TEXLQelCrd_TrnNotFlat::ExlRepBeforeBuild(TEXLReport *)
{
    if (!FShowHolders)
        SetRangeValue(QStringLiteral("P10"), QVariant(), false);
    if (!FSumAmount) {
        SetRangeValue(QStringLiteral("K16"), QVariant(), false);
        SetRangeValue(QStringLiteral("K18"), QVariant(), false);
    }
    SetNumberFormat(QStringLiteral("L14;N14"), QVariant(), nfkCurrency);
    SetNumberFormat(QStringLiteral("M14:M18;P14:Q18"), QVariant(), nfkCost);
}

// Column U carries the template's marker: "1" gives the quantity in K the cost
// digits, anything else the amount digits.
void TEXLQelCrd_TrnNotFlat::ExlRepFormatCell(TEXLReport *, TEXLReportBand *, const QVariant &value, const TCellRef &, int col,
                                             int reportRow, int templateRow, TWorksheet *sheet)
{
    static const int marker = ColumnIndex(QStringLiteral("U"));
    if ((templateRow != 14 && templateRow != 16 && templateRow != 18) || col != marker)
        return;
    QelCardsTrn::FormatQuantity(*sheet, reportRow, value, NumberFormatOf(nfkCost), NumberFormatOf(nfkAmount));
}

void TEXLQelCrd_TrnNotFlat::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLBaseQelRep_OthersCards::DoAfterBuild(report, sheet, colCount, rowCount);
    if (!FShowPOSAddress)
        sheet->SetColumnWidth(ColumnIndex(QStringLiteral("H")), 0);
    sheet->ClearColumn(ColumnIndex(QStringLiteral("U")));
}
