#include "uEXLQelRep_WorkLineDetail.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraStoredProc.h"
#include "rtl/Format.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

namespace {
constexpr int kColH = 8;
constexpr int kColI = 9;
constexpr int kColR = 18;
const QString kSheet = QStringLiteral("TurnOver_WorkLineDetail");
} // namespace

void TEXLQelRep_WorkLineDetail::CreateComponents()
{
    TEXLQelRep_WorkLineBase::CreateComponents();
    DefineFields({{"DATEOF", ftDateTime, 0, false},
                  {"GRAPH_NUM", ftLargeint, 0, false},
                  {"BASE_PRICE", ftFloat, 0, false},
                  {"TYPE_DISCOUNT", ftString, 4000, false},
                  {"AFTER_PRICE", ftFloat, 0, false}});
    // Headers sit at 10-11, 13-14, 16 and 18, and the footers for levels 1-4 at 29-30, 26-27, 24
    // and 22. The detail is at 20 and the summary at 31-44, spanning A to R.
    AddSheetBands(kSheet, QStringLiteral("R"), {{10, 11}, {13, 14}, {16, 16}, {18, 18}},
                  {{29, 30}, {26, 27}, {24, 24}, {22, 22}}, 7, 20, {31, 44});
}

void TEXLQelRep_WorkLineDetail::DataModuleCreate()
{
    TEXLQelRep_WorkLineBase::DataModuleCreate();
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelRep_WorkLineDetail::ExlRepBeforeBuild);
    ExlRep->OnFormatCell = TEvent<TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int, int, int, TWorksheet *>(
        this, &TEXLQelRep_WorkLineDetail::ExlRepFormatCell);
}

void TEXLQelRep_WorkLineDetail::Init()
{
    TEXLQelRep_WorkLineBase::Init();
    FDateCol = ColumnIndex(QStringLiteral("F"));
    FServiceCol = ColumnIndex(QStringLiteral("E"));
}

void TEXLQelRep_WorkLineDetail::ReadOptions()
{
    TEXLQelRep_WorkLineBase::ReadOptions();
    // The band is reset first so GroupHeader4 is null whenever the service level is not used; the
    // cell handler relies on that.
    GroupHeader4 = nullptr;
    if (FSrvDetail)
        GroupHeader4 = FindBand(QStringLiteral("GroupHeader4"));
    else if (FindBand(QStringLiteral("GroupHeader4")))
        DeleteGroup(QStringLiteral("GroupHeader4"));
}

// The discount text: the percent in two decimals, in the decimal form of the
// user's language, and its unit; empty without a percent.
void TEXLQelRep_WorkLineDetail::AppendRow(TOraStoredProc *c)
{
    const auto v = [c](const char *name) { return c->FieldByName(QLatin1String(name))->Value(); };
    TField *const percent = c->FieldByName(QStringLiteral("DISCOUNT_PERCENT"));
    // A percent of 12.5 gives "12.50" followed by the TYPE_DISCOUNT text. A null percent leaves
    // the text empty even when TYPE_DISCOUNT has a value.
    const QString discount = percent->IsNull() ? QString()
                                               : Format(QStringLiteral("%.2f"), {percent->AsFloat()})
                                                     + c->FieldByName(QStringLiteral("TYPE_DISCOUNT"))->AsString();
    // The service pair comes first, then the five own fields in the order DefineFields was given
    // them.
    DS->AppendRecord(LineValues(c)
                     + QVariantList{v("ID_SERVICE"), v("SERVICE"), v("DATEOF"), v("GRAPH_NUM"), v("BASE_PRICE"),
                                    discount, v("AFTER_PRICE")}
                     + GroupValues(c));
}

QList<QPair<int, int>> TEXLQelRep_WorkLineDetail::AmountTotalCells() const
{
    return {{26, kColI}, {29, kColI}, {32, kColI}};
}

void TEXLQelRep_WorkLineDetail::ExlRepBeforeBuild(TEXLReport *)
{
    SetNumberFormat(QStringLiteral("J20;L20"), QVariant(), nfkCurrency);
    SetNumberFormat(QStringLiteral("K20:K32;N20:O32"), QVariant(), nfkCost);
}

// A line without servicings (a shift that had none) is hidden, and with the
// service level the footer of its empty service below it too; the footer is
// written after this cell, so it is hidden once the build is over.
void TEXLQelRep_WorkLineDetail::ExlRepFormatCell(TEXLReport *, TEXLReportBand *band, const QVariant &value, const TCellRef &,
                                                 int col, int reportRow, int templateRow, TWorksheet *sheet)
{
    // The band is checked for null so that, while GroupHeader4 is null, a call without a band does
    // not match it.
    if (band && band == GroupHeader4 && col == FServiceCol && value.toString().isEmpty()) {
        sheet->SetRowHeight(reportRow, 0);
    } else if (band == MasterData && col == FDateCol && value.toString().isEmpty()) {
        sheet->SetRowHeight(reportRow, 0);
        if (FSrvDetail)
            m_hideAfterBuild << reportRow + 1;
    }
    if (col == kColR && (templateRow == 20 || templateRow == 22 || templateRow == 26 || templateRow == 29 || templateRow == 32))
        SetAmountFormat(sheet, QStringLiteral("I"), reportRow, value);
}

void TEXLQelRep_WorkLineDetail::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLQelRep_WorkLineBase::DoAfterBuild(report, sheet, colCount, rowCount);
    // Column H is hidden when service detail is on, and R is cleared so the markers do not show.
    if (FSrvDetail)
        sheet->SetColumnWidth(kColH, 0);
    sheet->ClearColumn(kColR);
}
