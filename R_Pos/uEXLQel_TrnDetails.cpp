/*
 * Lists every servicing line that the main procedure returns for each point of service or group
 * member, one block per object, and can add a table of totals per service. ReadOptions reads the
 * options and sets the summary band's range, and SetItemParams fills the procedure's parameters
 * for each item. FillDS_Pos and FillDS_GrPos then copy the cursor's rows into DS, or add one
 * placeholder row for an object without lines. During the build, ExlRepBeforeBuild reads the main
 * service's name and sets number formats. ExlRepSetCellValue builds the service table from DS on
 * reaching its first row and serves its cells from FServiceSummary, while ExlRepFormatCell hides
 * empty table rows, stretches the overflow row and picks column H's formats. DoAfterBuild finishes
 * the sheet.
 */
#include "uEXLQel_TrnDetails.h"

#include "uItemID.h"
#include "uParams.h"
#include "uServiceSummaryTable.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraParam.h"
#include "ora/OraStoredProc.h"
#include "rtl/Format.h"
#include "rtl/Rounding.h"
#include "xls/BandReport.h"
#include "xls/CellAddress.h"
#include "xls/DecimalSum.h"
#include "xls/Worksheet.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <map>
#include <utility>

namespace {

// Name of the summary band: ReadOptions finds it by this name and ExlRepSetCellValue compares
// against it.
const QString kSummaryBand = QStringLiteral("Summary");
// Template column numbers counted from 1: E is 5, G 7, H 8, Q 17.
constexpr int kColE = 5;
constexpr int kColG = 7;
constexpr int kColH = 8;
constexpr int kColQ = 17;

// Element index of the item's ID list; QList::value gives a null QVariant when the list is shorter
// than index + 1.
QVariant Item(TDBItem *item, int index)
{
    return item->ID().toList().value(index);
}

// Services in the order of the table: by name, then by ID (numbers as numbers).
struct TServiceKey {
    QString Name;
    QString Id;
    // Names decide first. IDs that both parse as numbers compare numerically, so "9" comes before
    // "10"; otherwise they compare as text, so "A10" comes before "A9".
    bool operator<(const TServiceKey &other) const
    {
        if (Name != other.Name)
            return Name < other.Name;
        bool a = false;
        bool b = false;
        const double x = Id.toDouble(&a);
        const double y = other.Id.toDouble(&b);
        if (a && b)
            return x < y;
        return Id < other.Id;
    }
};

// Prices of a service's lines, for their average: the sum and the most
// decimals a price has.
struct TPriceSum {
    // Count is the number of non-null prices added, not the number of lines.
    int Count = 0;
    int Decimals = 0;
    double Sum = 0;

    // Decimals keeps the largest count seen; prices with 1 and 2 decimals leave it at 2.
    void Add(double price)
    {
        ++Count;
        Sum += price;
        Decimals = std::max(Decimals, TDecimalTerm::Of(price).decimals);
    }
    // Merges another sum, used when two text pairs of one service fall on one key.
    void Add(const TPriceSum &other)
    {
        Count += other.Count;
        Sum += other.Sum;
        Decimals = std::max(Decimals, other.Decimals);
    }
    // With no prices the cell stays null rather than showing 0; otherwise TServiceSummaryTable
    // rounds the average using the sum, the count and Decimals.
    QVariant Average() const
    {
        return Count ? QVariant(TServiceSummaryTable::Average(Sum, Decimals, Count)) : QVariant();
    }
};

struct TServiceTotals {
    int Lines = 0;
    double Amount = 0;
    TPriceSum BasePrice;
    double BeforeSum = 0;
    TPriceSum AfterPrice;
    double Discount = 0;
    double AfterSum = 0;

    // Adds another service's totals field by field; BuildServiceSummary uses it when several
    // (name, ID) texts map to one TServiceKey.
    void Add(const TServiceTotals &other)
    {
        Lines += other.Lines;
        Amount += other.Amount;
        BasePrice.Add(other.BasePrice);
        BeforeSum += other.BeforeSum;
        AfterPrice.Add(other.AfterPrice);
        Discount += other.Discount;
        AfterSum += other.AfterSum;
    }
};

} // namespace

void TEXLQelRep_TrnDetails::CreateComponents()
{
    TEXLBaseQelRep_POS::CreateComponents();
    struct TDef {
        const char *Name;
        TFieldType Type;
        int Size;
    };
    // The order of these definitions is the order of AppendPlaceholder's values and of AppendRows'
    // indices (SUBPOS_FULLNAME 2, DATEOF 3, TYPE_DISCOUNT 13, percent_discount 17), so they change
    // together.
    const TDef defs[] = {{"ID", ftInteger, 0},          {"POS_FULLNAME", ftString, 120}, {"SUBPOS_FULLNAME", ftString, 100},
                         {"DATEOF", ftDateTime, 0},     {"ID_SERVICE", ftString, 100},   {"SERVICE", ftString, 60},
                         {"AMOUNT", ftFloat, 0},        {"BASE_PRICE", ftFloat, 0},      {"BEFORE_SUMPRICE", ftFloat, 0},
                         {"AFTER_PRICE", ftFloat, 0},   {"AFTER_SUMPRICE", ftFloat, 0},  {"DISCOUNT", ftFloat, 0},
                         {"GRAPH_NUM", ftLargeint, 0},     {"TYPE_DISCOUNT", ftString, 30}, {"EMITENT_ID", ftInteger, 0},
                         {"FILIAL_ID", ftInteger, 0},   {"FIELD_FOR_FIND", ftString, 100},
                         {"percent_discount", ftFloat, 0}, {"DiscountOnPos", ftString, 100}, {"ADDRESS", ftString, 255}};
    for (const TDef &def : defs)
        DS->FieldDefs().Add(QLatin1String(def.Name), def.Type, def.Size);

    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_PosRep.xlsx"));
    ExlRep->SetTemplSheet(QStringLiteral("TrnDetails"));
    TEXLReportBands &bands = ExlRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:Q7"));
    // Group 1 breaks on FIELD_FOR_FIND, one block per object.
    TEXLReportBand *header = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A10:Q11"));
    header->SetGroupNumber(1);
    header->SetGroupField(QStringLiteral("FIELD_FOR_FIND"));
    header->SetFooterBand(QStringLiteral("GroupFooter1"));
    bands.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A13:Q13"));
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A15:Q15"))->SetGroupNumber(1);
    // ReadOptions narrows this range to A35:Q47 without service totals, which leaves out rows 17
    // to 34 with the service rows.
    bands.Add(xlrbtSummary, kSummaryBand, QStringLiteral("A17:Q47"));
    ExlRep->Dictionary().Add(QStringLiteral("POS_or_Group"), QString());

    SP_Pos_Trn = new TOraStoredProc(this);
    SP_Pos_Trn->SetName(QStringLiteral("SP_Pos_Trn"));
    SP_Pos_Trn->SetSession(MainSession);
    SP_Pos_Trn->SetStoredProcName(QStringLiteral("xxxx.QEL_REPORT_PACK.GET_POS_TRN"));
    // Read in ExlRepBeforeBuild for the main service's name.
    ospMainService = new TOraStoredProc(this);
    ospMainService->SetName(QStringLiteral("ospMainService"));
    ospMainService->SetSession(MainSession);
    ospMainService->SetStoredProcName(QStringLiteral("xxxx.PARAM_PACK.MAIN_SERVICE"));
}

void TEXLQelRep_TrnDetails::DataModuleCreate()
{
    TEXLBaseQelRep_POS::DataModuleCreate();
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelRep_TrnDetails::ExlRepBeforeBuild);
    ExlRep->OnSetCellValue =
        TEvent<TEXLReport *, TEXLReportBand *, int, int, QVariant &>(this, &TEXLQelRep_TrnDetails::ExlRepSetCellValue);
    ExlRep->OnFormatCell = TEvent<TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int, int, int, TWorksheet *>(
        this, &TEXLQelRep_TrnDetails::ExlRepFormatCell);
}

void TEXLQelRep_TrnDetails::Init()
{
    // The report and its data set are set before the base Init so that it sees them; the template
    // sheet is set again afterwards, so this report's sheet is the one in force whatever the base
    // Init set.
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_POS::Init();
    ExlRep->SetTemplSheet(QStringLiteral("TrnDetails"));
}

void TEXLQelRep_TrnDetails::AddCaptionGroups()
{
    TEXLBaseQelRep_POS::AddCaptionGroups();
    // Adds these caption-group bits to the base class's mask.
    SetCaptionGroups(CaptionMask() | 0x1F8A);
}

TCustomOraQuery *TEXLQelRep_TrnDetails::GetMainProc()
{
    return SP_Pos_Trn;
}

void TEXLQelRep_TrnDetails::ReadOptions()
{
    TEXLBaseQelRep_POS::ReadOptions();
    FAllowCRDType = RepParam(QStringLiteral("AllowCRDType"))->GetAsString();
    FSumAmount = RepParam(QStringLiteral("SUMAmount"))->GetAsBoolean();
    FAllowNullPOS = RepParam(QStringLiteral("AllowNullPOS"))->GetAsBoolean();
    FSrvTotal = RepParam(QStringLiteral("SRVTotal"))->GetAsBoolean();
    FShowPercentDiscount = RepParam(QStringLiteral("ShowPercentDiscount"))->GetAsBoolean();
    AddFieldToDict(QStringLiteral("POS_or_Group"), ResStr(FGroupMode ? rrstr_ToPOSGroup : rrstr_abr_POS));
    // The band exists from CreateComponents; without service totals its range starts at the
    // overflow row.
    ExlRep->Bands().FindBand(kSummaryBand)->SetRange(FSrvTotal ? QStringLiteral("A17:Q47") : QStringLiteral("A35:Q47"));
}

void TEXLQelRep_TrnDetails::SetItemParams(TDBItem *item)
{
    TEXLBaseQelRep_POS::SetItemParams(item);
    SetProcParam(QStringLiteral("PTYPECRD"), FAllowCRDType);
    // Per point, ID element 6 is the discount type, rounded to the nearest integer, and element 7
    // the percent. For types 0 and 1 the percent becomes a fraction (15 becomes 0.15); other types
    // pass it as it is. In group mode these two parameters are not set here.
    if (!FGroupMode) {
        const int type = int(std::lround(Item(item, 6).toDouble()));
        const double percent = Item(item, 7).toDouble();
        SP_Pos_Trn->ParamByName(QStringLiteral("P_DISCOUNT_TYPE")).SetValue(type);
        SP_Pos_Trn->ParamByName(QStringLiteral("P_PERCENT")).SetValue(type == 0 || type == 1 ? percent / 100.0 : percent);
    }
    SP_Pos_Trn->ParamByName(QStringLiteral("P_PERCENT_FROM")).SetValue(FPercentFrom);
    SP_Pos_Trn->ParamByName(QStringLiteral("P_PERCENT_TO")).SetValue(FPercentTo);
    // The separate-transactions option goes to the procedure as 1 or 0.
    SP_Pos_Trn->ParamByName(QStringLiteral("P_SEPARATE_IBS_TRN")).SetValue(FUseIBSTrn ? 1 : 0);
}

// The integer value of a parameter of the main procedure; null (0) when the
// procedure has no such parameter.
int TEXLQelRep_TrnDetails::ProcParamInt(const QString &name) const
{
    const TOraParam *param = SP_Pos_Trn->FindParam(name);
    return param ? param->Value().toInt() : 0;
}

// One row for an object without lines when null objects are allowed: zero sums, null dates and
// prices, and "-" as member name in group mode. Per point, an object with a contract (ID element
// 8) gets percent_discount 0 and the contract's text, and ID element 9 is its address.
void TEXLQelRep_TrnDetails::AppendPlaceholder(TDBItem *item, bool group)
{
    const QString contract = Item(item, 8).toString();
    DS->AppendRecord({Item(item, 0), item->GetCaption(), group ? QStringLiteral("-") : QString(), QVariant(), QString(),
                      QString(), 0.0, QVariant(), 0.0, QVariant(), 0.0, 0.0, QVariant(), QString(),
                      group ? 0 : ProcParamInt(QStringLiteral("PID_POS_EMT")),
                      group ? 0 : ProcParamInt(QStringLiteral("PID_POS_FIL")),
                      Item(item, group ? 9 : 4).toString(),
                      group || contract.isEmpty() ? QVariant() : QVariant(0.0),
                      group || contract.isEmpty() ? QString() : ResStr(rstr_DiscountOncontract) + QStringLiteral(": ") + contract,
                      group ? QString() : Item(item, 9).toString()});
}

// Appends the cursor's rows for one item in one bulk append: the item's own
// values and the field lookups are taken once, not per row, and the rows go
// into DS without an insert and a post each.
void TEXLQelRep_TrnDetails::AppendRows(TDBItem *item, bool group)
{
    TOraStoredProc *c = SP_Pos_Trn;
    const auto f = [c](const char *name) { return c->FieldByName(QLatin1String(name)); };
    // The cursor's fields in the order of DS's definitions from DATEOF to DISCOUNT.
    TField *const lineFields[] = {f("DATEOF"),          f("ID_SERVICE"),     f("SERVICE"),     f("AMOUNT"),
                                  f("BASE_PRICE"),      f("BEFORE_SUMPRICE"), f("AFTER_PRICE"), f("AFTER_SUMPRICE"),
                                  f("DISCOUNT"),        f("GRAPH_NUM")};
    // Fields are looked up once per item, not once per row.
    TField *const percent = f("DISCOUNT_PERCENT");
    TField *const typeDiscount = f("TYPE_DISCOUNT");
    // Only one of these two fields is read in each mode; the other pointer stays null and is never
    // used.
    TField *const subPos = group ? f("SUBPOS_FULLNAME") : nullptr;
    TField *const fullDiscount = group ? nullptr : f("full_discount");

    const QVariantList ids = item->ID().toList();
    // The contract text exists only per point and only when ID element 8 is non-empty.
    const QString contract = group ? QString() : ids.value(8).toString();
    const QString onPos = contract.isEmpty() ? QString() : ResStr(rstr_DiscountOncontract) + QStringLiteral(": ") + contract;
    // DS's definitions: ID, POS_FULLNAME, SUBPOS_FULLNAME, DATEOF .. GRAPH_NUM,
    // TYPE_DISCOUNT, EMITENT_ID, FILIAL_ID, FIELD_FOR_FIND, percent_discount,
    // DiscountOnPos, ADDRESS.
    enum { kSubPos = 2, kDateOf = 3, kTypeDiscount = 13, kShare = 17 };
    // Pairs of DS field index and value that are the same on every row of this item; they are set
    // first on each row.
    const std::pair<int, QVariant> itemValues[] = {
        {0, ids.value(0)},
        {1, item->GetCaption()},
        {14, group ? 0 : ProcParamInt(QStringLiteral("PID_POS_EMT"))},
        {15, group ? 0 : ProcParamInt(QStringLiteral("PID_POS_FIL"))},
        {16, ids.value(group ? 9 : 4).toString()},
        {18, onPos},
        {19, group ? QString() : ids.value(9).toString()}};
    // Built once so each row reuses them.
    const QVariant noSubPos = QString();
    const QVariant noShare = 0.0;
    // The discount's text ("12,50%" in Russian) of the row before, made again only when
    // the percent or the type changes.
    double lastPercent = 0;
    QString lastType;
    QVariant discountText;

    // The appender is given the cursor's record count up front.
    TReportLinesDataSet::TAppend rows(*DS, c->RecordCount());
    for (c->First(); !c->Eof(); c->Next()) {
        for (const auto &[def, value] : itemValues)
            rows.Set(def, value);
        rows.Set(kSubPos, group ? subPos->Value() : noSubPos);
        for (int i = 0; i < int(std::size(lineFields)); ++i)
            rows.Set(kDateOf + i, i == 1 ? QVariant(lineFields[i]->AsString()) : lineFields[i]->Value());
        const double linePercent = percent->AsFloat();
        const QString type = typeDiscount->AsString();
        // The first row always formats, because discountText is still invalid, even when its
        // percent is 0. Bits are compared rather than values, so a NaN percent matches itself and
        // 0.0 differs from -0.0.
        if (!discountText.isValid() || std::bit_cast<quint64>(linePercent) != std::bit_cast<quint64>(lastPercent) || type != lastType) {
            lastPercent = linePercent;
            lastType = type;
            // The percent with two decimals, followed by the type's text.
            discountText = Format(QStringLiteral("%.2f"), {linePercent}) + type;
        }
        rows.Set(kTypeDiscount, discountText);
        // Per point, percent_discount is full_discount when there is a contract and 0.0 without
        // one; group rows do not set it here.
        if (!group)
            rows.Set(kShare, contract.isEmpty() ? noShare : fullDiscount->Value());
        rows.Next();
    }
}

void TEXLQelRep_TrnDetails::FillDS_Pos(TDBItem *item)
{
    // With an empty cursor the object adds a placeholder only when null objects are allowed;
    // otherwise it is left out.
    if (SP_Pos_Trn->IsEmpty()) {
        if (FAllowNullPOS)
            AppendPlaceholder(item, false);
        return;
    }
    AppendRows(item, false);
}

void TEXLQelRep_TrnDetails::FillDS_GrPos(TDBItem *item)
{
    // Same rule as FillDS_Pos, with the group's placeholder.
    if (SP_Pos_Trn->IsEmpty()) {
        if (FAllowNullPOS)
            AppendPlaceholder(item, true);
        return;
    }
    AppendRows(item, true);
}

const QVariant &TEXLQelRep_TrnDetails::SummaryCell(int templateRow, int col) const
{
    static const QVariant none;
    // Outside the table the reference is to one static null value.
    if (!InTable(templateRow, col))
        return none;
    // Offsets from the table's corner: template row 20, column 9 is [1][2].
    return FServiceSummary[size_t(templateRow - kFirstTableRow)][size_t(col - kFirstTableCol)];
}

bool TEXLQelRep_TrnDetails::InTable(int templateRow, int col)
{
    // Rows 19 to 35 and columns 7 to 15, ends included, the overflow row among them.
    return templateRow >= kFirstTableRow && templateRow <= kOverflowRow && col >= kFirstTableCol && col <= kLastTableCol;
}

// One row per service, ordered and grouped by name and then ID, so that two
// services of one name keep their own totals; rows without a service (the
// placeholders of objects without servicings) are no service. The sixteenth
// service fills row 34; the seventeenth and later go into the overflow row.
void TEXLQelRep_TrnDetails::BuildServiceSummary()
{
    // Cleared on each build so no value of an earlier build remains.
    FOverflowCount = 0;
    for (auto &row : FServiceSummary)
        row.fill(QVariant());
    // Lines are summed per (name, ID) text pair in a hash; the pairs are put
    // in the table's order once at the end (ordering compares IDs as numbers,
    // too dear to do for every line).
    QHash<std::pair<QString, QString>, TServiceTotals> byText;
    // The scan moves DS's cursor; the bookmark puts it back afterwards so the report carries on
    // where it was.
    const TBookmark mark = DS->GetBookmark();
    const auto field = [this](const char *name) { return DS->FieldByName(QLatin1String(name)); };
    TField *const idField = field("ID_SERVICE");
    TField *const nameField = field("SERVICE");
    TField *const amount = field("AMOUNT");
    TField *const beforeSum = field("BEFORE_SUMPRICE");
    TField *const discount = field("DISCOUNT");
    TField *const afterSum = field("AFTER_SUMPRICE");
    TField *const basePrice = field("BASE_PRICE");
    TField *const afterPrice = field("AFTER_PRICE");
    for (DS->First(); !DS->Eof(); DS->Next()) {
        const QString id = idField->AsString();
        // Rows with an empty ID, such as the placeholders, count for no service.
        if (id.isEmpty())
            continue;
        TServiceTotals &t = byText[{nameField->AsString(), id}];
        ++t.Lines;
        t.Amount += amount->AsFloat();
        t.BeforeSum += beforeSum->AsFloat();
        t.Discount += discount->AsFloat();
        t.AfterSum += afterSum->AsFloat();
        // Null prices are left out of the average: with three lines and one null base price it
        // averages the other two.
        if (!basePrice->IsNull()) {
            t.BasePrice.Add(basePrice->AsFloat());
        }
        if (!afterPrice->IsNull()) {
            t.AfterPrice.Add(afterPrice->AsFloat());
        }
    }
    DS->GotoBookmark(mark);
    // Text pairs that TServiceKey holds equal, such as IDs "10" and "10.0" of one name, are merged
    // into one service here.
    std::map<TServiceKey, TServiceTotals> services;
    for (auto it = byText.cbegin(); it != byText.cend(); ++it)
        services[TServiceKey{it.key().first, it.key().second}].Add(it.value());
    // Rows 19 to 34 hold 16 services; next walks through them in key order.
    int next = kFirstTableRow;
    auto &overflow = FServiceSummary[size_t(kOverflowRow - kFirstTableRow)];
    for (const auto &[key, t] : services) {
        // Sums exact to their columns' scale: quantities the quantity digits,
        // money 2; average prices as the shared service table rounds them.
        const QVariant values[] = {key.Name,
                                   RoundToScale(t.Amount, QuantityDigits()),
                                   t.BasePrice.Average(),
                                   RoundToScale(t.BeforeSum, 2),
                                   t.AfterPrice.Average(),
                                   QVariant(),
                                   RoundToScale(t.Discount, 2),
                                   RoundToScale(t.AfterSum, 2),
                                   QVariant()};
        if (next <= kLastServiceRow) {
            auto &row = FServiceSummary[size_t(next - kFirstTableRow)];
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = values[i];
            ++next;
            continue;
        }
        // Each service beyond the sixteenth adds one line to every overflow cell except L and O. A
        // null value still adds its newline, so the lines stay aligned across columns. Numbers are
        // written as text, amounts with the quantity digits and the rest with 2; with 18 services
        // FOverflowCount is 2 and each cell holds two lines.
        ++FOverflowCount;
        for (size_t i = 0; i < overflow.size(); ++i) {
            if (i == 5 || i == 8)
                continue;
            const QVariant &v = values[i];
            const QString text = v.isNull() ? QString()
                                 : v.typeId() == QMetaType::QString ? v.toString()
                                                                     : TServiceSummaryTable::OverflowNumber(
                                                                           v.toDouble(), i == 1 ? QuantityDigits() : 2);
            overflow[i] = overflow[i].toString() + text + u'\n';
        }
    }
}

void TEXLQelRep_TrnDetails::ExlRepBeforeBuild(TEXLReport *)
{
    // Cached for SetCellFormat, which runs for many cells.
    m_costFormat = NumberFormatOf(nfkCost);
    m_amountFormat = NumberFormatOf(nfkAmount);
    // The main service's name is read again on each build; when the procedure returns no row it
    // stays empty, and no service row then gets the cost format by name.
    FMainServiceName.clear();
    ospMainService->Close();
    ospMainService->Prepare();
    ospMainService->Open();
    if (!ospMainService->IsEmpty())
        FMainServiceName = ospMainService->FieldByName(QStringLiteral("NAZVANIE_USLUGI"))->AsString();
    ospMainService->Close();

    SetNumberFormat(QStringLiteral("I13;K13;K19:K34;I19:I34"), QVariant(), nfkCurrency);
    SetNumberFormat(QStringLiteral("J13;M13;N13;N15;M15;J15;J19:J34;M19:N34"), QVariant(), nfkCost);
    // The same cells are changed on both the template and the report sheet, skipping a sheet that
    // is absent: template row 10's columns 8 and 12 are cleared when addresses or percents are not
    // shown, and column 15 is hidden with the percents.
    for (TWorksheet *sheet : {ExlRep->TemplateSheet(), ExlRep->ReportSheet()}) {
        if (!sheet)
            continue;
        if (!FShowPOSAddress)
            sheet->SetValue(10, 8, QVariant());
        if (!FShowPercentDiscount) {
            sheet->SetValue(10, 12, QVariant());
            sheet->SetColumnWidth(15, 0);
        }
    }
}

void TEXLQelRep_TrnDetails::ExlRepSetCellValue(TEXLReport *, TEXLReportBand *band, int col, int templateRow, QVariant &value)
{
    // Without summed amounts, column H of template rows 16 and 36 is left empty.
    if (!FSumAmount && col == kColH && (templateRow == 16 || templateRow == 36))
        value = QVariant();
    if (!FSrvTotal || !band || band->Name() != kSummaryBand)
        return;
    // The table is built once per build, when column 1 of its first row comes up; this relies on
    // that cell being asked for before columns 7 to 15 of row 19.
    if (col == 1 && templateRow == kFirstTableRow)
        BuildServiceSummary();
    // Table cells take their value from FServiceSummary, so unused cells end up null.
    if (InTable(templateRow, col))
        value = SummaryCell(templateRow, col);
}

void TEXLQelRep_TrnDetails::SetCellFormat(TWorksheet *sheet, int reportRow, int kind)
{
    // A range of one cell, column H of the given report row.
    TCellRange cell;
    cell.row1 = cell.row2 = reportRow;
    cell.col1 = cell.col2 = kColH;
    sheet->SetNumberFormat(TRangeList{cell}, kind == nfkCost ? m_costFormat : m_amountFormat);
}

void TEXLQelRep_TrnDetails::ExlRepFormatCell(TEXLReport *, TEXLReportBand *, const QVariant &value, const TCellRef &,
                                             int col, int reportRow, int templateRow, TWorksheet *sheet)
{
    // A table row whose service-name cell is empty is hidden with height 0; this covers the unused
    // service rows.
    if (InTable(templateRow, col) && SummaryCell(templateRow, kColG).toString().isEmpty()) {
        sheet->SetRowHeight(reportRow, 0);
    } else if (col == 1 && templateRow == kOverflowRow) {
        // The overflow row grows by the number of services in it, so a height of 15 with three
        // services becomes 45; with no overflow the count is 0 and the row is hidden.
        sheet->SetRowHeight(reportRow, sheet->RowHeight(reportRow) * FOverflowCount);
    }
    if (col == kColQ && (templateRow == 13 || templateRow == 15 || templateRow == 36))
        SetCellFormat(sheet, reportRow, value.toString() == QLatin1String("1") ? nfkCost : nfkAmount);
    if (col == kColG && templateRow >= kFirstTableRow && templateRow <= kLastServiceRow)
        SetCellFormat(sheet, reportRow,
                      !FMainServiceName.isEmpty() && value.toString() == FMainServiceName ? nfkCost : nfkAmount);
}

void TEXLQelRep_TrnDetails::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLBaseQelRep_POS::DoAfterBuild(report, sheet, colCount, rowCount);
    // Column E is hidden per point and kept in group mode.
    if (!FGroupMode)
        sheet->SetColumnWidth(kColE, 0);
    // Column Q held only the format flags, so it is emptied once the sheet is built.
    sheet->ClearColumn(kColQ);
}
