#include "uEXLQelCrd_Trn.h"

#include "uParams.h"
#include "uQelCrd_TrnRows.h"

#include "data/ClientDataSet.h"
#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

namespace {

const QString kWhere = QStringLiteral("TEXLQelCrd_Trn.FillDS_Cards");

} // namespace

void TEXLQelCrd_Trn::CreateComponents()
{
    TEXLBaseQelRep_OthersCards::CreateComponents();
    QelCardsTrn::AddFieldDefs(DS, 400, false);

    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_CardRep.xlsx"));
    ExlRep->SetTemplSheet(QStringLiteral("TrnDetail_Flat"));
    TEXLReportBands &bands = ExlRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:U7"));
    bands.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A11:U11"));
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A13:U24"));

    SP_Card_Trn = CardProc(QStringLiteral("SP_Card_Trn"), QStringLiteral("GET_CARD_TRN"));
    SP_WrittenBonus_Trn = CardProc(QStringLiteral("SP_WrittenBonus_Trn"), QStringLiteral("WRITTEN_BONUS_TRN"));
}

void TEXLQelCrd_Trn::DataModuleCreate()
{
    TEXLBaseQelRep_OthersCards::DataModuleCreate();
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelCrd_Trn::ExlRepBeforeBuild);
    ExlRep->OnFormatCell = TEvent<TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int, int, int, TWorksheet *>(
        this, &TEXLQelCrd_Trn::ExlRepFormatCell);
}

void TEXLQelCrd_Trn::Init()
{
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_OthersCards::Init();
    ExlRep->SetTemplSheet(QStringLiteral("TrnDetail_Flat"));
}

void TEXLQelCrd_Trn::AddCaptionGroups()
{
    TEXLBaseQelRep_OthersCards::AddCaptionGroups();
    SetCaptionGroups(CaptionMask() | 0x1E0A);
}

TCustomOraQuery *TEXLQelCrd_Trn::GetMainProc()
{
    return SP_Card_Trn;
}

void TEXLQelCrd_Trn::AfterCount()
{
    TEXLBaseQelRep_OthersCards::AfterCount();
    if (FWrittenBonus)
        DS->SetIndexFieldNames(QStringLiteral("GRAPH_NUM;CLNT_FIELD_FOR_FIND;DATEOF"));
}

void TEXLQelCrd_Trn::ReadOptions()
{
    TEXLBaseQelRep_OthersCards::ReadOptions();
    FAllowPOSType = RepParam(QStringLiteral("AllowPOSType"))->GetAsString();
    FSumAmount = RepParam(QStringLiteral("SUMAmount"))->GetAsBoolean();
    FWrittenBonus = Option(QStringLiteral("chkRealizedTurnoverBonus0")).toBool();
}

void TEXLQelCrd_Trn::SetParams_Cards()
{
    TEXLBaseQelRep_OthersCards::SetParams_Cards();
    SetProcParam(QStringLiteral("PTYPETRN"), FAllowPOSType);
    SetProcParam(QStringLiteral("PGROUP_OF_CLIENT"), 1.0);
    SetProcParam(QStringLiteral("P_SEPARATE_IBS_TRN"), FUseIBSTrn ? 1.0 : 0.0);
}

void TEXLQelCrd_Trn::FillDS_Cards()
{
    TEXLBaseQelRep_OthersCards::FillDS_Cards();
    if (!SP_Card_Trn->Eof()) {
        QelCardsTrn::TLineRows(SP_Card_Trn, true, false, kWhere).AppendAll(LinesDS());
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
        QelCardsTrn::AppendWriteOff(DS, w, true, false, kWhere);
    w->Close();
}

void TEXLQelCrd_Trn::ExlRepBeforeBuild(TEXLReport *)
{
    if (!FSumAmount)
        SetRangeValue(QStringLiteral("K14"), QVariant(), false);
    SetNumberFormat(QStringLiteral("L11;N11"), QVariant(), nfkCurrency);
    SetNumberFormat(QStringLiteral("M11;M14;P11:Q14"), QVariant(), nfkCost);
}

void TEXLQelCrd_Trn::ExlRepFormatCell(TEXLReport *, TEXLReportBand *, const QVariant &value, const TCellRef &, int col,
                                      int reportRow, int templateRow, TWorksheet *sheet)
{
    static const int marker = ColumnIndex(QStringLiteral("U"));
    if ((templateRow != 11 && templateRow != 14) || col != marker)
        return;
    QelCardsTrn::FormatQuantity(*sheet, reportRow, value, NumberFormatOf(nfkCost), NumberFormatOf(nfkAmount));
}

void TEXLQelCrd_Trn::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLBaseQelRep_OthersCards::DoAfterBuild(report, sheet, colCount, rowCount);
    sheet->AutoFitColumns(ColumnIndex(QStringLiteral("D")), ColumnIndex(QStringLiteral("S")));
    sheet->ClearColumn(ColumnIndex(QStringLiteral("U")));
}
