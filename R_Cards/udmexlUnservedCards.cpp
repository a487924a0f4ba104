/*
 * Builds the unserved-cards Excel report on top of the shared others-cards base. CreateComponents
 * adds seven columns to DS, sets up the template sheet with title, detail and summary bands, and
 * creates a card procedure object for get_not_served_cards. FillDS_Cards copies each row of the
 * main procedure into DS, and DoAfterBuild hides the fax column when it is not wanted.
 */
#include "udmexlUnservedCards.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

void TdmexlUnservedCards::CreateComponents()
{
    TEXLBaseQelRep_OthersCards::CreateComponents();
    TFieldDefs &defs = DS->FieldDefs();
    defs.Add(QStringLiteral("GRAFNUM"), ftLargeint);
    defs.Add(QStringLiteral("OWNER"), ftString, 300);
    defs.Add(QStringLiteral("CARD_STATE"), ftString, 20);
    defs.Add(QStringLiteral("EXPIRY_DATE"), ftString, 20);
    defs.Add(QStringLiteral("CURRENT_BONUS"), ftFloat);
    defs.Add(QStringLiteral("BONUS_REMAINED"), ftFloat);
    defs.Add(QStringLiteral("FAX"), ftString, 64);

    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_CardRep.xlsx"));
    ExlRep->SetTemplSheet(QStringLiteral("UnservedCards"));
    TEXLReportBands &bands = ExlRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:K7"));
    bands.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A11:K11"));
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A13:K25"));

    ospUnservedCards = CardProc(QStringLiteral("ospUnservedCards"), QStringLiteral("get_not_served_cards"));
}

void TdmexlUnservedCards::Init()
{
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_OthersCards::Init();
    // The sheet is set again after the base Init, so it ends as UnservedCards whatever the base
    // Init chose.
    ExlRep->SetTemplSheet(QStringLiteral("UnservedCards"));
}

void TdmexlUnservedCards::AddCaptionGroups()
{
    TEXLBaseQelRep_OthersCards::AddCaptionGroups();
    // ORs a fixed set of bits into the mask the base set up.
    SetCaptionGroups(CaptionMask() | 0x9E0A);
}

void TdmexlUnservedCards::FillDS_Cards()
{
    TEXLBaseQelRep_OthersCards::FillDS_Cards();
    TCustomOraQuery *c = GetMainProc();
    for (; !c->Eof(); c->Next()) {
        const auto f = [c](const char *name) { return c->FieldByName(QLatin1String(name))->Value(); };
        // GRAPH_NUM fills the GRAFNUM column, and the expiry date is taken as text to fit its
        // string column.
        DS->AppendRecord({f("GRAPH_NUM"), f("OWNER"), f("CARD_STATE"), c->FieldByName(QStringLiteral("EXPIRY_DATE"))->AsString(),
                          f("CURRENT_BONUS"), f("BONUS_REMAINED"), f("FAX")});
    }
}

void TdmexlUnservedCards::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLBaseQelRep_OthersCards::DoAfterBuild(report, sheet, colCount, rowCount);
    // A width of zero hides column E.
    if (!FShowFax)
        sheet->SetColumnWidth(ColumnIndex(QStringLiteral("E")), 0);
}
