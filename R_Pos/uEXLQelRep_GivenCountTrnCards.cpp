#include "uEXLQelRep_GivenCountTrnCards.h"

#include "uItemID.h"
#include "uParams.h"
#include "uPosMainFormInt.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraParam.h"
#include "ora/OraStoredProc.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace {

constexpr int kColH = 8;
constexpr int kColO = 15;
constexpr int kColQ = 17;
constexpr int kConditionRow = 6;
// The template rows whose marker in column Q says the digits of their amount
// in H: "1" the cost's, anything else the amount's.
constexpr int kMarkedRows[] = {22, 24, 26, 28, 30};

bool IsMarkedRow(int templateRow)
{
    return std::find(std::begin(kMarkedRows), std::end(kMarkedRows), templateRow) != std::end(kMarkedRows);
}

// "dd.MM.yy HH:mm:ss" (or "HH:mm:ss") in digits, as QDateTime::toString
// writes it, without parsing the pattern for every line.
QString MomentText(const QDateTime &at, bool withDate)
{
    char16_t text[17];
    char16_t *out = text;
    const auto two = [&out](int value, char16_t after) {
        *out++ = char16_t(u'0' + value / 10 % 10);
        *out++ = char16_t(u'0' + value % 10);
        if (after)
            *out++ = after;
    };
    if (withDate) {
        const QDate date = at.date();
        two(date.day(), u'.');
        two(date.month(), u'.');
        two((date.year() % 100 + 100) % 100, u' ');
    }
    const QTime time = at.time();
    two(time.hour(), u':');
    two(time.minute(), u':');
    two(time.second(), 0);
    return QString(reinterpret_cast<const QChar *>(text), out - text);
}

} // namespace

QString IntervalTypeOf(const QVariant &choice)
{
    return choice.isNull() ? QString() : choice.toString().trimmed();
}

void TEXLQelRep_GivenCountTrnCards::CreateComponents()
{
    TEXLBaseQelRep_POS::CreateComponents();
    struct TDef {
        const char *Name;
        TFieldType Type;
        int Size;
    };
    const TDef defs[] = {{"ID", ftFloat, 0},           {"POS_FULLNAME", ftString, 120}, {"TIME_INTERVAL", ftFloat, 0},
                         {"ID_TERMINAL", ftFloat, 0},  {"DATEOF", ftDateTime, 0},       {"ID_SERVICE", ftString, 100},
                         {"SERVICE", ftString, 400},   {"AMOUNT", ftFloat, 0},          {"BASE_PRICE", ftFloat, 0},
                         {"BEFORE_SUMPRICE", ftFloat, 0}, {"AFTER_PRICE", ftFloat, 0},  {"AFTER_SUMPRICE", ftFloat, 0},
                         {"DISCOUNT", ftFloat, 0},     {"GRAPH_NUM", ftString, kCardNumberWidth},     {"CARD_HOLDER", ftString, 40},
                         {"TYPE_DISCOUNT", ftString, 40}, {"EMITENT_ID", ftInteger, 0}, {"FILIAL_ID", ftInteger, 0},
                         {"FIELD_FOR_FIND", ftString, 100}, {"DATE_HEADER", ftString, 40}, {"TRN_COUNT", ftInteger, 0},
                         {"BONUS", ftFloat, 0}};
    for (const TDef &def : defs)
        DS->FieldDefs().Add(QLatin1String(def.Name), def.Type, def.Size);
    DS->AddField(QStringLiteral("FORMATING_DATE"), ftString, 20, fkCalculated);

    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_PosRep.xlsx"));
    ExlRep->SetTemplSheet(QStringLiteral("GivenCountTrnCards"));
    TEXLReportBands &bands = ExlRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:Q8"));
    bands.Add(xlrbtDetail, QStringLiteral("MasterData"), QStringLiteral("A22:Q22"));
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A29:Q43"));
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter5"), QStringLiteral("A24:Q24"))->SetGroupNumber(5);
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter4"), QStringLiteral("A26:Q26"))->SetGroupNumber(4);
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter2"), QStringLiteral("A26:Q26"))->SetGroupNumber(2);
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A28:Q28"))->SetGroupNumber(1);
    const struct {
        const char *Name;
        const char *Range;
        int Group;
        const char *Field;
        const char *Footer;
    } headers[] = {{"GroupHeader1", "A11:Q11", 1, "FIELD_FOR_FIND", "GroupFooter1"},
                   {"GroupHeader2", "A14:Q14", 2, "GRAPH_NUM", "GroupFooter2"},
                   {"GroupHeader3", "A16:Q16", 3, "DATE_HEADER", ""},
                   {"GroupHeader4", "A18:Q18", 4, "GRAPH_NUM", "GroupFooter4"},
                   {"GroupHeader5", "A20:Q20", 5, "TIME_INTERVAL", "GroupFooter5"}};
    for (const auto &h : headers) {
        TEXLReportBand *band = bands.Add(xlrbtGroupHeader, QLatin1String(h.Name), QLatin1String(h.Range));
        band->SetGroupNumber(h.Group);
        band->SetGroupField(QLatin1String(h.Field));
        band->SetFooterBand(QLatin1String(h.Footer));
    }
    for (const char *entry : {"POS_or_Group", "ConditionText", "DateOrTime"})
        ExlRep->Dictionary().Add(QLatin1String(entry), QString());

    SP_CARD_TRN_ITEMS = new TOraStoredProc(this);
    SP_CARD_TRN_ITEMS->SetName(QStringLiteral("SP_CARD_TRN_ITEMS"));
    SP_CARD_TRN_ITEMS->SetSession(MainSession);
    SP_CARD_TRN_ITEMS->SetStoredProcName(QStringLiteral("xxxx.QEL_REPORT_PACK.GET_POS_CARD_TRN_ITEMS"));
}

void TEXLQelRep_GivenCountTrnCards::DataModuleCreate()
{
    TEXLBaseQelRep_POS::DataModuleCreate();
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelRep_GivenCountTrnCards::ExlRepBeforeBuild);
    ExlRep->OnFormatCell = TEvent<TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int, int, int, TWorksheet *>(
        this, &TEXLQelRep_GivenCountTrnCards::ExlRepFormatCell);
    DS->OnCalcFields = TEvent<TDataSet *>(this, &TEXLQelRep_GivenCountTrnCards::DSCalcFields);
}

void TEXLQelRep_GivenCountTrnCards::Init()
{
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_POS::Init();
    ExlRep->SetTemplSheet(QStringLiteral("GivenCountTrnCards"));
    FConditionLines = 0;
}

void TEXLQelRep_GivenCountTrnCards::AddCaptionGroups()
{
    TEXLBaseQelRep_POS::AddCaptionGroups();
    SetCaptionGroups(CaptionMask() | 0x1F0A);
}

void TEXLQelRep_GivenCountTrnCards::ReadOptions()
{
    TEXLBaseQelRep_POS::ReadOptions();
    // Headings follow the run's language.
    m_dayHeaders.clear();
    IPosMainForm *main = GetMainForm();
    FBnsDetail = RepParam(QStringLiteral("BNSDetail"))->GetAsBoolean();
    FIntervalType = IntervalTypeOf(main->ControlValue(QStringLiteral("ComBoxTypeInterval6")));
    FTrnCountFrom = main->CheckBoxChecked(QStringLiteral("chkTrnCount6"))
                        ? main->ControlValue(QStringLiteral("sedtTrnCount6")).toInt()
                        : 0;
    FAmountFrom = main->CheckBoxChecked(QStringLiteral("chkAmount6"))
                      ? main->ControlValue(QStringLiteral("numedtAmount6")).toDouble()
                      : 0.0;
    FAfterSumFrom = main->CheckBoxChecked(QStringLiteral("chkAfterSumprice6"))
                        ? main->ControlValue(QStringLiteral("numedtAfterSumPrice6")).toDouble()
                        : 0.0;
    FOrderBy = main->ControlValue(QStringLiteral("rgrOrdBy6")).toInt() == 1 ? QStringLiteral("DATEOF")
                                                                           : QStringLiteral("GRAPH_NUM");
    if (FIntervalType.isEmpty() && FindBand(QStringLiteral("GroupHeader5")))
        DeleteGroup(QStringLiteral("GroupHeader5"));
    AddFieldToDict(QStringLiteral("POS_or_Group"), FGroupMode ? ResStr(rrstr_ToPOSGroup).toLower() : ResStr(rrstr_abr_POS));
    AddFieldToDict(QStringLiteral("ConditionText"), BuildConditionText());
    // Only the headers go: the footer of the card level is written through
    // whichever card header stays.
    const auto dropHeader = [this](const char *name) {
        if (FindBand(QLatin1String(name)))
            DeleteBand(QLatin1String(name));
    };
    if (FOrderBy == QLatin1String("DATEOF")) {
        AddFieldToDict(QStringLiteral("DateOrTime"), ResStr(rrstrTime));
        dropHeader("GroupHeader2");
    } else {
        AddFieldToDict(QStringLiteral("DateOrTime"), ResStr(rrstrDate));
        dropHeader("GroupHeader3");
        dropHeader("GroupHeader4");
    }
}

QString TEXLQelRep_GivenCountTrnCards::BuildConditionText()
{
    QString currency = GetParam(QStringLiteral("CURRENCY_MEASURE"))->GetAsString();
    if (!currency.isEmpty())
        currency = currency.left(1) + u'.';
    FConditionLines = 0;
    QString text;
    // The interval always counts a line, even when it writes none (the whole
    // period, a year, a month, a shift).
    static const QList<QPair<QString, const TResString *>> kIntervals = {
        {QStringLiteral("DAY"), &rstr_DuringDay},
        {QStringLiteral("HOUR"), &rstr_DuringHour},
        {QStringLiteral("TEN_MINUTE"), &rstr_DuringTenMinutes},
        {QStringLiteral("MINUTE"), &rstr_DuringMinute}};
    for (const auto &[code, res] : kIntervals)
        if (code == FIntervalType)
            text += ResStr(*res) + u'\n';
    ++FConditionLines;
    if (FTrnCountFrom > 0) {
        text += ResStr(rstr_ServicingAmountNotLess) + QStringLiteral(": ") + FormatFloat(QStringLiteral("##."), FTrnCountFrom)
                + u'\n';
        ++FConditionLines;
    }
    if (FAmountFrom > 0) {
        text += ResStr(rstr_ServicesAmountNotLess) + QStringLiteral(": ") + FormatFloat(QStringLiteral("##,.00"), FAmountFrom)
                + u'\n';
        ++FConditionLines;
    }
    if (FAfterSumFrom > 0) {
        // The mark follows the number as text: inside the picture its point would
        // be taken for a second decimal point and dropped.
        text += ResStr(rstr_SumPriceWithDiscount) + QStringLiteral(": ") + FormatFloat(QStringLiteral("##,.00 "), FAfterSumFrom)
                + currency + u'\n';
        ++FConditionLines;
    }
    // Blanks and line feeds around the text go.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && (text.at(first) == u' ' || text.at(first) == u'\n'))
        ++first;
    while (last > first && (text.at(last - 1) == u' ' || text.at(last - 1) == u'\n'))
        --last;
    return text.mid(first, last - first);
}

void TEXLQelRep_GivenCountTrnCards::SetItemParams(TDBItem *item)
{
    TEXLBaseQelRep_POS::SetItemParams(item);
    SetProcParam(QStringLiteral("ORDERBY"), FOrderBy);
    SetProcParam(QStringLiteral("PTYPEINTERVAL"), FIntervalType);
    SetProcParam(QStringLiteral("PAMOUNT"), FAmountFrom);
    SetProcParam(QStringLiteral("PAFTER_SUMPRICE"), FAfterSumFrom);
    SetProcParam(QStringLiteral("PTRNCOUNT"), FTrnCountFrom);
    SetProcParam(QStringLiteral("PBONUS_INFO"), FBnsDetail ? 1 : 0);
    SetProcParam(QStringLiteral("P_SEPARATE_IBS_TRN"), FUseIBSTrn ? 1 : 0);
}

// One row per cursor row; an object without such cards adds nothing.
void TEXLQelRep_GivenCountTrnCards::Fill(TDBItem *item, bool group)
{
    TOraStoredProc *c = SP_CARD_TRN_ITEMS;
    const auto f = [c](const char *name) { return c->FieldByName(QLatin1String(name)); };
    // The cursor's columns, into DS's definitions from TIME_INTERVAL (2) on.
    TField *const fields[] = {f("TIME_INTERVAL"),   f("ID_TERMINAL"), f("DATEOF"),         f("ID_SERVICE"),
                              f("SERVICE"),         f("AMOUNT"),      f("BASE_PRICE"),     f("BEFORE_SUMPRICE"),
                              f("AFTER_PRICE"),     f("AFTER_SUMPRICE"), f("DISCOUNT"),    f("GRAPH_NUM"),
                              f("CARD_HOLDER"),     f("TYPE_DISCOUNT")};
    TField *const dateOf = fields[2];
    TField *const bonus = c->FindField(QStringLiteral("TERMINALBONUS"));
    const QVariantList ids = item->ID().toList();
    const auto procInt = [c](const char *name) {
        const TOraParam *param = c->FindParam(QLatin1String(name));
        return param ? int(param->Value().toDouble()) : 0;
    };
    // The values every row of the item shares, by definition.
    const struct {
        int Def;
        QVariant Value;
    } shared[] = {{0, ids.value(0)},
                  {1, item->GetCaption()},
                  {16, group ? 0 : procInt("PID_POS_EMT")},
                  {17, group ? 0 : procInt("PID_POS_FIL")},
                  {18, ids.value(group ? 9 : 4).toString()},
                  {20, 1}};
    const QVariant noBonus(0.0);
    TReportLinesDataSet::TAppend rows(*DS, c->RecordCount());
    for (c->First(); !c->Eof(); c->Next()) {
        for (const auto &[def, value] : shared)
            rows.Set(def, value);
        for (int i = 0; i < int(std::size(fields)); ++i)
            rows.Set(2 + i, i == 3 || i == 11 ? QVariant(fields[i]->AsString()) : fields[i]->Value());
        rows.Set(19, dateOf->IsNull() ? QString() : DayHeader(dateOf->AsDateTime()));
        rows.Set(21, bonus ? bonus->Value() : noBonus);
        rows.Next();
    }
    // The rows live on in DS: the cursor's copy goes now, not when the next
    // object opens it (the last object's would stay through build and save).
    c->Close();
}

// The day's heading, "DD MMMM YYYY", made once per day of the run (the lines
// of a card follow each other day by day).
QString TEXLQelRep_GivenCountTrnCards::DayHeader(const QDateTime &at)
{
    const qint64 day = at.date().toJulianDay();
    auto known = m_dayHeaders.constFind(day);
    if (known == m_dayHeaders.cend())
        known = m_dayHeaders.insert(day, FormatDateTime(QStringLiteral("DD MMMM YYYY"), at));
    return *known;
}

void TEXLQelRep_GivenCountTrnCards::FillDS_Pos(TDBItem *item)
{
    Fill(item, false);
}

void TEXLQelRep_GivenCountTrnCards::FillDS_GrPos(TDBItem *item)
{
    Fill(item, true);
}

void TEXLQelRep_GivenCountTrnCards::DSCalcFields(TDataSet *dataSet)
{
    // "hh:nn:ss" by date (the day heads the group), "dd.mm.yy hh:nn:ss" by card.
    TField *const dateOf = dataSet->FieldByName(QStringLiteral("DATEOF"));
    dataSet->FieldByName(QStringLiteral("FORMATING_DATE"))
        ->SetAsString(dateOf->IsNull() ? QString()
                                       : MomentText(dateOf->AsDateTime(), FOrderBy != QLatin1String("DATEOF")));
}

void TEXLQelRep_GivenCountTrnCards::ExlRepBeforeBuild(TEXLReport *)
{
    SetNumberFormat(QStringLiteral("I22;K22"), QVariant(), nfkCurrency);
    SetNumberFormat(QStringLiteral("J22:J30;M22:N30"), QVariant(), nfkCost);
    TWorksheet *sheet = ExlRep->TemplateSheet();
    if (!sheet)
        return;
    FormatMarkedAmounts(*sheet);
    // An interval of a day or longer starts at midnight: its heading shows the date alone.
    static const QStringList wholeDays{QStringLiteral("DAY"), QStringLiteral("MONTH"), QStringLiteral("YAR")};
    if (!wholeDays.contains(FIntervalType, Qt::CaseInsensitive))
        return;
    const QString format = sheet->NumberFormat(20, 1);
    const qsizetype time = format.indexOf(QRegularExpression(QStringLiteral("\\s*[hH]")));
    if (time > 0)
        sheet->SetNumberFormat(QStringLiteral("A20"), format.left(time));
}

// A marker the template gives as a plain value is the same in every copy of
// its row: the amount's format is set once on the template row, and the bands
// are copied whole. A marker read from the data is looked at in each copy.
void TEXLQelRep_GivenCountTrnCards::FormatMarkedAmounts(TWorksheet &sheet)
{
    bool fromData = false;
    for (const int row : kMarkedRows) {
        const TCellKind kind = sheet.Kind(row, kColQ);
        const bool plain = kind == TCellKind::Empty || kind == TCellKind::Number
                           || (kind == TCellKind::Text && !sheet.Formula(row, kColQ).contains(ExlRep->FieldSign()));
        if (!plain) {
            fromData = true;
            continue;
        }
        const bool cost = sheet.Value(row, kColQ).toString() == QLatin1String("1");
        sheet.SetNumberFormat(TRangeList{TCellRange(row, kColH, row, kColH)}, NumberFormatOf(cost ? nfkCost : nfkAmount));
    }
    using TFormatCell = decltype(ExlRep->OnFormatCell);
    if (fromData) {
        ExlRep->OnFormatCell = TFormatCell(this, &TEXLQelRep_GivenCountTrnCards::ExlRepFormatCell);
        return;
    }
    ExlRep->OnFormatCell = TFormatCell();
    // The markers have done their work: no copy of their rows holds them
    // (the column is cleared after the build as well).
    for (const int row : kMarkedRows)
        sheet.Clear(TRangeList{TCellRange(row, kColQ, row, kColQ)});
}

void TEXLQelRep_GivenCountTrnCards::ExlRepFormatCell(TEXLReport *, TEXLReportBand *, const QVariant &value, const TCellRef &,
                                                     int col, int reportRow, int templateRow, TWorksheet *sheet)
{
    if (col == kColQ && IsMarkedRow(templateRow)) {
        sheet->SetNumberFormat(TRangeList{TCellRange(reportRow, kColH, reportRow, kColH)},
                               NumberFormatOf(value.toString() == QLatin1String("1") ? nfkCost : nfkAmount));
        // The flag has done its work: the column is cleared after the build,
        // and the row need not hold it until then.
        sheet->Clear(TRangeList{TCellRange(reportRow, kColQ, reportRow, kColQ)});
    }
}

void TEXLQelRep_GivenCountTrnCards::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLBaseQelRep_POS::DoAfterBuild(report, sheet, colCount, rowCount);
    if (!FBnsDetail)
        sheet->SetColumnWidth(kColO, 0);
    sheet->AutoFitRows(kConditionRow, kConditionRow);
    sheet->SetRowHeight(kConditionRow, sheet->RowHeight(kConditionRow) * FConditionLines);
    sheet->ClearColumn(kColQ);
    if (FReleaseLinesAfterBuild && DS->Active())
        DS->EmptyDataSet();
}
