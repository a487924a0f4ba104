/*
 * Builds the sheet of servicings at which a card's discount percent changed, grouped by card and
 * then by client. ReadOptions must run before FillDS_Cards, because FillDS_Cards uses the percent
 * picture that ReadOptions derives from the rounding. FillDS_Cards keeps only the cursor rows
 * whose percent differs from the last kept one, building the client label and phone text as it
 * goes. Without amount sums, DoAfterBuild deletes the amount column from the built sheet.
 */
#include "uEXLQelCrd_TrnOfLevelDiscount.h"

#include "uEXLQelCrd_DiscountPercent.h"
#include "uParams.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraStoredProc.h"
#include "rtl/Format.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

namespace {

const QString kWhere = QStringLiteral("TEXLQelCrd_TrnOfLevelDiscount.FillDS_Cards");

} // namespace

void TEXLQelCrd_TrnOfLevelDiscount::CreateComponents()
{
    TEXLBaseQelRep_OthersCards::CreateComponents();
    TFieldDefs &defs = DS->FieldDefs();
    defs.Add(QStringLiteral("GRAPH_NUM"), ftLargeint, 0, true);
    defs.Add(QStringLiteral("CLIENT_FIELD_FOR_FIND"), ftString, 4000);
    defs.Add(QStringLiteral("CLIENT_FULLNAME"), ftString, 100);
    defs.Add(QStringLiteral("PHONE"), ftString, 20);
    defs.Add(QStringLiteral("ADDRESS"), ftString, 100);
    defs.Add(QStringLiteral("DATEOF"), ftDateTime);
    // The field order must match the values of AppendRecord in FillDS_Cards.
    for (const char *name : {"AMOUNT", "BEFORE_SUMPRICE", "AFTER_SUMPRICE", "DISCOUNT"})
        defs.Add(QLatin1String(name), ftFloat);
    defs.Add(QStringLiteral("DISCOUNT_PERCENT"), ftString, 50);

    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_CardRep.xlsx"));
    ExlRep->SetTemplSheet(QStringLiteral("TrnOfLevelDiscount"));
    TEXLReportBands &bands = ExlRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:N7"));
    TEXLReportBand *card = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A10:N10"));
    card->SetGroupNumber(1);
    card->SetGroupField(QStringLiteral("GRAPH_NUM"));
    card->SetFooterBand(QStringLiteral("GroupFooter1"));
    // The client group has a two-row header and no footer band.
    TEXLReportBand *client = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader2"), QStringLiteral("A12:N13"));
    client->SetGroupNumber(2);
    client->SetGroupField(QStringLiteral("CLIENT_FIELD_FOR_FIND"));
    bands.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A15:N15"));
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A18:N18"))->SetGroupNumber(1);
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A19:N32"));

    SP_TrnOfDscnt = CardProc(QStringLiteral("SP_TrnOfDscnt"), QStringLiteral("GET_CARD_DISCOUNT_BALANSE_1"));
}

void TEXLQelCrd_TrnOfLevelDiscount::DataModuleCreate()
{
    TEXLBaseQelRep_OthersCards::DataModuleCreate();
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelCrd_TrnOfLevelDiscount::ExlRepBeforeBuild);
}

void TEXLQelCrd_TrnOfLevelDiscount::Init()
{
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_OthersCards::Init();
    ExlRep->SetTemplSheet(QStringLiteral("TrnOfLevelDiscount"));
}

void TEXLQelCrd_TrnOfLevelDiscount::AddCaptionGroups()
{
    TEXLBaseQelRep_OthersCards::AddCaptionGroups();
    SetCaptionGroups(CaptionMask() | 0x1E1A);
}

void TEXLQelCrd_TrnOfLevelDiscount::ReadOptions()
{
    TEXLBaseQelRep_OthersCards::ReadOptions();
    FRound = RepParam(QStringLiteral("DSCNTRound"))->GetAsInteger();
    FSumAmount = RepParam(QStringLiteral("SUMAmount"))->GetAsBoolean();
    // The picture is derived once here and reused for every row: FRound 2 gives "#,##0.00".
    FPercentPicture = PercentPicture(FRound);
}

void TEXLQelCrd_TrnOfLevelDiscount::SetParams_Cards()
{
    TEXLBaseQelRep_OthersCards::SetParams_Cards();
    SetProcParam(QStringLiteral("PROUND"), double(FRound));
}

// The rows at which the percent changes, over the whole cursor: the previous
// percent starts at 0 and runs on from one card to the next, so a card's
// first servicing shows unless its percent equals the one before it (0 for
// the first card). When the whole run gives a single row there was no change
// at all, and that row goes.
void TEXLQelCrd_TrnOfLevelDiscount::FillDS_Cards()
{
    TEXLBaseQelRep_OthersCards::FillDS_Cards();
    TCustomOraQuery *c = GetMainProc();
    double previous = 0;
    // Rows that the base fill already left in DS are counted, so only the rows of this loop decide
    // whether the single row is removed.
    const int rowsBefore = DS->RecordCount();
    for (; !c->Eof(); c->Next()) {
        const QVariant number = QelCards::Required(c, QStringLiteral("GRAPH_NUM"), kWhere);
        const double percent = c->FieldByName(QStringLiteral("DISCOUNT_PERCENT"))->AsFloat();
        // The unformatted percents are compared exactly, so the change is decided before the value
        // is written in the picture.
        if (percent == previous)
            continue;
        const auto f = [c](const char *name) { return c->FieldByName(QLatin1String(name))->Value(); };
        // The client column reads as "[id] name", and the phone goes through FormatPhoneNumber.
        DS->AppendRecord({number, f("CLIENT_FIELD_FOR_FIND"),
                          u'[' + c->FieldByName(QStringLiteral("CLIENT_ID"))->AsString() + QStringLiteral("] ")
                              + c->FieldByName(QStringLiteral("CLIENT_NAME"))->AsString(),
                          FormatPhoneNumber(c->FieldByName(QStringLiteral("PHONE"))->AsString()),
                          c->FieldByName(QStringLiteral("ADDRESS"))->AsString(), f("DATEOF"), f("AMOUNT"), f("BEFORE_SUMPRICE"),
                          f("AFTER_SUMPRICE"), f("DISCOUNT"), FormatFloat(FPercentPicture, percent)});
        previous = percent;
    }
    // Example: a run with percents 0, 5, 5 appends only the first 5 row, one row in all, so that
    // row is deleted; a run with 0, 5, 7 keeps both the 5 and the 7 rows.
    if (DS->RecordCount() == rowsBefore + 1)
        DS->Delete();
}

void TEXLQelCrd_TrnOfLevelDiscount::ExlRepBeforeBuild(TEXLReport *)
{
    SetNumberFormat(QStringLiteral("I15:K20"), QVariant(), nfkCost);
    SetNumberFormat(QStringLiteral("H15:H20"), QVariant(), nfkAmount);
}

void TEXLQelCrd_TrnOfLevelDiscount::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLBaseQelRep_OthersCards::DoAfterBuild(report, sheet, colCount, rowCount);
    // Without amount sums, amount column H is removed from the built sheet.
    if (!FSumAmount)
        sheet->DeleteColumns(ColumnIndex(QStringLiteral("H")));
}
