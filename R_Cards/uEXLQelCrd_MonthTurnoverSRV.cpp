/*
 * Builds the monthly turnover sheet, with twelve fixed month columns per card, each holding an
 * amount and a percent text. Prepare refuses any period touching more than twelve months before
 * anything else runs. ReadOptions sets the service-detail flag, which both the P_SERVICE parameter
 * and the band layout in ExlRepBeforeBuild depend on. FillDS_Cards copies the cursor into DS in
 * field-definition order, and during the build a flag in column AE picks the number format of each
 * row's month cells; DoAfterBuild then clears that column.
 */
#include "uEXLQelCrd_MonthTurnoverSRV.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraStoredProc.h"
#include "Pelmora/Pelmora.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

namespace {

// Context text passed to QelCards::Required for each required field that FillDS_Cards reads.
const QString kWhere = QStringLiteral("TdmEXLQelCrd_MonthTurnoverSRV.FillDS_Cards");
// Field names of the twelve amount columns, January first, in the same order FillDS_Cards appends
// AMOUNT_1 to AMOUNT_12.
const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// The twelve month amount cells, every second column from F to AB; %1 takes the built row number.
const QString kMonthCells = QStringLiteral("F%1;H%1;J%1;L%1;N%1;P%1;R%1;T%1;V%1;X%1;Z%1;AB%1");

} // namespace

QString MonthPercentText(const QVariant &value)
{
    const double percent = value.toDouble();
    // Null and 0 both give an empty cell rather than "0%".
    if (value.isNull() || percent == 0)
        return QString();
    return FloatToStr(percent) + u'%';
}

int MonthsTouched(const QDateTime &begin, const QDateTime &end)
{
    const QDate first = begin.date();
    const QDate last = end.date();
    // The year difference in months plus the month difference, counting both ends: a period from
    // November to February of the next year gives 12 + 2 - 11 + 1 = 4.
    return (last.year() - first.year()) * 12 + last.month() - first.month() + 1;
}

QString MonthLimitRefusal(const QString &report, const QDateTime &begin, const QDateTime &end)
{
    const int months = MonthsTouched(begin, end);
    // Exactly twelve months still passes, because each month then lands in its own column.
    if (months <= 12)
        return QString();
    return Format(RusEng(QStringLiteral("Период отчёта \"%s\" затрагивает %d календарных месяцев, а у отчёта двенадцать "
                                        "колонок месяцев без года: сократите период до двенадцати месяцев или разбейте его "
                                        "на части."),
                         QStringLiteral("The period of the report \"%s\" touches %d calendar months, while the report has "
                                        "twelve month columns without a year: shorten the period to twelve months or split "
                                        "it.")),
                  {report, months});
}

void TdmEXLQelCrd_MonthTurnoverSRV::CreateComponents()
{
    TEXLBaseQelRep_OthersCards::CreateComponents();
    TFieldDefs &defs = DS->FieldDefs();
    defs.Add(QStringLiteral("GRAFNUM"), ftLargeint);
    defs.Add(QStringLiteral("OWNER"), ftString, 300);
    defs.Add(QStringLiteral("Name"), ftString, 300);
    // The service id field is declared as a required float, so FillDS_Cards converts the id to
    // double.
    defs.Add(QStringLiteral("ID_SERVICE"), ftFloat, 0, true);
    defs.Add(QStringLiteral("SERVICE"), ftString, 400);
    for (const char *month : kMonths)
        defs.Add(QLatin1String(month), ftFloat);
    // The month shares are text fields, filled through MonthPercentText.
    for (int m = 1; m <= 12; ++m)
        defs.Add(QStringLiteral("PERCENT_%1").arg(m), ftString, 20);

    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_CardRep.xlsx"));
    ExlRep->SetTemplSheet(QStringLiteral("CardMonthTurnoverServices"));
    TEXLReportBands &bands = ExlRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:AE8"));
    TEXLReportBand *card = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A10:AE10"));
    card->SetGroupNumber(1);
    card->SetGroupField(QStringLiteral("GRAFNUM"));
    card->SetFooterBand(QStringLiteral("GroupFooter1"));
    // Detail row 12 is the per-service row; ExlRepBeforeBuild moves the detail band to row 14 when
    // there is no service detail.
    bands.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A12:AE12"));
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A16:AE16"))->SetGroupNumber(1);
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A18:AE28"));

    ospCARD_MONTH_TURNOVER_SERVICES =
        CardProc(QStringLiteral("ospCARD_MONTH_TURNOVER_SERVICES"), QStringLiteral("CARD_MONTH_TURNOVER_SERVICES"));
}

void TdmEXLQelCrd_MonthTurnoverSRV::DataModuleCreate()
{
    TEXLBaseQelRep_OthersCards::DataModuleCreate();
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TdmEXLQelCrd_MonthTurnoverSRV::ExlRepBeforeBuild);
    ExlRep->OnFormatCell = TEvent<TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int, int, int, TWorksheet *>(
        this, &TdmEXLQelCrd_MonthTurnoverSRV::ExlRepFormatCell);
}

void TdmEXLQelCrd_MonthTurnoverSRV::Init()
{
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_OthersCards::Init();
    ExlRep->SetTemplSheet(QStringLiteral("CardMonthTurnoverServices"));
}

void TdmEXLQelCrd_MonthTurnoverSRV::AddCaptionGroups()
{
    TEXLBaseQelRep_OthersCards::AddCaptionGroups();
    SetCaptionGroups(CaptionMask() | 0x9C0A);
}

void TdmEXLQelCrd_MonthTurnoverSRV::Prepare()
{
    // The check runs before the base Prepare, so a period that is too long raises before
    // LegendFlags is set or anything else runs.
    const QString refusal = MonthLimitRefusal(GetTitle(), DT1(), DT2());
    if (!refusal.isEmpty())
        throw Exception(QStringLiteral("TdmEXLQelCrd_MonthTurnoverSRV.Prepare: ") + refusal);
    LegendFlags = lgClient;
    TEXLBaseQelRep_OthersCards::Prepare();
}

void TdmEXLQelCrd_MonthTurnoverSRV::ReadOptions()
{
    TEXLBaseQelRep_OthersCards::ReadOptions();
    FServiceDetail = Option(QStringLiteral("chbDetailServices")).toBool();
}

void TdmEXLQelCrd_MonthTurnoverSRV::SetParams_Cards()
{
    TEXLBaseQelRep_OthersCards::SetParams_Cards();
    SetProcParam(QStringLiteral("P_SERVICE"), FServiceDetail ? 1.0 : 0.0);
}

void TdmEXLQelCrd_MonthTurnoverSRV::FillDS_Cards()
{
    TEXLBaseQelRep_OthersCards::FillDS_Cards();
    TCustomOraQuery *c = GetMainProc();
    for (; !c->Eof(); c->Next()) {
        const auto f = [c](const QString &name) { return c->FieldByName(name)->Value(); };
        // Values follow the field definitions: card number, owner, client name, service id,
        // service, then twelve amounts and twelve percent texts.
        QVariantList row{f(QStringLiteral("GRAPH_NUM")), f(QStringLiteral("OWNER")), f(QStringLiteral("CLIENT_NAME")),
                         double(QelCards::Required(c, QStringLiteral("SERVICE_ID"), kWhere).toInt()), f(QStringLiteral("SERVICE"))};
        for (int m = 1; m <= 12; ++m)
            row << f(QStringLiteral("AMOUNT_%1").arg(m));
        for (int m = 1; m <= 12; ++m)
            row << MonthPercentText(f(QStringLiteral("percent_%1").arg(m)));
        DS->AppendRecord(row);
    }
}

// Without service detail each card is one row (template row 14), without
// card header and footer.
void TdmEXLQelCrd_MonthTurnoverSRV::ExlRepBeforeBuild(TEXLReport *)
{
    if (!FServiceDetail) {
        DeleteGroup(QStringLiteral("GroupHeader1"));
        if (TEXLReportBand *detail = ExlRep->Bands().FindBandByType(xlrbtDetail, 1))
            detail->SetRange(QStringLiteral("A14:AD14"));
    }
    // The amount format goes on the month cells of single-row template row 14; rows 12 and 16 get
    // theirs row by row in ExlRepFormatCell.
    SetNumberFormat(QStringLiteral("AB14;Z14;X14;V14;T14;R14;P14;N14;L14;J14;H14;F14"), QVariant(), nfkAmount);
}

void TdmEXLQelCrd_MonthTurnoverSRV::ExlRepFormatCell(TEXLReport *, TEXLReportBand *, const QVariant &value, const TCellRef &,
                                                     int col, int reportRow, int templateRow, TWorksheet *sheet)
{
    // Only detail row 12 and card footer row 16 carry a flag in column AE.
    if ((templateRow != 12 && templateRow != 16) || col != ColumnIndex(QStringLiteral("AE")))
        return;
    // Flag "1" picks the cost format and anything else the amount format, applied to all twelve
    // month cells of the built row.
    const QString format = NumberFormatOf(value.toString() == QLatin1String("1") ? nfkCost : nfkAmount);
    for (const QString &cell : kMonthCells.arg(reportRow).split(u';'))
        sheet->SetNumberFormat(cell, format);
}

void TdmEXLQelCrd_MonthTurnoverSRV::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLBaseQelRep_OthersCards::DoAfterBuild(report, sheet, colCount, rowCount);
    // Column E is hidden when each card is a single row.
    if (!FServiceDetail)
        sheet->SetColumnWidth(ColumnIndex(QStringLiteral("E")), 0);
    // Column AE holds only the format flags, so it is cleared after the build.
    sheet->ClearColumn(ColumnIndex(QStringLiteral("AE")));
}
