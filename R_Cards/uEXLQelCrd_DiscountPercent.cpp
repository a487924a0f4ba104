/*
 * Builds the discount-percent sheet. CreateComponents declares the dataset columns in the order
 * FillDS_Cards appends them, lays out the bands and makes the stored procedure, and
 * DataModuleCreate wires the build events. ReadOptions must run before SetParams_Cards and
 * FillDS_Cards, because its rounding, range and service flags feed both the procedure parameters
 * and the local rounding. During the build, a flag in column M picks the number format of column G
 * row by row, and DoAfterBuild clears that column afterwards.
 */
#include "uEXLQelCrd_DiscountPercent.h"

#include "uParams.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraStoredProc.h"
#include "rtl/Format.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

#include <cmath>

// Rounds the magnitude and then restores the sign, so halves go away from zero: 7.25 with digits 1
// gives floor(72.5 + 0.5) / 10 = 7.3, and -7.25 gives -7.3.
double RoundPercent(double value, int digits)
{
    const double scale = std::pow(10.0, digits);
    const double rounded = std::floor(std::abs(value) * scale + 0.5) / scale;
    return value < 0 ? -rounded : rounded;
}

// Negative digits clamp to zero, which leaves the picture ending in a bare point, "#,##0."; digits
// 2 gives "#,##0.00".
QString PercentPicture(int digits)
{
    return QStringLiteral("#,##0.") + QString(qMax(0, digits), u'0');
}

void TEXLQelCrd_DiscountPercent::CreateComponents()
{
    TEXLBaseQelRep_OthersCards::CreateComponents();
    TFieldDefs &defs = DS->FieldDefs();
    defs.Add(QStringLiteral("GRAPH_NUM"), ftLargeint);
    defs.Add(QStringLiteral("SERVICE_ID"), ftInteger);
    defs.Add(QStringLiteral("SERVICE_NAME"), ftString, 400);
    defs.Add(QStringLiteral("DISCOUNT_PERCENT"), ftString, 10);
    // The field order here must match the value order of AppendRecord in FillDS_Cards.
    for (const char *name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCOUNT", "AFTER_SUMPRICE"})
        defs.Add(QLatin1String(name), ftFloat);

    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_CardRep.xlsx"));
    ExlRep->SetTemplSheet(QStringLiteral("DiscountPercent"));
    ExlRep->SetFieldSign(u'_');
    // These are defaults for the template fields; ReadOptions overwrites both with the chosen
    // rounding.
    ExlRep->Dictionary().Add(QStringLiteral("RoundPercent"), QStringLiteral("2"));
    ExlRep->Dictionary().Add(QStringLiteral("RoundPercentNote"), QString());
    TEXLReportBands &bands = ExlRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:M7"));
    TEXLReportBand *card = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A10:M10"));
    card->SetGroupNumber(1);
    card->SetGroupField(QStringLiteral("GRAPH_NUM"));
    card->SetFooterBand(QStringLiteral("GroupFooter1"));
    // The service group nests inside the card group; ReadOptions removes it and its footer when
    // service detail is off.
    TEXLReportBand *service = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader2"), QStringLiteral("A12:M12"));
    service->SetGroupNumber(2);
    service->SetGroupField(QStringLiteral("SERVICE_ID"));
    service->SetFooterBand(QStringLiteral("GroupFooter2"));
    // The template rows of these bands (detail 14, footers 16 and 18) are the rows the cell events
    // test, together with summary row 20.
    bands.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A14:M14"));
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter2"), QStringLiteral("A16:M16"))->SetGroupNumber(2);
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A18:M18"))->SetGroupNumber(1);
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A19:M32"));

    SP_Discount_Balanse = CardProc(QStringLiteral("SP_Discount_Balanse"), QStringLiteral("GET_CARD_DISCOUNT_BALANSE"));
}

void TEXLQelCrd_DiscountPercent::DataModuleCreate()
{
    TEXLBaseQelRep_OthersCards::DataModuleCreate();
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelCrd_DiscountPercent::ExlRepBeforeBuild);
    ExlRep->OnFormatCell = TEvent<TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int, int, int, TWorksheet *>(
        this, &TEXLQelCrd_DiscountPercent::ExlRepFormatCell);
    ExlRep->OnSetCellValue = TEvent<TEXLReport *, TEXLReportBand *, int, int, QVariant &>(
        this, &TEXLQelCrd_DiscountPercent::ExlRepSetCellValue);
}

void TEXLQelCrd_DiscountPercent::Init()
{
    // The report and its dataset are attached before the base Init runs, and the sheet is set
    // again after it, so this report's sheet is the one in force when Init returns.
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_OthersCards::Init();
    ExlRep->SetTemplSheet(QStringLiteral("DiscountPercent"));
}

void TEXLQelCrd_DiscountPercent::AddCaptionGroups()
{
    TEXLBaseQelRep_OthersCards::AddCaptionGroups();
    SetCaptionGroups(CaptionMask() | 0x1E1A);
}

void TEXLQelCrd_DiscountPercent::ReadOptions()
{
    TEXLBaseQelRep_OthersCards::ReadOptions();
    FServiceDetail = RepParam(QStringLiteral("SRVDetail"))->GetAsBoolean();
    FRound = RepParam(QStringLiteral("DSCNTRound"))->GetAsInteger();
    FSumAmount = RepParam(QStringLiteral("SUMAmount"))->GetAsBoolean();
    const double a = Option(QStringLiteral("numedtDscntRange1")).toDouble();
    const double b = Option(QStringLiteral("numedtDscntRange2")).toDouble();
    // Ordering the two bounds lets them be entered either way round: 10 and 5 give the range 5 to
    // 10.
    FPercentFrom = qMin(a, b);
    FPercentTo = qMax(a, b);
    // Without service detail every row carries service 0, so the service group would only repeat
    // the card group; its header is dropped, and so is the footer it names, if that footer exists.
    if (!FServiceDetail) {
        TEXLReportBands &bands = ExlRep->Bands();
        if (TEXLReportBand *header = bands.FindBand(QStringLiteral("GroupHeader2"))) {
            const QString footer = header->FooterBand();
            bands.Delete(QStringLiteral("GroupHeader2"));
            if (!footer.isEmpty() && bands.FindBand(footer))
                bands.Delete(footer);
        }
    }
    AddFieldToDict(QStringLiteral("RoundPercent"), QString::number(FRound));
    // The note above the heading says how the percents are rounded.
    AddFieldToDict(QStringLiteral("RoundPercentNote"),
                   Format(ResStrForCount(FRound, rrstr_fmt_PercentRounded1, rrstr_fmt_PercentRounded),
                          {QString::number(FRound)}));
}

void TEXLQelCrd_DiscountPercent::SetParams_Cards()
{
    TEXLBaseQelRep_OthersCards::SetParams_Cards();
    // The rounding and the range go to the procedure as doubles, and the service flag as 1 or 0.
    SetProcParam(QStringLiteral("PROUND"), double(FRound));
    SetProcParam(QStringLiteral("IS_DETAILSERVICE"), FServiceDetail ? 1.0 : 0.0);
    SetProcParam(QStringLiteral("P_DIS_PER_FROM"), FPercentFrom);
    SetProcParam(QStringLiteral("P_DIS_PER_TO"), FPercentTo);
}

void TEXLQelCrd_DiscountPercent::FillDS_Cards()
{
    TEXLBaseQelRep_OthersCards::FillDS_Cards();
    TCustomOraQuery *c = GetMainProc();
    const QString picture = PercentPicture(FRound);
    // These stay 0 and empty without service detail, so all rows of a card fall into one service
    // group.
    int serviceId = 0;
    QString serviceName;
    for (; !c->Eof(); c->Next()) {
        const auto f = [c](const char *name) { return c->FieldByName(QLatin1String(name))->Value(); };
        if (FServiceDetail) {
            serviceId = c->FieldByName(QStringLiteral("Service_ID"))->AsInteger();
            serviceName = c->FieldByName(QStringLiteral("Service_Name"))->AsString();
        }
        // The percent is rounded here as well as sent as PROUND, then written as text in the
        // picture: with FRound 1, a percent of 7.25 becomes "7.3".
        const double percent = RoundPercent(c->FieldByName(QStringLiteral("DISCOUNT_PERCENT"))->AsFloat(), FRound);
        DS->AppendRecord({f("GRAPH_NUM"), serviceId, serviceName, FormatFloat(picture, percent), f("AMOUNT"),
                          f("BEFORE_SUMPRICE"), f("DISCOUNT"), f("AFTER_SUMPRICE")});
    }
}

void TEXLQelCrd_DiscountPercent::ExlRepBeforeBuild(TEXLReport *)
{
    SetNumberFormat(QStringLiteral("H14:J20"), QVariant(), nfkCost);
}

void TEXLQelCrd_DiscountPercent::ExlRepFormatCell(TEXLReport *, TEXLReportBand *, const QVariant &value, const TCellRef &, int col,
                                                  int reportRow, int templateRow, TWorksheet *sheet)
{
    // Only the detail, footer and summary template rows matter, and only in column M, whose cell
    // holds a flag for its row.
    if ((templateRow != 14 && templateRow != 16 && templateRow != 18 && templateRow != 20)
        || col != ColumnIndex(QStringLiteral("M")))
        return;
    // Flag "1" gives column G of the built row the cost format; any other value gives the amount
    // format.
    const int kind = value.toString() == QLatin1String("1") ? nfkCost : nfkAmount;
    sheet->SetNumberFormat(QStringLiteral("G%1").arg(reportRow), NumberFormatOf(kind));
}

void TEXLQelCrd_DiscountPercent::ExlRepSetCellValue(TEXLReport *, TEXLReportBand *, int col, int templateRow, QVariant &value)
{
    // Without amount sums, the G cells of both group footers and of summary row 20 are left empty.
    if (!FSumAmount && col == ColumnIndex(QStringLiteral("G")) && (templateRow == 16 || templateRow == 18 || templateRow == 20))
        value = QString();
}

void TEXLQelCrd_DiscountPercent::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLBaseQelRep_OthersCards::DoAfterBuild(report, sheet, colCount, rowCount);
    // Column G is hidden only when neither service detail nor amount sums are shown.
    if (!FServiceDetail && !FSumAmount)
        sheet->SetColumnWidth(ColumnIndex(QStringLiteral("G")), 0);
    // Without service detail no row names a service: the column's caption
    // "Услуга" (title row 7) stays empty above the card numbers.
    if (!FServiceDetail)
        sheet->SetValue(7, ColumnIndex(QStringLiteral("B")), QVariant());
    // Column M holds only the format flags, so it is cleared once the build is done.
    sheet->ClearColumn(ColumnIndex(QStringLiteral("M")));
}
