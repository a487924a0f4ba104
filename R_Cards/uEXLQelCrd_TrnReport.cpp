/*
 * Builds the three servicings reports from one class, where the two form settings pick the
 * template sheet, the DS fields, the bands, the main stored procedure and which option controls
 * are read. CreateComponents lays out DS and the bands and creates only the main procedure its
 * form needs. DataModuleCreate hooks the build events, and Init binds the report to DS.
 * FillDS_Cards copies the main procedure's rows into DS and, with write-offs chosen, appends the
 * write-off procedure's rows, which the index set in AfterCount sorts among the servicings. The
 * before-build and after-build handlers empty template cells, set number formats and hide or clear
 * columns by the options.
 */
#include "uEXLQelCrd_TrnReport.h"

#include "uParams.h"
#include "uQelCrd_TrnRows.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

// m_form is const, so an object keeps the form it was built with; every later branch on Totals or
// Turnover reads it.
TEXLQelCrd_TrnReport::TEXLQelCrd_TrnReport(TForm form, QObject *owner, TDataSet *objects, const QString &schema,
                                           TOraSession *session)
    : TEXLBaseQelRep_OthersCards(owner, objects, schema, session), m_form(form)
{
}

QString TEXLQelCrd_TrnReport::SheetName() const
{
    // Totals is tested first, so it wins over Turnover: {Turnover=true, Totals=true} gives
    // "TrnResult", and any totals form uses that one sheet.
    if (m_form.Totals)
        return QStringLiteral("TrnResult");
    return m_form.Turnover ? QStringLiteral("TrnDetail") : QStringLiteral("TrnDetail_Flat");
}

void TEXLQelCrd_TrnReport::CreateComponents()
{
    TEXLBaseQelRep_OthersCards::CreateComponents();
    // AddFieldDefs and AddBands both branch on m_form, which the constructor has already set.
    AddFieldDefs();

    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_CardRep.xlsx"));
    // Init sets the same sheet again after the base Init.
    ExlRep->SetTemplSheet(SheetName());
    AddBands();

    // Only one of the two main procedures is created; the other stays null. GetMainProc and
    // FillDS_Cards choose with the same Totals test, so neither reaches the null one.
    if (m_form.Totals)
        SP_Card_Balance = CardProc(QStringLiteral("SP_Card_Balance"), QStringLiteral("GET_CARD_BALANSE"));
    else
        SP_Card_Trn = CardProc(QStringLiteral("SP_Card_Trn"), QStringLiteral("GET_CARD_TRN"));
    // Created for every form, but FillDS_Cards opens it only when FWrittenBonus is set.
    SP_WrittenBonus_Trn = CardProc(QStringLiteral("SP_WrittenBonus_Trn"), QStringLiteral("WRITTEN_BONUS_TRN"));
}

void TEXLQelCrd_TrnReport::AddFieldDefs()
{
    // The line forms take their layout from QelCardsTrn with a text width of 400. Only the totals
    // layout is defined here.
    if (!m_form.Totals) {
        QelCardsTrn::AddFieldDefs(DS, 400, m_form.Turnover);
        return;
    }
    // AppendTotals fills these 14 fields by position in this order. A field added here needs its
    // value added there at the same place.
    TFieldDefs &defs = DS->FieldDefs();
    defs.Add(QStringLiteral("CLIENT_ID"), ftFloat, 0, true);
    defs.Add(QStringLiteral("WHO"), ftInteger);
    defs.Add(QStringLiteral("FIELD_FOR_FIND"), ftString, 4000);
    defs.Add(QStringLiteral("CLIENT_NAME"), ftString, 300);
    defs.Add(QStringLiteral("GRAPH_NUM"), ftLargeint);
    defs.Add(QStringLiteral("TRN_COUNT"), ftInteger);
    for (const char *name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCOUNT", "AFTER_SUMPRICE", "ID_GROUP"})
        defs.Add(QLatin1String(name), ftFloat);
    defs.Add(QStringLiteral("GROUP_NAME"), ftString, 100);
    defs.Add(QStringLiteral("BONUS"), ftFloat);
    defs.Add(QStringLiteral("card_holder"), ftString, 40);
}

void TEXLQelCrd_TrnReport::AddBands()
{
    TEXLReportBands &bands = ExlRep->Bands();
    // Each band's rows match the cells the before-build handler addresses. For example, the totals
    // detail is row 10, so L10, H10 and D10 are cleared there.
    if (m_form.Totals) {
        bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:L6"));
        bands.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A10:L10"));
        bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A11:L22"));
        return;
    }
    if (!m_form.Turnover) {
        bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:U7"));
        bands.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A11:U11"));
        bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A13:U24"));
        return;
    }
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:U6"));
    // The card group breaks on GRAPH_NUM and closes with GroupFooter1, the only footer of this
    // layout.
    TEXLReportBand *card = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A10:U10"));
    card->SetGroupNumber(1);
    card->SetGroupField(QStringLiteral("GRAPH_NUM"));
    card->SetFooterBand(QStringLiteral("GroupFooter1"));
    // The client group has no footer band. Prepare deletes it when client detail is off.
    TEXLReportBand *client = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader2"), QStringLiteral("A12:U12"));
    client->SetGroupNumber(2);
    client->SetGroupField(QStringLiteral("CLNT_FIELD_FOR_FIND"));
    bands.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A14:U14"));
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A16:U16"))->SetGroupNumber(1);
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A18:U28"));
}

void TEXLQelCrd_TrnReport::DataModuleCreate()
{
    TEXLBaseQelRep_OthersCards::DataModuleCreate();
    // OnBeforeBuild is hooked for every form.
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelCrd_TrnReport::ExlRepBeforeBuild);
    // Only the line forms carry the quantity markers.
    if (m_form.Totals)
        return;
    // The format handler only acts on column U, which exists only in the line layouts; the totals
    // bands end at L.
    ExlRep->OnFormatCell = TEvent<TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int, int, int, TWorksheet *>(
        this, &TEXLQelCrd_TrnReport::ExlRepFormatCell);
}

void TEXLQelCrd_TrnReport::Init()
{
    // ExlReport and the dataset are set before the base Init runs, so that call already sees this
    // report bound to DS.
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_OthersCards::Init();
    ExlRep->SetTemplSheet(SheetName());
}

void TEXLQelCrd_TrnReport::AddCaptionGroups()
{
    TEXLBaseQelRep_OthersCards::AddCaptionGroups();
    // Adds this report's bits to the mask the base call left.
    SetCaptionGroups(CaptionMask() | 0x1E0A);
}

void TEXLQelCrd_TrnReport::Prepare()
{
    TEXLBaseQelRep_OthersCards::Prepare();
    // GroupHeader2 only exists in the grouped form. Without client detail it is dropped, so the
    // lines break by card alone.
    if (Grouped() && !FClientDetail)
        ExlRep->Bands().Delete(QStringLiteral("GroupHeader2"));
}

TCustomOraQuery *TEXLQelCrd_TrnReport::GetMainProc()
{
    // Returns the procedure CreateComponents made for this form, which is never the null one.
    return m_form.Totals ? SP_Card_Balance : SP_Card_Trn;
}

// With the write-offs the rows go by card (and client), the lines also by
// date, so that the write-offs fall among the servicings of their card.
void TEXLQelCrd_TrnReport::AfterCount()
{
    TEXLBaseQelRep_OthersCards::AfterCount();
    if (!FWrittenBonus)
        return;
    // Example: a write-off row appended at the end of DS with GRAPH_NUM 5 sorts into card 5's
    // group, next to that card's rows and, in the line forms, by DATEOF among its servicings.
    if (m_form.Totals)
        DS->SetIndexFieldNames(QStringLiteral("GRAPH_NUM;FIELD_FOR_FIND"));
    else
        DS->SetIndexFieldNames(Clients() ? QStringLiteral("GRAPH_NUM;CLNT_FIELD_FOR_FIND;DATEOF")
                                         : QStringLiteral("GRAPH_NUM;DATEOF"));
}

void TEXLQelCrd_TrnReport::AddLegendFlags()
{
    TEXLBaseQelRep_OthersCards::AddLegendFlags();
    // The write-off legend line is added only in the turnover line form with write-offs on.
    if (m_form.Turnover && FWrittenBonus)
        LegendFlags |= lgBonusMinusPlus;
}

void TEXLQelCrd_TrnReport::ReadOptions()
{
    TEXLBaseQelRep_OthersCards::ReadOptions();
    // Both forms read these two parameters.
    FAllowPOSType = RepParam(QStringLiteral("AllowPOSType"))->GetAsString();
    FSumAmount = RepParam(QStringLiteral("SUMAmount"))->GetAsBoolean();
    // The servicings list reads only its own write-off switch, so FClientDetail keeps its default
    // false there; Clients() is true in that form anyway.
    if (!m_form.Turnover) {
        FWrittenBonus = Option(QStringLiteral("chkRealizedTurnoverBonus0")).toBool();
        return;
    }
    FClientDetail = Option(QStringLiteral("ChBoxClientDetail1")).toBool();
    FWrittenBonus = Option(QStringLiteral("chkRealizedTurnoverBonus")).toBool();
}

void TEXLQelCrd_TrnReport::SetParams_Cards()
{
    TEXLBaseQelRep_OthersCards::SetParams_Cards();
    SetProcParam(QStringLiteral("PTYPETRN"), FAllowPOSType);
    // PGROUP_OF_CLIENT is always 1.0.
    SetProcParam(QStringLiteral("PGROUP_OF_CLIENT"), 1.0);
    // Only GET_CARD_TRN gets P_SEPARATE_IBS_TRN. It is 1.0 only in the servicings list with
    // FUseIBSTrn; turnover by servicing always sends 0.0.
    if (!m_form.Totals)
        SetProcParam(QStringLiteral("P_SEPARATE_IBS_TRN"), !m_form.Turnover && FUseIBSTrn ? 1.0 : 0.0);
}

void TEXLQelCrd_TrnReport::AppendTotals(TDataSet *c, bool amounts, const QString &where)
{
    const auto f = [c](const char *name) { return c->FieldByName(QLatin1String(name))->Value(); };
    QVariantList row;
    // Without client detail the four client fields get 0.0, 0 and two empty strings, so the row
    // keeps its 14 positions.
    if (FClientDetail)
        row << QelCards::Required(c, QStringLiteral("CLIENT_ID"), where) << f("WHO")
            << c->FieldByName(QStringLiteral("FIELD_FOR_FIND"))->AsString() << c->FieldByName(QStringLiteral("CLIENT_NAME"))->AsString();
    else
        row << 0.0 << 0 << QString() << QString();
    row << f("GRAPH_NUM") << f("TRN_COUNT");
    // Write-off rows pass amounts=false and get four null values instead of the amount columns.
    if (amounts)
        row << f("AMOUNT") << f("BEFORE_SUMPRICE") << f("DISCOUNT") << f("AFTER_SUMPRICE");
    else
        row << QVariant() << QVariant() << QVariant() << QVariant();
    row << f("ID_GROUP") << f("GROUP_NAME") << f("BONUS") << f("owner");
    // AppendRecord takes the values by position in the order AddFieldDefs declared.
    DS->AppendRecord(row);
}

void TEXLQelCrd_TrnReport::FillDS_Cards()
{
    TEXLBaseQelRep_OthersCards::FillDS_Cards();
    // Built from the runtime class name, so a form subclass's own name shows in the text passed to
    // the row helpers.
    const QString where = QString::fromLatin1(metaObject()->className()) + QStringLiteral(".FillDS_Cards");
    TOraStoredProc *rows = m_form.Totals ? SP_Card_Balance : SP_Card_Trn;
    // The main cursor is read from its current record on, with no call to First.
    if (m_form.Totals) {
        for (; !rows->Eof(); rows->Next())
            AppendTotals(rows, true, where);
    } else if (!rows->Eof()) {
        // The line rows are written through LinesDS() by QelCardsTrn::TLineRows. An empty cursor
        // skips the helper entirely.
        QelCardsTrn::TLineRows(rows, Clients(), m_form.Turnover, where).AppendAll(LinesDS());
    }
    // Every row is in DS now: the cursor's copy of them goes before the sheet
    // is built from DS.
    rows->Close();
    if (!FWrittenBonus)
        return;
    TOraStoredProc *w = SP_WrittenBonus_Trn;
    // Closed before its parameters are set, so Open runs it with this period and these settings.
    w->Close();
    // SetParamIfAny sets a parameter only if the procedure has it.
    QelCards::SetParamIfAny(w, QStringLiteral("P_BEGINNING"), DT1());
    QelCards::SetParamIfAny(w, QStringLiteral("P_ENDING"), DT2());
    // The totals take one write-off row per card, the lines one per write-off.
    QelCards::SetParamIfAny(w, QStringLiteral("P_IS_GROUPPING"), m_form.Totals ? 1.0 : 0.0);
    QelCards::SetParamIfAny(w, QStringLiteral("P_TYPE_EMITENT"), FAllowPOSType);
    w->Open();
    // Each write-off becomes its own row. AfterCount's index, not the append order, places it.
    for (w->First(); !w->Eof(); w->Next()) {
        if (m_form.Totals)
            AppendTotals(w, false, where);
        else
            QelCardsTrn::AppendWriteOff(DS, w, Clients(), m_form.Turnover, where);
    }
    w->Close();
}

// Every branch returns before the next form's cells, because each form's template has its own cell
// layout.
void TEXLQelCrd_TrnReport::ExlRepBeforeBuild(TEXLReport *)
{
    if (m_form.Totals) {
        // With an option off, its template cell in the totals detail row 10 is emptied: L for
        // bonus, H for quantity, D for the client.
        if (!FWrittenBonus)
            SetRangeValue(QStringLiteral("L10"), QVariant(), false);
        if (!FSumAmount)
            SetRangeValue(QStringLiteral("H10"), QVariant(), false);
        if (!FClientDetail)
            SetRangeValue(QStringLiteral("D10"), QVariant(), false);
        // Quantity cells get the amount format; I:K get the cost format.
        SetNumberFormat(QStringLiteral("H10;H12"), QVariant(), nfkAmount);
        SetNumberFormat(QStringLiteral("I10:K12"), QVariant(), nfkCost);
        return;
    }
    if (!m_form.Turnover) {
        // Without the quantity total, K14 in the summary is emptied.
        if (!FSumAmount)
            SetRangeValue(QStringLiteral("K14"), QVariant(), false);
        SetNumberFormat(QStringLiteral("L11;N11"), QVariant(), nfkCurrency);
        SetNumberFormat(QStringLiteral("M11;M14;P11:Q14"), QVariant(), nfkCost);
        return;
    }
    // Without holders, P10 of the card header is emptied.
    if (!FShowHolders)
        SetRangeValue(QStringLiteral("P10"), QVariant(), false);
    if (!FSumAmount) {
        // Both the card footer (row 16) and the summary (row 18) lose their quantity cell.
        SetRangeValue(QStringLiteral("K16"), QVariant(), false);
        SetRangeValue(QStringLiteral("K18"), QVariant(), false);
    }
    SetNumberFormat(QStringLiteral("L14;N14"), QVariant(), nfkCurrency);
    SetNumberFormat(QStringLiteral("M14:M18;P14:Q18"), QVariant(), nfkCost);
}

// Column U of the detail, footer and summary rows carries the template's
// marker: "1" gives the quantity in K the cost digits, anything else the
// amount digits.
void TEXLQelCrd_TrnReport::ExlRepFormatCell(TEXLReport *, TEXLReportBand *, const QVariant &value, const TCellRef &, int col,
                                            int reportRow, int templateRow, TWorksheet *sheet)
{
    // Static, so the column index is computed once and shared by every instance.
    static const int marker = ColumnIndex(QStringLiteral("U"));
    if (col != marker)
        return;
    // The marker rows follow the bands. In turnover they are the detail (14), the card footer (16)
    // and the summary's first row (18). In the list they are the detail (11) and row 14 inside the
    // summary (13:24).
    const bool markerRow = m_form.Turnover ? templateRow == 14 || templateRow == 16 || templateRow == 18
                                           : templateRow == 11 || templateRow == 14;
    if (!markerRow)
        return;
    // FormatQuantity gets both formats and picks between them from the marker value for the
    // quantity cell of that report row.
    QelCardsTrn::FormatQuantity(*sheet, reportRow, value, NumberFormatOf(nfkCost), NumberFormatOf(nfkAmount));
}

void TEXLQelCrd_TrnReport::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    // The base runs first, then the form's columns are shown or hidden.
    TEXLBaseQelRep_OthersCards::DoAfterBuild(report, sheet, colCount, rowCount);
    if (m_form.Totals) {
        // A zero width hides a column without shifting the ones to its right, so the other column
        // letters stay valid.
        if (FClientDetail)
            AutoFitColumn(QStringLiteral("D"));
        else
            sheet->SetColumnWidth(ColumnIndex(QStringLiteral("D")), 0);
        if (!FShowHolders)
            sheet->SetColumnWidth(ColumnIndex(QStringLiteral("F")), 0);
        if (!FWrittenBonus)
            sheet->SetColumnWidth(ColumnIndex(QStringLiteral("L")), 0);
        if (!FSumAmount)
            sheet->SetColumnWidth(ColumnIndex(QStringLiteral("H")), 0);
        // The totals return before column U is cleared; their bands end at L.
        return;
    }
    if (m_form.Turnover) {
        if (!FShowPOSAddress)
            sheet->SetColumnWidth(ColumnIndex(QStringLiteral("H")), 0);
    } else {
        // The list form autofits D through S instead of hiding a column.
        sheet->AutoFitColumns(ColumnIndex(QStringLiteral("D")), ColumnIndex(QStringLiteral("S")));
    }
    // The markers have done their work.
    sheet->ClearColumn(ColumnIndex(QStringLiteral("U")));
}
