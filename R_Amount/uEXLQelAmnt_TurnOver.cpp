/*
 * Builds each turnover module's data set, bands and main procedure from the module's layout, then
 * fills the data set one client at a time. CreateComponents reads Layout() to declare the DS
 * fields, the bands of ExlRep and MainProc. DataModuleCreate wires the report's three events, and
 * Init binds the report to DS. FillItemData then appends one DS record per cursor row of each
 * client. While the sheet is built, the format events set number formats, and DoAfterBuild clears
 * the flag column and, in the card modules, hides the view columns whose options are off.
 */
#include "uEXLQelAmnt_TurnOver.h"

#include "uEXLOperation.h"
#include "uItemID.h"
#include "uParams.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

namespace {

// Column numbers are letter positions counted from 1, so F is 6 and L is 12.
constexpr int kColF = 6, kColG = 7, kColH = 8, kColI = 9, kColL = 12;

// These four sums are appended after every layout's own fields, so they are the last fields that
// each cursor row copies.
const QList<TTurnOverField> kSums = {{"AMOUNT", ftFloat}, {"BEFORE_SUMPRICE", ftFloat}, {"DISCOUNT", ftFloat},
                                     {"AFTER_SUMPRICE", ftFloat}};

// Takes the list by value and returns it with the four sums on its end, so each layout's literal
// list is left as written.
QList<TTurnOverField> WithSums(QList<TTurnOverField> fields)
{
    fields += kSums;
    return fields;
}

} // namespace

// --- the common shape ---------------------------------------------------------------------------

void TEXLQelAmnt_TurnOverBase::CreateComponents()
{
    TEXLBaseQelRep_Amount::CreateComponents();
    const TTurnOverLayout &layout = Layout();
    // The first two DS fields are the client's ID and caption. A float ID_CLIENT goes with a name
    // of 500, and an integer ID_CLIENT_CLOB with a name of 100.
    if (layout.PosClientFields) {
        DS->FieldDefs().Add(QStringLiteral("ID_CLIENT"), ftFloat, 0);
        DS->FieldDefs().Add(QStringLiteral("CLIENT_FULLNAME"), ftString, 500);
    } else {
        DS->FieldDefs().Add(QStringLiteral("ID_CLIENT_CLOB"), ftInteger, 0);
        DS->FieldDefs().Add(QStringLiteral("CLIENT_FULLNAME"), ftString, 100);
    }
    for (const TTurnOverField &field : layout.Fields)
        DS->FieldDefs().Add(QLatin1String(field.Name), field.Type, field.Size);
    // AppendRecord in FillItemData fills fields by position: ID, caption, the layout fields, then
    // these four in this order. Changing the order here without changing it there shifts the
    // values into the wrong fields.
    DS->FieldDefs().Add(QStringLiteral("FIELD_FOR_FIND"), ftString, 100);
    DS->FieldDefs().Add(QStringLiteral("ADDRESS"), ftString, 500);
    DS->FieldDefs().Add(QStringLiteral("PHONE"), ftString, 100);
    DS->FieldDefs().Add(QStringLiteral("FAX"), ftString, layout.FaxSize);

    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_AmountRep.xlsx"));
    ExlRep->SetTemplSheet(QLatin1String(layout.Sheet));
    TEXLReportBands &bands = ExlRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QLatin1String(layout.Title));
    // Group 1 breaks on FIELD_FOR_FIND, which FillItemData fills from the client, so each client
    // gets its own block.
    TEXLReportBand *header1 = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QLatin1String(layout.Header1));
    header1->SetGroupNumber(1);
    header1->SetGroupField(QStringLiteral("FIELD_FOR_FIND"));
    header1->SetFooterBand(QStringLiteral("GroupFooter1"));
    // Every shown layout sets Header2 and Footer2 together or leaves both null. The footer band
    // named here is added further down only when Footer2 is set.
    if (layout.Header2) {
        TEXLReportBand *header2 = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader2"), QLatin1String(layout.Header2));
        header2->SetGroupNumber(2);
        header2->SetGroupField(QLatin1String(layout.Header2Field));
        header2->SetFooterBand(QStringLiteral("GroupFooter2"));
    }
    bands.Add(xlrbtDetail, QStringLiteral("Detail"), QLatin1String(layout.Detail));
    // Footers are added innermost first, with GroupFooter2 before GroupFooter1, between the detail
    // and the summary.
    if (layout.Footer2)
        bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter2"), QLatin1String(layout.Footer2))->SetGroupNumber(2);
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QLatin1String(layout.Footer1))->SetGroupNumber(1);
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QLatin1String(layout.Summary));

    MainProc = new TOraStoredProc(this);
    MainProc->SetName(QLatin1String(layout.ProcComponent));
    MainProc->SetSession(MainSession);
    MainProc->SetStoredProcName(QLatin1String(layout.Proc));
}

void TEXLQelAmnt_TurnOverBase::DataModuleCreate()
{
    TEXLBaseQelRep_Amount::DataModuleCreate();
    // The handlers are virtual, so the overrides in Cards and Cards_Services receive these events.
    // The base ExlRepSetCellValue does nothing.
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelAmnt_TurnOverBase::ExlRepBeforeBuild);
    ExlRep->OnFormatCell = TEvent<TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int, int, int, TWorksheet *>(
        this, &TEXLQelAmnt_TurnOverBase::ExlRepFormatCell);
    ExlRep->OnSetCellValue =
        TEvent<TEXLReport *, TEXLReportBand *, int, int, QVariant &>(this, &TEXLQelAmnt_TurnOverBase::ExlRepSetCellValue);
}

void TEXLQelAmnt_TurnOverBase::Init()
{
    // DS must be set on the report before the base Init runs. The sheet is set again after it, so
    // the layout's sheet is the one in effect.
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_Amount::Init();
    ExlRep->SetTemplSheet(QLatin1String(Layout().Sheet));
}

void TEXLQelAmnt_TurnOverBase::AddCaptionGroups()
{
    TEXLBaseQelRep_Amount::AddCaptionGroups();
    // Adds the layout's caption bits to the base mask. The POS layouts differ from the others only
    // by bit 0x80.
    SetCaptionGroups(CaptionMask() | Layout().CaptionMask);
}

void TEXLQelAmnt_TurnOverBase::AddLegendFlags()
{
    TEXLBaseQelRep_Amount::AddLegendFlags();
    LegendFlags |= Layout().LegendPlus;
}

TCustomOraQuery *TEXLQelAmnt_TurnOverBase::GetMainProc()
{
    return MainProc;
}

void TEXLQelAmnt_TurnOverBase::ReadOptions()
{
    TEXLBaseQelRep_Amount::ReadOptions();
    FSumAmount = RepParam(QStringLiteral("SUMAmount"))->GetAsBoolean();
    // When bit 0 of FClientInfoMask is clear, the client header band is shortened by one row from
    // its end.
    if ((FClientInfoMask & 1) == 0)
        if (TEXLReportBand *header = ExlRep->Bands().FindBand(QStringLiteral("GroupHeader1")))
            header->SetRange(ShiftRangeLastRow(header->Range(), -1));
}

void TEXLQelAmnt_TurnOverBase::SetItemParams(TDBItem *item)
{
    TEXLBaseQelRep_Amount::SetItemParams(item);
    // P_SEPARATE_IBS_TRN is passed as 1 or 0 only by the layouts with UsesIbs: Services,
    // Cards_Services and POS_Services.
    if (Layout().UsesIbs)
        SetProcParam(QStringLiteral("P_SEPARATE_IBS_TRN"), FUseIBSTrn ? 1 : 0);
}

bool TEXLQelAmnt_TurnOverBase::FillItemData(TDBItem *item)
{
    const bool result = TEXLBaseQelRep_Amount::FillItemData(item);
    const TTurnOverLayout &layout = Layout();
    // Reads MainProc from its current row to Eof and makes one record per row. A client with no
    // rows adds nothing, and the base result is returned either way.
    for (; !MainProc->Eof(); MainProc->Next()) {
        QVariantList row;
        // The ID is stored as is for the float field, or rounded to a 64-bit integer for the
        // integer field. For example, 12.0 becomes 12.
        row << (layout.PosClientFields ? QVariant(item->GetID()) : QVariant(qRound64(item->GetID())))
            << item->GetCaption();
        for (const TTurnOverField &field : layout.Fields) {
            TField *source = MainProc->FieldByName(QLatin1String(field.Name));
            // Fields marked AsInteger, such as TRN_COUNT, are read as integers even though their
            // DS type is float. Strings are read as text, and everything else as the raw value.
            if (field.AsInteger)
                row << source->AsInteger();
            else if (field.Type == ftString)
                row << source->AsString();
            else
                row << source->Value();
        }
        // These four values fill FIELD_FOR_FIND, ADDRESS, PHONE and FAX, in that order.
        row << ClientItemValue(item, 3) << ClientItemValue(item, 4) << PhoneText(ClientItemValue(item, 5).toString())
            << FaxText(ClientItemValue(item, 7).toString());
        DS->AppendRecord(row);
    }
    return result;
}

void TEXLQelAmnt_TurnOverBase::ExlRepBeforeBuild(TEXLReport *)
{
    const TTurnOverLayout &layout = Layout();
    SetNumberFormat(QLatin1String(layout.CostRange), QVariant(), nfkCost);
    // Only the Cards layout sets an amount range.
    if (layout.AmountRange)
        SetNumberFormat(QLatin1String(layout.AmountRange), QVariant(), nfkAmount);
}

void TEXLQelAmnt_TurnOverBase::ExlRepFormatCell(TEXLReport *, TEXLReportBand *, const QVariant &value, const TCellRef &,
                                                int col, int reportRow, int templateRow, TWorksheet *sheet)
{
    const TTurnOverLayout &layout = Layout();
    // Reacts only when the layout has a flag column, and only to that column's cells in the listed
    // template rows.
    if (layout.FlagCol == 0 || col != layout.FlagCol || !layout.FlagRows.contains(templateRow))
        return;
    // A flag of "1" gives the quantity cell on the same report row the cost format, and any other
    // flag gives the amount format. For example, in Services a flag in column 11 on template row
    // 12 formats column 5 of that row.
    sheet->SetNumberFormat(ColumnLetters(layout.QuantityCol) + QString::number(reportRow),
                           NumberFormatOf(value.toString() == QLatin1String("1") ? nfkCost : nfkAmount));
}

void TEXLQelAmnt_TurnOverBase::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLBaseQelRep_Amount::DoAfterBuild(report, sheet, colCount, rowCount);
    // The flags are needed only while formatting, so the column is emptied once the sheet is
    // built.
    if (Layout().FlagCol)
        sheet->ClearColumn(Layout().FlagCol);
}

// --- the five reports ---------------------------------------------------------------------------

const TTurnOverLayout &TEXLQelAmnt_TurnOver_Services::Layout() const
{
    // The fields are positional, in the order of TTurnOverLayout. Here the cost format covers
    // F12:H16, there is no amount range, the flag column is 11 (K) on template row 12, quantities
    // are in column 5 and IBS is used.
    static const TTurnOverLayout layout{
        "TurnOver_Services", "SP_CLIENT_SERVICE_BALANSE", "xxxx.QEL_REPORT_PACK.GET_CLIENT_SERVICE_BALANSE", false,
        WithSums({{"ID_SERVICE", ftString, 100}, {"SERVICE", ftString, 400}}), 20,
        "A1:K6", "A9:K10", nullptr, nullptr, "A12:K12", nullptr, "A14:K14", "A15:K28",
        0xE0A, 0, "F12:H16", nullptr, 11, {12}, 5, true};
    return layout;
}

const TTurnOverLayout &TEXLQelAmnt_TurnOver_Cards_Services::Layout() const
{
    static const TTurnOverLayout layout{
        "TurnOver_Cards_Services", "SP_CLIENT_CARDSERVICE_BALANSE", "xxxx.QEL_REPORT_PACK.GET_CLIENT_CARDSERVICE_BALANSE",
        false, WithSums({{"GRAPH_NUM", ftLargeint}, {"ID_SERVICE", ftString, 100}, {"SERVICE", ftString, 400}}), 100,
        "A1:L6", "A9:L10", "A12:L12", "GRAPH_NUM", "A14:L14", "A16:L16", "A18:L18", "A19:L32",
        0xE0A, 0, "G14:I20", nullptr, kColL, {14, 16, 18, 20}, kColF, true};
    return layout;
}

const TTurnOverLayout &TEXLQelAmnt_TurnOver_Cards::Layout() const
{
    static const TTurnOverLayout layout{
        "TurnOver_Cards", "SP_CLIENT_CARD_BALANS", "xxxx.QEL_REPORT_PACK.GET_CLIENT_CARD_BALANSE", false,
        WithSums({{"GRAPH_NUM", ftLargeint}}), 20,
        "A1:L6", "A9:L10", nullptr, nullptr, "A12:L12", nullptr, "A14:L14", "A16:L28",
        0xE0A, 0, "G12:I16", "F12:F16", 0, {}, kColF, false};
    return layout;
}

const TTurnOverLayout &TEXLQelAmnt_TurnOver_POS::Layout() const
{
    static const TTurnOverLayout layout{
        "TurnOver_POS", "SP_Client_Pos_Balanse", "xxxx.QEL_REPORT_PACK.GET_CLIENT_POS_BALANSE", true,
        WithSums({{"POS_FULLNAME", ftString, 100}, {"TRN_COUNT", ftFloat, 0, true}}), 20,
        "A1:K6", "A9:K10", nullptr, nullptr, "A12:K12", nullptr, "A14:K14", "A15:K28",
        0xE8A, lgPOS, "F12:H16", nullptr, 0, {}, 0, false};
    return layout;
}

const TTurnOverLayout &TEXLQelAmnt_TurnOver_POS_Services::Layout() const
{
    static const TTurnOverLayout layout{
        "TurnOver_POS_Services", "SP_Client_PosSrv_Balanse", "xxxx.QEL_REPORT_PACK.GET_CLIENT_POSSERVICE_BALANSE", true,
        WithSums({{"POS_FIELD_FOR_FIND", ftString, 100},
                  {"POS_FULLNAME", ftString, 100},
                  {"ID_SERVICE", ftString, 100},
                  {"SERVICE", ftString, 400},
                  {"TRN_COUNT", ftFloat, 0, true}}),
        20, "A1:M6", "A9:M10", "A12:M12", "POS_FIELD_FOR_FIND", "A14:M14", "A16:M16", "A18:M18", "A20:M32",
        0xE8A, 0, "H14:J20", nullptr, 13, {14}, kColG, true};
    return layout;
}

// --- the card reports' options ------------------------------------------------------------------

void TEXLQelAmnt_CardsBase::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLQelAmnt_TurnOverBase::DoAfterBuild(report, sheet, colCount, rowCount);
    if (!FShowCostDiscount)
        sheet->SetColumnWidth(kColI, 0);
    if (!FShowDiscount)
        sheet->SetColumnWidth(kColH, 0);
    if (!FShowCostTO)
        sheet->SetColumnWidth(kColG, 0);
}

void TEXLQelAmnt_TurnOver_Cards_Services::ExlRepSetCellValue(TEXLReport *, TEXLReportBand *, int col, int templateRow,
                                                            QVariant &value)
{
    // Without SUMAmount, the column F totals in the footer rows 16 and 18 and in summary row 20 of
    // the template are left blank.
    if (!FSumAmount && col == kColF && (templateRow == 16 || templateRow == 18 || templateRow == 20))
        value = QVariant();
}

void TEXLQelAmnt_TurnOver_Cards::ExlRepFormatCell(TEXLReport *report, TEXLReportBand *band, const QVariant &value,
                                                  const TCellRef &cell, int col, int reportRow, int templateRow,
                                                  TWorksheet *sheet)
{
    TEXLQelAmnt_CardsBase::ExlRepFormatCell(report, band, value, cell, col, reportRow, templateRow, sheet);
    // Without SUMAmount, column F is hidden. The condition holds for many cells, so the width is
    // set to 0 repeatedly with the same result. This layout has no flag column, so the base
    // handler returns at once.
    if (!FSumAmount && (templateRow == 1 || col == kColF))
        sheet->SetColumnWidth(kColF, 0);
}
