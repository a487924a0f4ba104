/*
 * Builds an Excel report of daily card servicings, with one line per card and point of service and
 * one column per day of the period. FillDS_Pos copies each object's cursor rows into the narrow
 * set dsTmp. Just before the build, ExlRepBeforeBuild drops the unused group header, widens the
 * report and template sheets by a column per extra day, stretches the band ranges and calls Pivot,
 * which rebuilds DS with a DATEOF_i/CNT_i pair per day. Prepare must run before any fill, because
 * it fixes m_days and m_firstDay, which DefineFields, ShapeSheet, Pivot and DoAfterBuild all read.
 */
#include "uEXLQelRep_CountTrnCardsMore2.h"

#include "uEXLOperation.h"
#include "uItemID.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraParam.h"
#include "ora/OraStoredProc.h"
#include "rtl/DateTime.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

#include <cmath>
#include <vector>

namespace {

// Day 1's column in both the template and the built sheet; every later day is inserted right after
// it, at column F.
constexpr int kFirstDayCol = 5; // E
constexpr int kMonthRow = 6;
constexpr int kDayRow = 7;

// Excel's edge, line and weight constants.
constexpr int kEdgeLeft = 7;
constexpr int kEdgeTop = 8;
constexpr int kEdgeBottom = 9;
constexpr int kEdgeRight = 10;
constexpr int kContinuous = 1;
constexpr int kThin = 2;

// A date-time's nearest whole day number, a half going to the even one.
double RoundDay(const QDateTime &dt)
{
    return std::nearbyint(DateTimeToDouble(dt));
}

} // namespace

void TEXLQelRep_CountTrnCardsMore2::CreateComponents()
{
    TEXLBaseQelRep_POS::CreateComponents();
    dsTmp = new TClientDataSet(this);
    dsTmp->SetName(QStringLiteral("dsTmp"));
    // With m_days still at its start value of 1, DS gets only DATEOF_1 and CNT_1 here; Prepare
    // redefines both sets for the real period.
    DefineFields();

    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_PosRep.xlsx"));
    ExlRep->SetTemplSheet(QStringLiteral("CountTrnCardsMore2"));
    TEXLReportBands &bands = ExlRep->Bands();
    // The ranges end at G, the template's width with its single day column E; ExlRepBeforeBuild
    // resets them to the widened last column.
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:G8"));
    bands.Add(xlrbtDetail, QStringLiteral("MasterData"), QStringLiteral("A10:G10"));
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A14:G19"));
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A13:G13"))->SetGroupNumber(1);
    // Both headers take rows A8:G9 and the same footer; ExlRepBeforeBuild deletes one, keeping
    // GroupHeader1 (by ID) when FGroupBy is 1 and GroupHeader2 (by GRAPH_NUM) otherwise.
    TEXLReportBand *byPos = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A8:G9"));
    byPos->SetGroupNumber(1);
    byPos->SetGroupField(QStringLiteral("ID"));
    byPos->SetFooterBand(QStringLiteral("GroupFooter1"));
    TEXLReportBand *byCard = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader2"), QStringLiteral("A8:G9"));
    byCard->SetGroupNumber(2);
    byCard->SetGroupField(QStringLiteral("GRAPH_NUM"));
    byCard->SetFooterBand(QStringLiteral("GroupFooter1"));

    SP_CARD_TRN_ITEMS = new TOraStoredProc(this);
    SP_CARD_TRN_ITEMS->SetName(QStringLiteral("SP_CARD_TRN_ITEMS"));
    SP_CARD_TRN_ITEMS->SetSession(MainSession);
    SP_CARD_TRN_ITEMS->SetStoredProcName(QStringLiteral("xxxx.QEL_REPORT_PACK.GET_POS_CARD_TRN_MORE2"));
}

void TEXLQelRep_CountTrnCardsMore2::DataModuleCreate()
{
    TEXLBaseQelRep_POS::DataModuleCreate();
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelRep_CountTrnCardsMore2::ExlRepBeforeBuild);
}

void TEXLQelRep_CountTrnCardsMore2::Init()
{
    ExlReport = ExlRep;
    // The data set is bound before the base Init, and the sheet is set again after it, so this
    // report's sheet is the one in force when Init returns.
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_POS::Init();
    ExlRep->SetTemplSheet(QStringLiteral("CountTrnCardsMore2"));
}

void TEXLQelRep_CountTrnCardsMore2::AddCaptionGroups()
{
    TEXLBaseQelRep_POS::AddCaptionGroups();
    SetCaptionGroups(CaptionMask() | 0x1F0A);
}

TCustomOraQuery *TEXLQelRep_CountTrnCardsMore2::GetMainProc()
{
    return SP_CARD_TRN_ITEMS;
}

// DS: the card and point of service, then a date and a count per day; dsTmp:
// one row per cursor row.
void TEXLQelRep_CountTrnCardsMore2::DefineFields()
{
    // The cast gives the braced list one element type. Each set is closed and its fields and
    // definitions cleared, so the call can repeat with a new day count.
    for (TClientDataSet *ds : {static_cast<TClientDataSet *>(DS), dsTmp}) {
        ds->Close();
        ds->ClearFields();
        ds->FieldDefs().Clear();
        ds->FieldDefs().Add(QStringLiteral("ID"), ftFloat);
        ds->FieldDefs().Add(QStringLiteral("NAME"), ftString, 120);
        ds->FieldDefs().Add(QStringLiteral("GRAPH_NUM"), ftString, kCardNumberWidth);
    }
    // The day pairs follow the three shared fields in order, so day k's date and count sit at
    // positions 3+2(k-1) and 4+2(k-1), which Pivot writes; for k=2 that is 5 and 6.
    for (int i = 1; i <= m_days; ++i) {
        DS->FieldDefs().Add(QStringLiteral("DATEOF_%1").arg(i), ftDate);
        DS->FieldDefs().Add(QStringLiteral("CNT_%1").arg(i), ftInteger);
    }
    dsTmp->FieldDefs().Add(QStringLiteral("DATEOF"), ftDate);
    dsTmp->FieldDefs().Add(QStringLiteral("CNT"), ftInteger);
}

void TEXLQelRep_CountTrnCardsMore2::Prepare()
{
    // Both ends are rounded to whole days first. Example: DT1 on the 1st at 00:00 and DT2 on the
    // 3rd at 23:59 round to the 1st and the 4th, giving 3 days. Equal rounded ends give 0, which
    // is raised to 1 so there is one day column.
    m_days = int(RoundDay(DT2()) - RoundDay(DT1()));
    if (m_days == 0)
        m_days = 1;
    m_firstDay = DoubleToDateTime(RoundDay(DT1())).date();
    DefineFields();
    DS->CreateDataSet();
    dsTmp->CreateDataSet();
    TEXLBaseQelRep_POS::Prepare();
}

void TEXLQelRep_CountTrnCardsMore2::SetItemParams(TDBItem *item)
{
    SetProcParam(QStringLiteral("PGRP_BY"), int(FGroupBy));
    SetProcParam(QStringLiteral("PCNT_DIF"), FCntDif);
    TEXLBaseQelRep_POS::SetItemParams(item);
}

void TEXLQelRep_CountTrnCardsMore2::FillDS_Pos(TDBItem *item)
{
    const QVariant id = item->ID().toList().value(0);
    TOraStoredProc *c = SP_CARD_TRN_ITEMS;
    // Values go in dsTmp's field order: ID, NAME, GRAPH_NUM, DATEOF (date part only) and CNT.
    // dsTmp is not emptied here, so it gathers every object's rows until Pivot.
    for (c->First(); !c->Eof(); c->Next())
        dsTmp->AppendRecord({id, item->GetCaption(), c->FieldByName(QStringLiteral("GRAPH_NUM"))->AsString(),
                             c->FieldByName(QStringLiteral("DATEOF"))->AsDateTime().date(),
                             c->FieldByName(QStringLiteral("CNT_PER_DAY"))->AsInteger()});
    // A placeholder, so that the report counts as having data; the build drops it.
    if (!dsTmp->IsEmpty())
        DS->AppendRecord({1, QStringLiteral("1"), QStringLiteral("1")});
}

void TEXLQelRep_CountTrnCardsMore2::ExlRepBeforeBuild(TEXLReport *)
{
    TEXLReportBands &bands = ExlRep->Bands();
    // Only one group level stays, and the ranges table below names the same kept header.
    bands.Delete(FGroupBy == 1 ? QStringLiteral("GroupHeader2") : QStringLiteral("GroupHeader1"));
    for (TWorksheet *sheet : {ExlRep->ReportSheet(), ExlRep->TemplateSheet()})
        if (sheet)
            ShapeSheet(sheet);
    // Days 2 to m_days are inserted before the template's column F, pushing G right by m_days-1.
    // Example: m_days = 3 gives column 9, which is I.
    const QString last = ColumnToStr(m_days + 6);
    const struct {
        const char *Band;
        int First;
        int Last;
    } ranges[] = {{"Title", 1, 8}, {FGroupBy == 1 ? "GroupHeader1" : "GroupHeader2", 8, 9}, {"MasterData", 10, 10},
                  {"GroupFooter1", 13, 13}, {"Summary", 14, 19}};
    for (const auto &r : ranges)
        if (TEXLReportBand *band = bands.FindBand(QLatin1String(r.Band)))
            band->SetRange(QStringLiteral("A%1:%2%3").arg(r.First).arg(last).arg(r.Last));
    Pivot();
}

// The kept variant of the grouping at rows 6 to 14, and a column per day.
void TEXLQelRep_CountTrnCardsMore2::ShapeSheet(TWorksheet *sheet)
{
    sheet->DeleteRows(FGroupBy == 1 ? 15 : 6, 9);
    sheet->SetText(kMonthRow, kFirstDayCol, QString());
    sheet->SetText(kDayRow, kFirstDayCol, FormatDateTime(QStringLiteral("dd"), DT1()));
    const int f = kFirstDayCol + 1;
    // Columns go in from the last day down, each at F, so earlier days push later ones right.
    // Example, m_days = 3: day 3 lands at F, then day 2 goes in at F and moves it to G, which
    // leaves E, F and G for days 1 to 3. With one day the loop does not run.
    for (int i = m_days; i >= 2; --i) {
        sheet->InsertColumns(f, 1);
        for (const int row : {kMonthRow, kDayRow}) {
            TCellRange cell;
            cell.row1 = cell.row2 = row;
            cell.col1 = cell.col2 = f;
            for (const int edge : {kEdgeBottom, kEdgeLeft, kEdgeTop, kEdgeRight})
                sheet->SetBorder(TRangeList{cell}, edge, kContinuous, kThin);
        }
        // The new column is always F, so these borders frame its cells in rows 9 and 13.
        sheet->SetBorder(QStringLiteral("F9"), kEdgeBottom, kContinuous, kThin);
        sheet->SetBorder(QStringLiteral("F13"), kEdgeTop, kContinuous, kThin);
        sheet->SetText(kMonthRow, f, QString());
        sheet->SetText(kDayRow, f, FormatDateTime(QStringLiteral("dd"), QDateTime(Day(i), QTime(0, 0))));
        // The band references go into the template only: the builder writes
        // the sheet from the template's bands, and a reference left on the
        // written sheet would stay, unresolved, in whatever row the build puts there.
        if (sheet == ExlRep->TemplateSheet()) {
            sheet->SetText(10, f, QStringLiteral("#DS.CNT_%1").arg(i));
            sheet->SetText(13, f, QStringLiteral("#SUM(DS.CNT_%1)").arg(i));
        }
    }
}

// One DS row per card and point of service, in the order of the grouping, with
// each day's count in that day's fields; rows dated outside the period's days
// are left out.
void TEXLQelRep_CountTrnCardsMore2::Pivot()
{
    // Sorting in the grouping's order keeps each card and point-of-service pair together, so a
    // change of either key starts a new line; putting DATEOF last orders each line's days.
    dsTmp->SetIndexFieldNames(FGroupBy == 0 ? QStringLiteral("GRAPH_NUM;ID;DATEOF") : QStringLiteral("ID;GRAPH_NUM;DATEOF"));
    DS->Close();
    // Recreating DS drops the placeholder lines that FillDS_Pos appended.
    DS->CreateDataSet();
    const double first = DateToDouble(m_firstDay);
    std::vector<QVariantList> rows;
    QString lastCard = QStringLiteral("0");
    int lastId = 0;
    for (dsTmp->First(); !dsTmp->Eof(); dsTmp->Next()) {
        const QDate day = dsTmp->FieldByName(QStringLiteral("DATEOF"))->AsDateTime().date();
        // k is the 1-based day column. Example with m_firstDay the 1st and 3 days: a row of the
        // 2nd gives 2, a row of the day before the 1st gives 0 and is moved to 1, and a row of the
        // 4th gives 4 and is skipped.
        int k = int(std::nearbyint(DateToDouble(day)) - first) + 1;
        if (k == 0)
            k = 1;
        if (k < 1 || k > m_days)
            continue;
        const QString card = dsTmp->FieldByName(QStringLiteral("GRAPH_NUM"))->AsString();
        const int id = dsTmp->FieldByName(QStringLiteral("ID"))->AsInteger();
        if (rows.empty() || card != lastCard || id != lastId) {
            QVariantList row{dsTmp->FieldByName(QStringLiteral("ID"))->Value(),
                             dsTmp->FieldByName(QStringLiteral("NAME"))->AsString(), card};
            // Every day pair starts null, so a day without a cursor row stays empty in its column.
            for (int i = 0; i < 2 * m_days; ++i)
                row << QVariant();
            rows.push_back(row);
            lastCard = card;
            lastId = id;
        }
        rows.back()[3 + 2 * (k - 1)] = day;
        rows.back()[4 + 2 * (k - 1)] = dsTmp->FieldByName(QStringLiteral("CNT"))->AsInteger();
    }
    for (const QVariantList &row : rows)
        DS->AppendRecord(row);
    dsTmp->Close();
}

// Month headings over the day columns: one merged heading per calendar month
// of the period, showing a date of that month (the period's begin for the
// first, its end for the last, the month's first day between them).
void TEXLQelRep_CountTrnCardsMore2::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLBaseQelRep_POS::DoAfterBuild(report, sheet, colCount, rowCount);
    int start = 1;
    while (start <= m_days) {
        const QDate month = Day(start);
        int end = start;
        // A run of days ends where the month number changes. Example: 4 days from Jan 30 give days
        // 1-2 (E:F, showing DT1) and days 3-4 (G:H, showing DT2); a one-day run stays unmerged.
        while (end < m_days && Day(end + 1).month() == month.month())
            ++end;
        const int col1 = kFirstDayCol + start - 1;
        const int col2 = kFirstDayCol + end - 1;
        if (col2 > col1) {
            TCellRange range;
            range.row1 = range.row2 = kMonthRow;
            range.col1 = col1;
            range.col2 = col2;
            sheet->Merge(range);
        }
        // When a single run spans the whole period, DT1 is shown, since start == 1 is tested
        // first.
        const QDateTime shown = start == 1         ? DT1()
                                : end == m_days    ? DT2()
                                                   : QDateTime(QDate(month.year(), month.month(), 1), QTime(0, 0));
        sheet->SetValue(kMonthRow, col1, shown);
        start = end + 1;
    }
}
