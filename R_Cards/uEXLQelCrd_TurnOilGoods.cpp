/*
 * Builds the oil and goods turnover sheet as one flat list. CreateComponents declares DS as the
 * card number followed by the kFields columns, adds the title, detail and summary bands, and
 * creates the one procedure GetMainProc returns. FillDS_Cards copies each procedure row into DS in
 * that same field order, and the before-build handler sets the cost and amount formats.
 */
#include "uEXLQelCrd_TurnOilGoods.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"

namespace {

// After the card number (GRAPH_NUM, a whole number of up to 19 digits).
const char *const kFields[] = {"NUM",
                               "OIL_AMOUNT_TRN",     "OIL_AMOUNT",
                               "OIL_BEFORE_SUMPRICE", "OIL_DISCOUNT",
                               "OIL_DIS_PERCENT",    "GOOD_AMOUNT_TRN",
                               "GOOD_BEFORE_SUMPRICE", "GOOD_DISCOUNT",
                               "GOOD_DIS_PERCENT",   "ALL_AMOUNT_TRN",
                               "ALL_BEFORE_SUMPRICE", "ALL_DISCOUNT",
                               "ALL_DIS_PERCENT"};

} // namespace

void TEXLQelCrd_TurnOilGoods::CreateComponents()
{
    TEXLBaseQelRep_OthersCards::CreateComponents();
    DS->FieldDefs().Add(QStringLiteral("GRAPH_NUM"), ftLargeint);
    // Every field of kFields is a float, NUM included.
    for (const char *name : kFields)
        DS->FieldDefs().Add(QLatin1String(name), ftFloat);

    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_CardRep.xlsx"));
    ExlRep->SetTemplSheet(QStringLiteral("TurnOilGoods"));
    TEXLReportBands &bands = ExlRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:R7"));
    bands.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A11:R11"));
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A13:R24"));

    // This is the only procedure; GetMainProc always returns it.
    ospGetTurnOilGoods = CardProc(QStringLiteral("ospGetTurnOilGoods"), QStringLiteral("GET_CARD_TURN_GOODS_AND_OIL"));
}

void TEXLQelCrd_TurnOilGoods::DataModuleCreate()
{
    TEXLBaseQelRep_OthersCards::DataModuleCreate();
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelCrd_TurnOilGoods::ExlRepBeforeBuild);
}

void TEXLQelCrd_TurnOilGoods::Init()
{
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_OthersCards::Init();
    ExlRep->SetTemplSheet(QStringLiteral("TurnOilGoods"));
}

void TEXLQelCrd_TurnOilGoods::AddCaptionGroups()
{
    TEXLBaseQelRep_OthersCards::AddCaptionGroups();
    SetCaptionGroups(CaptionMask() | 0x881E0E);
}

TCustomOraQuery *TEXLQelCrd_TurnOilGoods::GetMainProc()
{
    return ospGetTurnOilGoods;
}

void TEXLQelCrd_TurnOilGoods::FillDS_Cards()
{
    TEXLBaseQelRep_OthersCards::FillDS_Cards();
    TOraStoredProc *c = ospGetTurnOilGoods;
    int number = 1;
    // Unlike the other reports here, the loop starts with First. The NUM counter starts at 1 and
    // rises by one per row.
    for (c->First(); !c->Eof(); c->Next()) {
        QVariantList row{c->FieldByName(QStringLiteral("GRAPH_NUM"))->Value()};
        for (const char *name : kFields)
            row << (qstrcmp(name, "NUM") == 0 ? QVariant(double(number)) : c->FieldByName(QLatin1String(name))->Value());
        DS->AppendRecord(row);
        ++number;
    }
}

void TEXLQelCrd_TurnOilGoods::ExlRepBeforeBuild(TEXLReport *)
{
    // The detail (row 11) and summary (row 13) cells get the cost format; F gets the amount
    // format.
    SetNumberFormat(QStringLiteral("G11;H11;K11;G13;H13;K13;L11;L13;O11;O13;P11;P13"), QVariant(), nfkCost);
    SetNumberFormat(QStringLiteral("F11;F13"), QVariant(), nfkAmount);
}
