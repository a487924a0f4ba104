#include "uEXLQelRep_WorkLine.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

namespace {
constexpr int kColF = 6;
constexpr int kColM = 13;
const QString kSheet = QStringLiteral("TurnOver_WorkLineResult");
} // namespace

void TEXLQelRep_WorkLine::CreateComponents()
{
    TEXLQelRep_WorkLineBase::CreateComponents();
    struct TDef {
        const char *Name;
        TFieldType Type;
        int Size;
        bool Required;
    };
    const TDef defs[] = {{"POS", ftFloat, 0, true},          {"POS_FULLNAME", ftString, 500, false},
                         {"TERMINAL", ftFloat, 0, true},     {"ID_WORKLINE", ftFloat, 0, true},
                         {"WORKLINE_NAME", ftString, 100, true}, {"AMOUNT", ftFloat, 0, false},
                         {"BEFORE_SUMPRICE", ftFloat, 0, false}, {"DISCOUNT", ftFloat, 0, false},
                         {"AFTER_SUMPRICE", ftFloat, 0, false},  {"ID_SERVICE", ftFloat, 0, false},
                         {"SERVICE", ftString, 100, false},      {"ID_GROUP", ftInteger, 0, false},
                         {"GRPOS_FULLNAME", ftString, 500, false}};
    for (const TDef &def : defs)
        DS->FieldDefs().Add(QLatin1String(def.Name), def.Type, def.Size, def.Required);
    AddSheetBands(kSheet, QStringLiteral("M"), {{10, 11}, {13, 14}, {16, 16}}, {{25, 26}, {22, 23}, {20, 20}}, 7, 18, {27, 40});
}

void TEXLQelRep_WorkLine::DataModuleCreate()
{
    TEXLQelRep_WorkLineBase::DataModuleCreate();
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelRep_WorkLine::ExlRepBeforeBuild);
    ExlRep->OnFormatCell = TEvent<TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int, int, int, TWorksheet *>(
        this, &TEXLQelRep_WorkLine::ExlRepFormatCell);
}

void TEXLQelRep_WorkLine::Init()
{
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLQelRep_WorkLineBase::Init();
    ExlRep->SetTemplSheet(kSheet);
    FAmountCol = ColumnIndex(QStringLiteral("G"));
}

// The sums keep their null state: a shift without servicings stays empty and
// its row is hidden in the sheet.
void TEXLQelRep_WorkLine::AppendRow(TOraStoredProc *c)
{
    const auto v = [c](const char *name) { return c->FieldByName(QLatin1String(name))->Value(); };
    TField *const service = c->FindField(QStringLiteral("ID_SERVICE"));
    DS->AppendRecord(QVariantList{v("POS"), v("POS_FULLNAME"), v("TERMINAL"), v("ID_WORKLINE"), v("WORKLINE_NAME"), v("AMOUNT"),
                                  v("BEFORE_SUMPRICE"), v("DISCOUNT"), v("AFTER_SUMPRICE"),
                                  service ? service->Value() : QVariant(),
                                  service ? c->FieldByName(QStringLiteral("SERVICE"))->AsString() : QString()}
                     + GroupValues(c));
}

QList<QPair<int, int>> TEXLQelRep_WorkLine::AmountTotalCells() const
{
    return {{22, FAmountCol}, {25, FAmountCol}, {28, FAmountCol}};
}

void TEXLQelRep_WorkLine::ExlRepBeforeBuild(TEXLReport *)
{
    SetNumberFormat(QStringLiteral("H18:J28"), QVariant(), nfkCost);
}

void TEXLQelRep_WorkLine::ExlRepFormatCell(TEXLReport *, TEXLReportBand *band, const QVariant &value, const TCellRef &, int col,
                                           int reportRow, int templateRow, TWorksheet *sheet)
{
    if (band == MasterData && col == FAmountCol && value.toString().isEmpty())
        sheet->SetRowHeight(reportRow, 0);
    if (col == kColM && (templateRow == 18 || templateRow == 22 || templateRow == 25 || templateRow == 28))
        sheet->SetNumberFormat(QStringLiteral("G%1").arg(reportRow),
                               NumberFormatOf(value.toString() == QLatin1String("1") ? nfkCost : nfkAmount));
}

void TEXLQelRep_WorkLine::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLQelRep_WorkLineBase::DoAfterBuild(report, sheet, colCount, rowCount);
    if (!FSrvDetail)
        sheet->SetColumnWidth(kColF, 0);
    sheet->ClearColumn(kColM);
}
