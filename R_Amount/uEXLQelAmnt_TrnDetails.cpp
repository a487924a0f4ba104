/*
 * Builds the client turnover detail report: one data set record per servicing line of each client,
 * grouped by FIELD_FOR_FIND into a block with a header and a footer. CreateComponents defines the
 * fields, the bands of the TrnDetails sheet and the stored procedure. ReadOptions empties the
 * percent text cache and may shorten the group header, and SetItemParams passes the IBS option to
 * the procedure. FillItemData bulk-appends the cursor's rows, with discount texts from
 * LineDiscountText. The build hooks hide or blank columns and set number formats chosen by a
 * selector in column R, which DoAfterBuild then clears.
 */
#include "uEXLQelAmnt_TrnDetails.h"

#include "uEXLOperation.h"
#include "uItemID.h"
#include "uParams.h"
#include "uReportLinesDataSet.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraParam.h"
#include "ora/OraStoredProc.h"
#include "rtl/Format.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

#include <algorithm>
#include <bit>

namespace {

constexpr int kColF = 6;
constexpr int kColJ = 10;
constexpr int kColK = 11;
constexpr int kColL = 12;
constexpr int kColM = 13;
constexpr int kColO = 15;
constexpr int kColP = 16;
constexpr int kColR = 18;

} // namespace

QString TEXLQelAmnt_TrnDetails::TypeDiscountText(double percent, const QString &unit)
{
    // Format with %.2f gives two decimals; for example, 12.5 with unit "%" gives "12.50%" where
    // the decimal sign is a point.
    return Format(QStringLiteral("%.2f"), {percent}) + unit;
}

QString TEXLQelAmnt_TrnDetails::LineDiscountText(double percent, const QString &unit)
{
    // The texts follow the locale of the run; a run changes it at most before it starts.
    constexpr qsizetype kKeptPercents = 4096;
    // The key is the bit pattern of the double, so percents that differ in any bit, 0.0 and -0.0
    // among them, keep texts of their own.
    const quint64 key = std::bit_cast<quint64>(percent);
    auto kept = m_percentTexts.constFind(key);
    if (kept == m_percentTexts.constEnd()) {
        // The cache never holds more than 4096 texts: once full, it is emptied and refilled from
        // the next percent.
        if (m_percentTexts.size() >= kKeptPercents)
            m_percentTexts.clear();
        // Only the percent is cached, made with an empty unit; the unit is appended on each call,
        // so one cached text serves every unit.
        kept = m_percentTexts.insert(key, TypeDiscountText(percent, QString()));
    }
    return *kept + unit;
}

void TEXLQelAmnt_TrnDetails::CreateComponents()
{
    TEXLBaseQelRep_Amount::CreateComponents();
    struct TDef {
        const char *Name;
        TFieldType Type;
        int Size;
    };
    // FillItemData sets a line's values by position in this order, so any change here must be
    // matched there.
    const TDef defs[] = {{"ID_CLIENT_CLOB", ftInteger, 0}, {"CLIENT_FULLNAME", ftString, 100}, {"DATEOF", ftDateTime, 0},
                         {"GRAPH_NUM", ftLargeint, 0},        {"POS_FULLNAME", ftString, 100},   {"ID_SERVICE", ftString, 100},
                         {"SERVICE", ftString, 400},       {"AMOUNT", ftFloat, 0},            {"BASE_PRICE", ftFloat, 0},
                         {"BEFORE_SUMPRICE", ftFloat, 0},  {"AFTER_PRICE", ftFloat, 0},       {"AFTER_SUMPRICE", ftFloat, 0},
                         {"DISCOUNT", ftFloat, 0},         {"TYPE_DISCOUNT", ftString, 30},   {"FIELD_FOR_FIND", ftString, 100},
                         {"ADDRESS", ftString, 500},       {"PHONE", ftString, 100},          {"TERMINAL", ftFloat, 0},
                         {"POS_ADDRESS", ftString, 255},   {"FAX", ftString, 25}};
    for (const TDef &def : defs)
        DS->FieldDefs().Add(QLatin1String(def.Name), def.Type, def.Size);

    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_AmountRep.xlsx"));
    ExlRep->SetTemplSheet(QStringLiteral("TrnDetails"));
    TEXLReportBands &bands = ExlRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:R6"));
    // Records are grouped by FIELD_FOR_FIND, which FillItemData fills from the client item, so
    // each client gets one header and one footer.
    TEXLReportBand *header = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A9:R10"));
    header->SetGroupNumber(1);
    header->SetGroupField(QStringLiteral("FIELD_FOR_FIND"));
    header->SetFooterBand(QStringLiteral("GroupFooter1"));
    bands.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A12:R12"));
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A14:R14"))->SetGroupNumber(1);
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A16:R28"));

    SP_CLIENT_TRN = new TOraStoredProc(this);
    SP_CLIENT_TRN->SetName(QStringLiteral("SP_CLIENT_TRN"));
    SP_CLIENT_TRN->SetSession(MainSession);
    SP_CLIENT_TRN->SetStoredProcName(QStringLiteral("xxxx.QEL_REPORT_PACK.GET_CLIENT_TRN"));
}

void TEXLQelAmnt_TrnDetails::DataModuleCreate()
{
    TEXLBaseQelRep_Amount::DataModuleCreate();
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelAmnt_TrnDetails::ExlRepBeforeBuild);
    ExlRep->OnFormatCell = TEvent<TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int, int, int, TWorksheet *>(
        this, &TEXLQelAmnt_TrnDetails::ExlRepFormatCell);
}

void TEXLQelAmnt_TrnDetails::Init()
{
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_Amount::Init();
    ExlRep->SetTemplSheet(QStringLiteral("TrnDetails"));
}

void TEXLQelAmnt_TrnDetails::AddCaptionGroups()
{
    TEXLBaseQelRep_Amount::AddCaptionGroups();
    SetCaptionGroups(CaptionMask() | 0xE0A);
}

void TEXLQelAmnt_TrnDetails::AddLegendFlags()
{
    TEXLBaseQelRep_Amount::AddLegendFlags();
    LegendFlags |= lgPOS;
}

TCustomOraQuery *TEXLQelAmnt_TrnDetails::GetMainProc()
{
    return SP_CLIENT_TRN;
}

void TEXLQelAmnt_TrnDetails::ReadOptions()
{
    TEXLBaseQelRep_Amount::ReadOptions();
    // A run reads its options first: percent texts of an earlier run may be of another locale.
    m_percentTexts.clear();
    FSumAmount = RepParam(QStringLiteral("SUMAmount"))->GetAsBoolean();
    // When bit 0 of the client info mask is clear, the last row of the GroupHeader1 range is
    // shifted by -1, dropping the header's second row.
    if ((FClientInfoMask & 1) == 0)
        if (TEXLReportBand *header = ExlRep->Bands().FindBand(QStringLiteral("GroupHeader1")))
            header->SetRange(ShiftRangeLastRow(header->Range(), -1));
}

void TEXLQelAmnt_TrnDetails::SetItemParams(TDBItem *item)
{
    TEXLBaseQelRep_Amount::SetItemParams(item);
    SetProcParam(QStringLiteral("P_SEPARATE_IBS_TRN"), FUseIBSTrn ? 1 : 0);
}

bool TEXLQelAmnt_TrnDetails::FillItemData(TDBItem *item)
{
    const bool result = TEXLBaseQelRep_Amount::FillItemData(item);
    TOraStoredProc *c = SP_CLIENT_TRN;
    // With an empty cursor, no field is looked up and nothing is appended.
    if (c->Eof())
        return result;
    // The cursor's fields are looked up once per client, not once per line;
    // the client's own columns are the same on every line.
    const auto field = [c](const char *name) { return c->FieldByName(QLatin1String(name)); };
    const TField *dateOf = field("DATEOF"), *graphNum = field("GRAPH_NUM"), *posFullName = field("POS_FULLNAME");
    const TField *idService = field("ID_SERVICE"), *service = field("SERVICE"), *amount = field("AMOUNT");
    const TField *basePrice = field("BASE_PRICE"), *beforeSum = field("BEFORE_SUMPRICE"), *afterPrice = field("AFTER_PRICE");
    const TField *afterSum = field("AFTER_SUMPRICE"), *discount = field("DISCOUNT");
    const TField *discountPercent = field("DISCOUNT_PERCENT"), *typeDiscount = field("TYPE_DISCOUNT");
    const TField *terminal = field("TERMINAL"), *posAddress = field("POS_ADDRESS");
    const QVariant clientId = qRound64(item->GetID());
    const QVariant caption = item->GetCaption();
    const QVariant findText = ClientItemValue(item, 3);
    const QVariant address = ClientItemValue(item, 4);
    const QVariant phone = PhoneText(ClientItemValue(item, 5).toString());
    const QVariant fax = FaxText(ClientItemValue(item, 7).toString());
    // The client's lines go into the set in one bulk append, each record
    // stored as AppendRecord stores it; the values in the definitions' order.
    const QVariant *const clientValues[] = {&clientId, &caption};
    const QVariant *const itemValues[] = {&findText, &address, &phone};
    // The append is sized to the rows left in the cursor: RecordCount minus the current row plus
    // one, with a RecNo below 1 counted as 1. For example, 10 records at row 1 give 10, and at row
    // 4 give 7.
    TReportLinesDataSet::TAppend lines(*DS, c->RecordCount() - std::max(c->RecNo(), 1) + 1);
    for (; !c->Eof(); c->Next()) {
        int def = 0;
        for (const QVariant *value : clientValues)
            lines.Set(def++, *value);
        lines.Set(def++, dateOf->Value());
        lines.Set(def++, graphNum->Value());
        lines.Set(def++, posFullName->Value());
        lines.Set(def++, idService->AsString());
        for (const TField *column : {service, amount, basePrice, beforeSum, afterPrice, afterSum, discount})
            lines.Set(def++, column->Value());
        // TYPE_DISCOUNT of the set holds the percent text followed by the cursor's TYPE_DISCOUNT
        // unit; for example, 5 and "%" give "5.00%".
        lines.Set(def++, LineDiscountText(discountPercent->AsFloat(), typeDiscount->AsString()));
        for (const QVariant *value : itemValues)
            lines.Set(def++, *value);
        lines.Set(def++, terminal->Value());
        lines.Set(def++, posAddress->Value());
        // def is not advanced past FAX, the twentieth and last definition.
        lines.Set(def, fax);
        lines.Next();
    }
    return result;
}

void TEXLQelAmnt_TrnDetails::ExlRepBeforeBuild(TEXLReport *)
{
    // Both the template sheet and the report sheet are changed, each only if it exists.
    for (TWorksheet *sheet : {ExlRep->TemplateSheet(), ExlRep->ReportSheet()}) {
        if (!sheet)
            continue;
        if (!FShowPOSAddress)
            sheet->SetColumnWidth(kColF, 0);
        // Without SUMAmount, column J of rows 14 to 16 (the group footer and the first summary
        // row) is emptied.
        if (!FSumAmount)
            for (int row = 14; row <= 16; ++row)
                sheet->SetValue(row, kColJ, QVariant());
    }
}

void TEXLQelAmnt_TrnDetails::ExlRepFormatCell(TEXLReport *, TEXLReportBand *band, const QVariant &value, const TCellRef &,
                                              int col, int reportRow, int templateRow, TWorksheet *sheet)
{
    // A cell outside any band has type -1 and matches none of the band checks.
    const int type = band ? band->BandType() : -1;
    // The value in column R of a detail, group footer or summary row picks the format of column J
    // in the same row: "1" gives the cost format, and anything else, empty included, gives the
    // amount format.
    if (col == kColR && (type == xlrbtDetail || type == xlrbtGroupFooter || type == xlrbtSummary))
        sheet->SetNumberFormat(TRangeList{TCellRange::Cell(reportRow, kColJ)},
                               NumberFormatOf(value.toString() == QLatin1String("1") ? nfkCost : nfkAmount));
    // Columns K and M of the detail row show currency; L, O and P of the
    // detail, group footer and summary rows costs.
    const auto format = [&](int kind) { sheet->SetNumberFormat(TRangeList{TCellRange::Cell(reportRow, col)}, NumberFormatOf(kind)); };
    if ((col == kColK || col == kColM) && templateRow == 12)
        format(nfkCurrency);
    if ((col == kColL || col == kColO || col == kColP) && (templateRow == 12 || templateRow == 14 || templateRow == 16))
        format(nfkCost);
}

void TEXLQelAmnt_TrnDetails::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLBaseQelRep_Amount::DoAfterBuild(report, sheet, colCount, rowCount);
    // Column R only carries the format selector, so it is cleared once the build has used it.
    sheet->ClearColumn(kColR);
}
