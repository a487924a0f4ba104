/*
 * Builds the current bonus report: GET_CARDS_BONUS is called with the period and a sort order, and
 * its cursor is copied into DS for a band report. The sort option read in ReadOptions decides
 * three things. It sets P_ORDER_BY, it decides whether Prepare keeps the scheme header and footer
 * bands, and it decides whether column F is hidden during cell formatting.
 */
#include "uEXLQelCrd_CurrentBonus.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

namespace {

const QString kGroupHeader = QStringLiteral("GroupHeader1");
// FOrderBy holds this value when the report is grouped by scheme, and GRAPH_NUM otherwise.
const QString kByScheme = QStringLiteral("QEL_TYPE");
// Column F, counting A as 1.
constexpr int kColF = 6;

} // namespace

void TEXLQelCrd_CurrentBonus::CreateComponents()
{
    TEXLBaseQelRep_OthersCards::CreateComponents();
    auto &defs = DS->FieldDefs();
    defs.Add(QStringLiteral("GRAPH_NUM"), ftLargeint);
    defs.Add(QStringLiteral("QEL_TYPE"), ftFloat, 0, true);
    defs.Add(QStringLiteral("QEL_TYPE_NAME"), ftString, 20);
    for (const char *name : {"MAX_BONUS", "CURRENT_BONUS", "OLD_BONUS", "DISCONT_PERCENT", "BONUS_REMAINED"})
        defs.Add(QLatin1String(name), ftFloat);

    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_CardRep.xlsx"));
    ExlRep->SetTemplSheet(QStringLiteral("CurrentBonus"));
    TEXLReportBands &bands = ExlRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:N6"));
    // The header and footer bracket each QEL_TYPE group; Prepare deletes both unless the report is
    // sorted by scheme.
    TEXLReportBand *header = bands.Add(xlrbtGroupHeader, kGroupHeader, QStringLiteral("A9:N10"));
    header->SetGroupNumber(1);
    header->SetGroupField(QStringLiteral("QEL_TYPE"));
    header->SetFooterBand(QStringLiteral("GroupFooter1"));
    bands.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A12:N12"));
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A14:N14"))->SetGroupNumber(1);
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A15:N28"));

    ospGetCardBonus = CardProc(QStringLiteral("ospGetCardBonus"), QStringLiteral("GET_CARDS_BONUS"));
}

void TEXLQelCrd_CurrentBonus::DataModuleCreate()
{
    TEXLBaseQelRep_OthersCards::DataModuleCreate();
    // ExlRep must already exist here; it is made in CreateComponents.
    ExlRep->OnFormatCell = TEvent<TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int, int, int, TWorksheet *>(
        this, &TEXLQelCrd_CurrentBonus::ExlRepFormatCell);
}

void TEXLQelCrd_CurrentBonus::Init()
{
    // Bound before the base Init, and the sheet is set again after it.
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_OthersCards::Init();
    ExlRep->SetTemplSheet(QStringLiteral("CurrentBonus"));
}

void TEXLQelCrd_CurrentBonus::AddCaptionGroups()
{
    TEXLBaseQelRep_OthersCards::AddCaptionGroups();
    SetCaptionGroups(CaptionMask() | 0x1E1A);
}

// Sorted by card number the report is one plain list: the scheme header and
// its footer go.
void TEXLQelCrd_CurrentBonus::Prepare()
{
    TEXLBaseQelRep_OthersCards::Prepare();
    // When grouped by scheme, the bands stay.
    if (FOrderBy == kByScheme)
        return;
    TEXLReportBands &bands = ExlRep->Bands();
    TEXLReportBand *header = bands.FindBand(kGroupHeader);
    if (!header)
        return;
    const QString footer = header->FooterBand();
    // The footer goes first, while the header still names it, and only if it exists; then the
    // header is deleted.
    if (!footer.isEmpty() && bands.FindBand(footer))
        bands.Delete(footer);
    bands.Delete(kGroupHeader);
}

TCustomOraQuery *TEXLQelCrd_CurrentBonus::GetMainProc()
{
    // The base period parameters are set on this procedure.
    return ospGetCardBonus;
}

void TEXLQelCrd_CurrentBonus::ReadOptions()
{
    TEXLBaseQelRep_OthersCards::ReadOptions();
    // Radio index 1 sorts by scheme, and any other index sorts by card number.
    FOrderBy = Option(QStringLiteral("RG_CrdOrderBy_Rep3")).toInt() == 1 ? kByScheme : QStringLiteral("GRAPH_NUM");
}

void TEXLQelCrd_CurrentBonus::SetParams_Cards()
{
    TEXLBaseQelRep_OthersCards::SetParams_Cards();
    // Sent as the column name, either QEL_TYPE or GRAPH_NUM.
    SetProcParam(QStringLiteral("P_ORDER_BY"), FOrderBy);
}

void TEXLQelCrd_CurrentBonus::FillDS_Cards()
{
    TEXLBaseQelRep_OthersCards::FillDS_Cards();
    TOraStoredProc *c = ospGetCardBonus;
    const QString where = QStringLiteral("TEXLQelCrd_CurrentBonus.FillDS_Cards");
    for (; !c->Eof(); c->Next()) {
        const auto f = [c](const char *name) { return c->FieldByName(QLatin1String(name))->Value(); };
        // A null QEL_TYPE stops the fill with an error naming this method and the field; the other
        // columns may arrive null.
        DS->AppendRecord({f("GRAPH_NUM"), QelCards::Required(c, QStringLiteral("QEL_TYPE"), where), f("QEL_TYPE_NAME"),
                          f("MAX_BONUS"), f("CURRENT_BONUS"), f("OLD_BONUS"), f("DISCONT_PERCENT"), f("BONUS_REMAINED")});
    }
}

// Grouped by scheme, column F (the scheme, shown by the header) is hidden.
void TEXLQelCrd_CurrentBonus::ExlRepFormatCell(TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int col,
                                               int reportRow, int, TWorksheet *sheet)
{
    // Acts only on column F of report row 1, and only when the report is grouped by scheme.
    if (reportRow == 1 && col == kColF && FOrderBy == kByScheme)
        sheet->SetColumnWidth(QStringLiteral("F1"), 0);
}
