/*
 * Builds a detail report of each client's servicings and prize write-offs, grouped by client and
 * then by kind of row, with summary totals per kind and an optional table of sums per service.
 * ProcessItem runs the base item processing twice per client, and FPass switches GetMainProc and
 * FillItemData between the servicing and write-off cursors. Each appended row is added to the
 * totals of its pass, and the counts of rows and distinct cards go into report dictionary entries.
 * During the build, summary cells are supplied from FSummaryCells, the service table is computed
 * once from the whole data set, and unused rows are hidden.
 */
#include "uEXLQelAmnt_Trn_PrizeTrn_Details.h"

#include "uEXLOperation.h"
#include "uItemID.h"
#include "uParams.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraParam.h"
#include "ora/OraStoredProc.h"
#include "rtl/Rounding.h"
#include "xls/BandReport.h"
#include "xls/CellAddress.h"
#include "xls/Worksheet.h"

#include <QLocale>

#include <algorithm>

namespace {

constexpr int kColJ = 10;
constexpr int kColK = 11;
constexpr int kColP = 16;
constexpr int kColT = 20;
// These are template rows of the summary band: the servicing totals, the write-off totals, the
// service table of kServiceTableRows rows, and its first line. The overflow line sits at row 34 +
// 15 = 49 and gathers every service past the first 15.
constexpr int kTrnTotalsRow = 23;
constexpr int kPrizeTotalsRow = 27;
constexpr int kServiceTableRow = 32;
constexpr int kServiceTableRows = 19;
constexpr int kFirstLineRow = 34;
constexpr int kOverflowLine = 15;
constexpr int kOverflowRow = kFirstLineRow + kOverflowLine;
constexpr int kLastMainServiceRow = 51;

const QString kSummaryBand = QStringLiteral("Summary");

bool IsSummary(const TEXLReportBand *band)
{
    return band && band->BandType() == xlrbtSummary;
}

// True for the cells of the service lines: template rows 34 to 49 and columns J to P, the seven
// entries of a summary row.
bool InServiceLines(int templateRow, int col)
{
    return templateRow >= kFirstLineRow && templateRow <= kOverflowRow && col >= kColJ && col <= kColP;
}

// "0,.00": two decimals with thousands grouped, in invariant form.
QString OverflowNumber(double value)
{
    // Grouping needs DefaultNumberOptions, because the C locale omits the group separator by
    // default; for example, 1234.5 gives "1,234.50".
    QLocale locale(QLocale::C);
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale.toString(value, 'f', 2);
}

// Makes a stored procedure owned by owner, on session, with the given object name and procedure
// name.
TOraStoredProc *MakeProc(QObject *owner, TOraSession *session, const char *name, const char *proc)
{
    auto *sp = new TOraStoredProc(owner);
    sp->SetName(QLatin1String(name));
    sp->SetSession(session);
    sp->SetStoredProcName(QLatin1String(proc));
    return sp;
}

} // namespace

void TEXLQelAmnt_Trn_PrizeTrn_Details::CreateComponents()
{
    TEXLBaseQelRep_Amount::CreateComponents();
    struct TDef {
        const char *Name;
        TFieldType Type;
        int Size;
    };
    // FillServicings and FillWriteOffs append their values in this order by position; TypeTrn is 0
    // for servicings and 1 for write-offs, and it is the field of the second group.
    const TDef defs[] = {{"ID_CLIENT_CLOB", ftInteger, 0}, {"CLIENT_FULLNAME", ftString, 100}, {"TypeTrn", ftInteger, 0},
                         {"TypeTrnName", ftString, 30},    {"DATEOF", ftDateTime, 0},          {"GRAPH_NUM", ftLargeint, 0},
                         {"POS_FULLNAME", ftString, 100},  {"ID_SERVICE", ftFloat, 0},         {"SERVICE", ftString, 400},
                         {"AMOUNT", ftFloat, 0},           {"BASE_PRICE", ftFloat, 0},         {"BEFORE_SUMPRICE", ftFloat, 0},
                         {"AFTER_SUMPRICE", ftFloat, 0},   {"DISCOUNT", ftFloat, 0},           {"FIELD_FOR_FIND", ftString, 100},
                         {"ADDRESS", ftString, 500},       {"PHONE", ftString, 100},           {"TERMINAL", ftFloat, 0},
                         {"TERMINALBONUS", ftFloat, 0},    {"CURRENTBONUS", ftFloat, 0},       {"CardCount", ftInteger, 0},
                         {"FAX", ftString, 20}};
    for (const TDef &def : defs)
        DS->FieldDefs().Add(QLatin1String(def.Name), def.Type, def.Size);

    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_AmountRep.xlsx"));
    ExlRep->SetTemplSheet(QStringLiteral("Trn_PrizeTrn_Details"));
    TEXLReportBands &bands = ExlRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:T6"));
    TEXLReportBand *client = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A9:T10"));
    client->SetGroupNumber(1);
    client->SetGroupField(QStringLiteral("FIELD_FOR_FIND"));
    client->SetFooterBand(QStringLiteral("GroupFooter1"));
    TEXLReportBand *kind = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader2"), QStringLiteral("A11:T12"));
    kind->SetGroupNumber(2);
    kind->SetGroupField(QStringLiteral("TypeTrn"));
    kind->SetFooterBand(QStringLiteral("GroupFooter2"));
    bands.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A14:T14"));
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter2"), QStringLiteral("A16:T19"))->SetGroupNumber(2);
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A21:T21"))->SetGroupNumber(1);
    bands.Add(xlrbtSummary, kSummaryBand, QStringLiteral("A22:T61"));
    // The four count entries start as "0" and keep that until a pass sets them.
    for (const char *entry : {"AllCardCount", "AllPrizeCardCount", "AllTrnCount", "AllPrizeTrnCount"})
        ExlRep->Dictionary().Add(QLatin1String(entry), QStringLiteral("0"));

    ospMainService = MakeProc(this, MainSession, "ospMainService", "xxxx.PARAM_PACK.MAIN_SERVICE");
    SP_CLIENT_PRIZETRN = MakeProc(this, MainSession, "SP_CLIENT_PRIZETRN", "xxxx.QEL_CLIENT_PACK.GET_CLIENT_PRIZETRN");
    SP_CLIENT_TRN = MakeProc(this, MainSession, "SP_CLIENT_TRN", "xxxx.QEL_CLIENT_PACK.GET_CLIENT_TRN");

    // Both totals rows start with 0 sums and empty J and L cells; K starts at 0 but becomes empty
    // from the first added row on when SUMAmount is off.
    for (TSummaryRow *totals : {&FSummaryCells[kTrnTotals], &FSummaryCells[kPrizeTotals]})
        *totals = {QVariant(), 0.0, QVariant(), 0.0, 0.0, 0.0, 0.0};
}

void TEXLQelAmnt_Trn_PrizeTrn_Details::DataModuleCreate()
{
    TEXLBaseQelRep_Amount::DataModuleCreate();
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelAmnt_Trn_PrizeTrn_Details::ExlRepBeforeBuild);
    ExlRep->OnSetCellValue = TEvent<TEXLReport *, TEXLReportBand *, int, int, QVariant &>(
        this, &TEXLQelAmnt_Trn_PrizeTrn_Details::ExlRepSetCellValue);
    ExlRep->OnFormatCell = TEvent<TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int, int, int, TWorksheet *>(
        this, &TEXLQelAmnt_Trn_PrizeTrn_Details::ExlRepFormatCell);
}

void TEXLQelAmnt_Trn_PrizeTrn_Details::Init()
{
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_Amount::Init();
    ExlRep->SetTemplSheet(QStringLiteral("Trn_PrizeTrn_Details"));
}

// Each client twice: its servicings, then its prize write-offs, so that all
// servicing rows of a client precede its write-off rows.
bool TEXLQelAmnt_Trn_PrizeTrn_Details::ProcessItem(TDBItem *item)
{
    // GetMainProc answers by FPass, so FPass is set before each base call; only the write-off
    // pass's result is returned.
    FPass = TPass::Servicing;
    TEXLBaseQelRep_Amount::ProcessItem(item);
    FPass = TPass::WriteOff;
    return TEXLBaseQelRep_Amount::ProcessItem(item);
}

TCustomOraQuery *TEXLQelAmnt_Trn_PrizeTrn_Details::GetMainProc()
{
    return FPass == TPass::Servicing ? SP_CLIENT_TRN : SP_CLIENT_PRIZETRN;
}

void TEXLQelAmnt_Trn_PrizeTrn_Details::AddCaptionGroups()
{
    TEXLBaseQelRep_Amount::AddCaptionGroups();
    SetCaptionGroups(CaptionMask() | 0xA88);
}

void TEXLQelAmnt_Trn_PrizeTrn_Details::AddLegendFlags()
{
    TEXLBaseQelRep_Amount::AddLegendFlags();
    LegendFlags |= lgPOS;
}

void TEXLQelAmnt_Trn_PrizeTrn_Details::ReadOptions()
{
    TEXLBaseQelRep_Amount::ReadOptions();
    FSumAmount = RepParam(QStringLiteral("SUMAmount"))->GetAsBoolean();
    FSrvTotal = RepParam(QStringLiteral("SRVTotal"))->GetAsBoolean();
    if ((FClientInfoMask & 1) == 0)
        if (TEXLReportBand *header = ExlRep->Bands().FindBand(QStringLiteral("GroupHeader1")))
            header->SetRange(ShiftRangeLastRow(header->Range(), -1));
}

void TEXLQelAmnt_Trn_PrizeTrn_Details::SetItemParams(TDBItem *item)
{
    TEXLBaseQelRep_Amount::SetItemParams(item);
    SetProcParam(QStringLiteral("PBONUS_INFO"), 1);
}

bool TEXLQelAmnt_Trn_PrizeTrn_Details::FillItemData(TDBItem *item)
{
    const bool result = TEXLBaseQelRep_Amount::FillItemData(item);
    // Cards are counted per client and pass, so FCards starts empty on each call.
    FCards.clear();
    if (FPass == TPass::Servicing)
        FillServicings(item);
    else
        FillWriteOffs(item);
    return result;
}

int TEXLQelAmnt_Trn_PrizeTrn_Details::CountCard(qint64 card)
{
    // A linear search over the cards seen so far; the result is the number of distinct cards, so
    // cards 5, 7, 5 give 1, 2, 2.
    const auto known = std::find_if(FCards.begin(), FCards.end(), [card](const auto &entry) { return entry.first == card; });
    if (known != FCards.end())
        ++known->second;
    else
        FCards.emplace_back(card, 1);
    return int(FCards.size());
}

// Adds the row just appended to the totals of its pass.
void TEXLQelAmnt_Trn_PrizeTrn_Details::AddToTotals(TSummaryRow &totals)
{
    const auto value = [this](const char *name) { return DS->FieldByName(QLatin1String(name))->AsFloat(); };
    // J and L hold no totals and are emptied on every row.
    totals[0] = QVariant();
    totals[2] = QVariant();
    // Running totals exact to their columns' scale: quantity the quantity digits, money 2.
    totals[1] = FSumAmount ? QVariant(RoundToScale(totals[1].toDouble() + value("AMOUNT"), QuantityDigits())) : QVariant();
    // For example, adding 0.1 and then 0.2 yields 0.3 at scale 2, not the drifting double sum.
    totals[3] = RoundToScale(totals[3].toDouble() + value("BEFORE_SUMPRICE"), 2);
    totals[4] = RoundToScale(totals[4].toDouble() + value("DISCOUNT"), 2);
    totals[5] = RoundToScale(totals[5].toDouble() + value("AFTER_SUMPRICE"), 2);
    totals[6] = RoundToScale(totals[6].toDouble() + value("TERMINALBONUS"), 2);
}

void TEXLQelAmnt_Trn_PrizeTrn_Details::FillServicings(TDBItem *item)
{
    TOraStoredProc *c = SP_CLIENT_TRN;
    const auto f = [c](const char *name) { return c->FieldByName(QLatin1String(name))->Value(); };
    for (; !c->Eof(); c->Next()) {
        // The CardCount of a row is the running count of this client's distinct cards in this
        // pass, including its own card.
        const int cards = CountCard(c->FieldByName(QStringLiteral("GRAPH_NUM"))->AsLargeInt());
        DS->AppendRecord({qRound64(item->GetID()), item->GetCaption(), 0, QString(), f("DATEOF"), f("GRAPH_NUM"),
                          f("POS_FULLNAME"), f("ID_SERVICE"), f("SERVICE"), f("AMOUNT"), f("BASE_PRICE"),
                          f("BEFORE_SUMPRICE"), f("AFTER_SUMPRICE"), f("DISCOUNT"), ClientItemValue(item, 3),
                          ClientItemValue(item, 4), PhoneText(ClientItemValue(item, 5).toString()), f("TERMINAL"),
                          f("TERMINALBONUS"), f("CURRENTBONUS"), cards, FaxText(ClientItemValue(item, 7).toString())});
        AddToTotals(FSummaryCells[kTrnTotals]);
    }
    // The cursor's RecordCount is added as the pass's row count, and the dictionary gets the
    // running totals over all clients after each client.
    FTrnCount += c->RecordCount();
    FTrnCardCount += int(FCards.size());
    ExlRep->Dictionary().FieldByName(QStringLiteral("AllTrnCount"))->SetText(QString::number(FTrnCount));
    ExlRep->Dictionary().FieldByName(QStringLiteral("AllCardCount"))->SetText(QString::number(FTrnCardCount));
}

// A write-off of b bonus points is a row of b units at the price 1, without
// discount, that takes b off the bonus.
void TEXLQelAmnt_Trn_PrizeTrn_Details::FillWriteOffs(TDBItem *item)
{
    TOraStoredProc *c = SP_CLIENT_PRIZETRN;
    const auto f = [c](const char *name) { return c->FieldByName(QLatin1String(name))->Value(); };
    const QString kindName = ResStr(rstr_BonusServicing);
    for (; !c->Eof(); c->Next()) {
        const double b = c->FieldByName(QStringLiteral("TERMINALBONUS"))->AsFloat();
        const int cards = CountCard(c->FieldByName(QStringLiteral("GRAPH_NUM"))->AsLargeInt());
        // For example, b = 150 gives AMOUNT 150, BASE_PRICE 1, BEFORE_SUMPRICE and AFTER_SUMPRICE
        // 150, DISCOUNT 0, ID_SERVICE 0 and TERMINALBONUS -150; TypeTrn 1 puts the row in its
        // client's second group.
        DS->AppendRecord({qRound64(item->GetID()), item->GetCaption(), 1, kindName, f("DATEOF"), f("GRAPH_NUM"),
                          f("POS_FULLNAME"), 0, f("PRIZE_NAME"), b, 1, b, b, 0, ClientItemValue(item, 3),
                          ClientItemValue(item, 4), PhoneText(ClientItemValue(item, 5).toString()), f("TERMINAL"), -b,
                          f("CURRENTBONUS"), cards, FaxText(ClientItemValue(item, 7).toString())});
        AddToTotals(FSummaryCells[kPrizeTotals]);
    }
    FPrizeTrnCount += c->RecordCount();
    FPrizeCardCount += int(FCards.size());
    ExlRep->Dictionary().FieldByName(QStringLiteral("AllPrizeTrnCount"))->SetText(QString::number(FPrizeTrnCount));
    ExlRep->Dictionary().FieldByName(QStringLiteral("AllPrizeCardCount"))->SetText(QString::number(FPrizeCardCount));
}

// DS in the order of service name and ID; a line starts wherever that pair
// changes, so write-offs (ID 0) and services that share a name keep lines and
// sums of their own. The index of DS is put back afterwards.
void TEXLQelAmnt_Trn_PrizeTrn_Details::ComputeServiceLines()
{
    // Marked done first, so the cell value hook does not compute the table again once the
    // before-build hook has.
    FServiceLinesDone = true;
    FOverflowCount = 0;
    for (int line = 0; line < kServiceLines; ++line) {
        FSummaryCells[size_t(line)].fill(QVariant());
        FLineSet[size_t(line)] = false;
    }
    struct TGroup {
        QString Service;
        double Sums[5] = {0, 0, 0, 0, 0};
    };
    std::vector<TGroup> groups;
    const QString oldIndex = DS->IndexFieldNames();
    // Indexing on service name and then ID makes the rows of one pair adjacent, so a single pass
    // finds each group.
    DS->SetIndexFieldNames(QStringLiteral("SERVICE;ID_SERVICE"));
    const auto field = [this](const char *name) { return DS->FieldByName(QLatin1String(name)); };
    TField *const service = field("SERVICE");
    TField *const id = field("ID_SERVICE");
    TField *const sums[5] = {field("AMOUNT"), field("BEFORE_SUMPRICE"), field("DISCOUNT"), field("AFTER_SUMPRICE"),
                             field("TERMINALBONUS")};
    QString lastService;
    qint64 lastId = 0;
    for (DS->First(); !DS->Eof(); DS->Next()) {
        // ID_SERVICE is a float field, so it is rounded to compare as an integer.
        const qint64 serviceId = qRound64(id->AsFloat());
        if (groups.empty() || service->AsString() != lastService || serviceId != lastId)
            groups.push_back({service->AsString()});
        lastService = service->AsString();
        lastId = serviceId;
        for (int i = 0; i < 5; ++i)
            groups.back().Sums[i] = RoundToScale(groups.back().Sums[i] + sums[i]->AsFloat(), i == 0 ? QuantityDigits() : 2);
    }
    DS->SetIndexFieldNames(oldIndex);
    // After the index is restored, the cursor ends on the first record.
    DS->First();

    int line = 0;
    for (const TGroup &group : groups) {
        const double *s = group.Sums;
        if (line < kOverflowLine) {
            FSummaryCells[size_t(line)] = {group.Service, s[0], QVariant(), s[1], s[2], s[3], s[4]};
            FLineSet[size_t(line)] = true;
            ++line;
            continue;
        }
        ++FOverflowCount;
        TSummaryRow &overflow = FSummaryCells[kOverflowLine];
        FLineSet[kOverflowLine] = true;
        // Each overflow group adds a text line to every column except L: its name to J and its
        // five sums, as grouped numbers, to K and M to P. Three groups, for example, give
        // three-line texts.
        overflow[0] = overflow[0].toString() + group.Service + u'\n';
        overflow[2] = QVariant();
        const int columns[] = {1, 3, 4, 5, 6};
        for (int i = 0; i < 5; ++i)
            overflow[size_t(columns[i])] = overflow[size_t(columns[i])].toString() + OverflowNumber(s[i]) + u'\n';
    }
}

void TEXLQelAmnt_Trn_PrizeTrn_Details::ExlRepBeforeBuild(TEXLReport *)
{
    // The main service caption is read before the build, because ExlRepFormatCell compares column
    // J values with it.
    FMainServiceName = MainServiceCaption(ospMainService);
    SetNumberFormat(QStringLiteral("L14"), QVariant(), nfkCurrency);
    SetNumberFormat(QStringLiteral("M14:O23"), QVariant(), nfkCost);
    SetNumberFormat(QStringLiteral("K23"), QVariant(), nfkAmount);
    SetNumberFormat(QStringLiteral("M34:O49"), QVariant(), nfkCost);
    // With SRVTotal, the service table is computed from the complete data set before any summary
    // cell asks for it.
    if (FSrvTotal)
        ComputeServiceLines();
}

void TEXLQelAmnt_Trn_PrizeTrn_Details::ExlRepSetCellValue(TEXLReport *, TEXLReportBand *band, int col, int templateRow,
                                                          QVariant &value)
{
    if (IsSummary(band) && col >= kColJ && col <= kColP) {
        if (templateRow == kTrnTotalsRow || templateRow == kPrizeTotalsRow) {
            // The J to P cells of the two totals rows take the totals of their pass, with J at
            // index 0 and P at index 6.
            value = FSummaryCells[templateRow == kTrnTotalsRow ? kTrnTotals : kPrizeTotals][size_t(col - kColJ)];
            return;
        }
        if (FSrvTotal && InServiceLines(templateRow, col)) {
            // If the table was not computed before the build, it is computed here on first use.
            if (!FServiceLinesDone)
                ComputeServiceLines();
            value = FSummaryCells[size_t(templateRow - kFirstLineRow)][size_t(col - kColJ)];
        }
    }
    // Without SUMAmount, the quantity in column K of the kind footer's first row stays empty.
    if (!FSumAmount && col == kColK && templateRow == 16)
        value = QVariant();
}

void TEXLQelAmnt_Trn_PrizeTrn_Details::SetKFormat(TWorksheet *sheet, int reportRow, int kind)
{
    TCellRange cell;
    cell.row1 = cell.row2 = reportRow;
    cell.col1 = cell.col2 = kColK;
    sheet->SetNumberFormat(TRangeList{cell}, NumberFormatOf(kind));
}

void TEXLQelAmnt_Trn_PrizeTrn_Details::ExlRepFormatCell(TEXLReport *, TEXLReportBand *band, const QVariant &value,
                                                        const TCellRef &, int col, int reportRow, int templateRow,
                                                        TWorksheet *sheet)
{
    if (IsSummary(band) && FSrvTotal) {
        // A service line without a group gets height 0. The overflow row, checked in column A
        // only, gets its height multiplied by FOverflowCount, so with no overflow groups it is
        // hidden too.
        if (InServiceLines(templateRow, col) && !FLineSet[size_t(templateRow - kFirstLineRow)])
            sheet->SetRowHeight(reportRow, 0);
        else if (templateRow == kOverflowRow && col == 1)
            // A sheet row is at most 409 points high: many gathered services
            // make a tall row, never a failing one.
            sheet->SetRowHeight(reportRow, std::min(kMaxRowHeight, sheet->RowHeight(reportRow) * FOverflowCount));
    }
    // Without SRVTotal, the whole service table (19 rows starting at the one for template row 32)
    // is hidden when its column A cell is formatted.
    if (IsSummary(band) && !FSrvTotal && templateRow == kServiceTableRow && col == 1)
        for (int row = reportRow; row < reportRow + kServiceTableRows; ++row)
            sheet->SetRowHeight(row, 0);
    // Column T of the detail and kind footer rows picks the format of K in its row: "1" gives
    // cost, and any other value gives amount.
    if (col == kColT && (templateRow == 14 || templateRow == 16))
        SetKFormat(sheet, reportRow, value.toString() == QLatin1String("1") ? nfkCost : nfkAmount);
    // In the service lines and the rows below them up to 51, K takes the cost format only on the
    // main service's line.
    if (IsSummary(band) && col == kColJ && templateRow >= kFirstLineRow && templateRow <= kLastMainServiceRow)
        SetKFormat(sheet, reportRow, value.toString() == FMainServiceName ? nfkCost : nfkAmount);
}

void TEXLQelAmnt_Trn_PrizeTrn_Details::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLBaseQelRep_Amount::DoAfterBuild(report, sheet, colCount, rowCount);
    // Column T only carries the format selector, so it is cleared after the build.
    sheet->ClearColumn(kColT);
}
