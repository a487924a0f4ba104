/*
 * Builds the agent's turnover report for groups of points of service into an Excel template. For
 * each group item, FillDS_GrPos walks the balance procedure's rows and appends one DS row per
 * cursor row. It closes each run of one point of service by writing that run's fee and tax on its
 * last row, and it folds every row into the per-service summary DS_2. Fee, tax and turnover totals
 * accumulate in TCurrency fields across the groups of a run. ExlRepBeforeBuild turns these totals
 * into dictionary entries before the build, ExlRepFormatCell picks number formats cell by cell,
 * and DoAfterBuild pours DS_2 into the summary's service table and clears column L.
 */
#include "uEXLQelAgent_TurnOver_Services.h"

#include "ConvertUnit.h"
#include "uItemID.h"
#include "uParams.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraParam.h"
#include "ora/OraStoredProc.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/Rounding.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// These are 1-based column numbers, compared with the col the format event passes. In the summary,
// column E is compared with the main service's name. In a detail row, column L carries the flag
// that ExlRepFormatCell reads and DoAfterBuild clears.
constexpr int kColE = 5;
constexpr int kColL = 12;
// This is the template row of the service table inside the Summary band (A24:L61). DoAfterBuild
// maps it to its built row to know where to write DS_2.
constexpr int kServiceTableRow = 29;

QVariant Item(TDBItem *item, int index)
{
    return item->ID().toList().value(index);
}

} // namespace

void TEXLQelAgent_TurnOver_Services::CreateComponents()
{
    TEXLBaseQelRep_POS::CreateComponents();
    struct TDef {
        const char *Name;
        TFieldType Type;
        int Size;
    };
    // The order of these fields is the order of the values in FillDS_GrPos's AppendRecord. Its 22
    // values fill everything except AgentSum and AgentSumNDS, which ClosePointOfService writes
    // afterwards on a run's last row.
    const TDef defs[] = {{"ID_GROUP", ftFloat, 0},           {"GROUP_POS_NAME", ftString, 100}, {"DOGOVOR", ftString, 100},
                         {"MANAGER", ftString, 60},          {"MNG_JOB", ftString, 60},         {"FIRM_NAME", ftString, 120},
                         {"FIRM_INN", ftString, 100},        {"FIRM_KPP", ftString, 100},       {"FIRM_ADDRES", ftString, 500},
                         {"ID_POS", ftFloat, 0},             {"POS_NAME", ftString, 120},       {"FIELD_FOR_FIND_POS", ftString, 100},
                         {"ID_SERVICE", ftString, 100},      {"SERVICE", ftString, 400},        {"AMOUNT", ftFloat, 0},
                         {"BEFORE_SUMPRICE", ftFloat, 0},    {"DISCOUNT", ftFloat, 0},          {"AFTER_SUMPRICE", ftFloat, 0},
                         {"NDS_AFTER_SUMPRICE", ftFloat, 0}, {"AgentNDS_Words", ftString, 500}, {"AgentSumPrice_Words", ftString, 500},
                         {"AgentPers", ftFloat, 0},          {"AgentSum", ftFloat, 0},          {"AgentSumNDS", ftFloat, 0}};
    for (const TDef &def : defs)
        DS->FieldDefs().Add(QLatin1String(def.Name), def.Type, def.Size);
    DS->AddIndex(QStringLiteral("Index_POS"), QStringLiteral("ID_GROUP;FIELD_FOR_FIND_POS"));
    DS->AddIndex(QStringLiteral("Index_SRV"), QStringLiteral("ID_GROUP;SERVICE"));
    DS->AddIndex(QStringLiteral("Index_Group"), QStringLiteral("ID_GROUP"));
    // Index_POS stays active, which keeps a group's rows ordered by FIELD_FOR_FIND_POS. That
    // ordering lets GroupHeader1, grouped on the same field, find each point's rows together.
    DS->SetIndexName(QStringLiteral("Index_POS"));

    // DS_2 is the per-service summary of the whole run, with one row per ID_SERVICE. Its field
    // order matches the values AddToServiceSummary appends for a new service.
    DS_2 = new TClientDataSet(this);
    DS_2->SetName(QStringLiteral("DS_2"));
    const TDef summary[] = {{"ID_SERVICE", ftString, 100}, {"SERVICE", ftString, 400}, {"AMOUNT", ftFloat, 0},
                            {"BEFORE_SUMPRICE", ftFloat, 0}, {"DISCOUNT", ftFloat, 0}, {"AFTER_SUMPRICE", ftFloat, 0},
                            {"NDS_AFTER_SUMPRICE", ftFloat, 0}};
    for (const TDef &def : summary)
        DS_2->FieldDefs().Add(QLatin1String(def.Name), def.Type, def.Size);
    DS_2->SetIndexFieldNames(QStringLiteral("ID_SERVICE"));

    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_PosRep.xlsx"));
    ExlRep->SetTemplSheet(QStringLiteral("AgentTurnOver_Services"));
    TEXLReportBands &bands = ExlRep->Bands();
    // These are the band ranges in the template sheet: the title, the point-of-service header (row
    // 14), the detail row (16), the footer after each point's rows (18-23), and the summary with
    // the service table (24-61).
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:L12"));
    bands.Add(xlrbtDetail, QStringLiteral("MasterData"), QStringLiteral("A16:L16"));
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A24:L61"));
    bands.Add(xlrbtGroupFooter, QStringLiteral("GroupFooter1"), QStringLiteral("A18:L23"))->SetGroupNumber(1);
    TEXLReportBand *header = bands.Add(xlrbtGroupHeader, QStringLiteral("GroupHeader1"), QStringLiteral("A14:L14"));
    header->SetGroupNumber(1);
    header->SetGroupField(QStringLiteral("FIELD_FOR_FIND_POS"));
    header->SetFooterBand(QStringLiteral("GroupFooter1"));
    // These are the dictionary names that Prepare, ReadOptions and ExlRepBeforeBuild fill later.
    // They are declared here with empty defaults, except AgentPers, which defaults to 0.
    const QList<QPair<const char *, const char *>> entries = {
        {"SellerName", ""}, {"SellerINN", ""}, {"SellerKPP", ""}, {"SellerADDRESS", ""}, {"SellerMANAGER", ""},
        {"AgentPers", "0"}, {"Title2", ""}, {"SellerMGR_JOBTITLE", ""}, {"FGroupAgentSumPrice", ""}, {"ToContract", ""},
        {"AgentReportSum", ""}, {"AgentReportNDS", ""}, {"AgentReportSum_Words", ""}, {"AgentReportNDS_Words", ""},
        {"SrvAfterSumprice_Words", ""}, {"SrvNDS_AfterSumprice_Words", ""}};
    for (const auto &[name, text] : entries)
        ExlRep->Dictionary().Add(QLatin1String(name), QString::fromUtf8(text));

    // Each stored procedure is owned by this module, runs on MainSession and is named under the
    // same package prefix.
    const auto proc = [this](const char *name, const char *stored) {
        auto *p = new TOraStoredProc(this);
        p->SetName(QLatin1String(name));
        p->SetSession(MainSession);
        p->SetStoredProcName(QStringLiteral("xxxx.") + QLatin1String(stored));
        return p;
    };
    SP_Agent_Pos_Service_Balanse = proc("SP_Agent_Pos_Service_Balanse", "QEL_REPORT_PACK.GET_AGENT_POS_SERVICE_BALANSE");
    ospBankEmitent = proc("ospBankEmitent", "PARAM_PACK.INF_OF_CLIENT");
    ospGetMainService = proc("ospGetMainService", "PARAM_PACK.MAIN_SERVICE");
    ospGetRound = proc("ospGetRound", "QEL_PARAM_PACK.GET_ROUND_ON_BD");
}

void TEXLQelAgent_TurnOver_Services::DataModuleCreate()
{
    TEXLBaseQelRep_POS::DataModuleCreate();
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelAgent_TurnOver_Services::ExlRepBeforeBuild);
    ExlRep->OnFormatCell = TEvent<TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int, int, int, TWorksheet *>(
        this, &TEXLQelAgent_TurnOver_Services::ExlRepFormatCell);
}

void TEXLQelAgent_TurnOver_Services::Init()
{
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_POS::Init();
    ExlRep->SetTemplSheet(QStringLiteral("AgentTurnOver_Services"));
    // DS_2 is closed and recreated on each Init, so a run's service summary starts with no rows.
    DS_2->Close();
    DS_2->CreateDataSet();
}

void TEXLQelAgent_TurnOver_Services::AddCaptionGroups()
{
    TEXLBaseQelRep_POS::AddCaptionGroups();
    SetCaptionGroups(CaptionMask() | 0x3F0A);
}

void TEXLQelAgent_TurnOver_Services::Prepare()
{
    TEXLBaseQelRep_POS::Prepare();
    // Each seller entry takes one column of the emitent's data through GetEmitentValue.
    const QList<QPair<const char *, const char *>> seller = {{"SellerName", "FIRM_NAME"}, {"SellerINN", "INN"},
                                                            {"SellerKPP", "KPP"},         {"SellerADDRESS", "ADRESS"},
                                                            {"SellerMANAGER", "MANAGER"}, {"SellerMGR_JOBTITLE", "MGR_JOBTITLE"}};
    for (const auto &[entry, column] : seller)
        AddFieldToDict(QLatin1String(entry), GetEmitentValue(QLatin1String(column)));
    AddFieldToDict(QStringLiteral("AgentPers"), FloatToStr(FAgentPercent));
    AddFieldToDict(QStringLiteral("ToContract"), ResStr(rrstrToContract).toLower());
}

TCustomOraQuery *TEXLQelAgent_TurnOver_Services::GetMainProc()
{
    return SP_Agent_Pos_Service_Balanse;
}

void TEXLQelAgent_TurnOver_Services::AddLegendFlags()
{
    TEXLBaseQelRep_POS::AddLegendFlags();
    LegendFlags = 0;
}

void TEXLQelAgent_TurnOver_Services::ReadOptions()
{
    TEXLBaseQelRep_POS::ReadOptions();
    // The percent applies to every point of service; ClosePointOfService multiplies each run's sum
    // by it.
    FAgentPercent = RepParam(QStringLiteral("AgentPercent"))->GetAsFloat();
    // When FTitle2 is empty, the report's own title is used. Otherwise it is replaced by a heading
    // with a blank number, dated from DT2 as day, full month name and year.
    if (FTitle2.isEmpty())
        FTitle2 = GetTitle();
    else
        FTitle2 = ResStr(rstr_AgentReport) + QStringLiteral(" №__ ") + ResStr(rstr_FROM) + u' '
                  + FormatDateTime(QStringLiteral("dd mmmm yyyy"), DT2());
    AddFieldToDict(QStringLiteral("Title2"), FTitle2);
}

void TEXLQelAgent_TurnOver_Services::SetItemParams(TDBItem *item)
{
    TEXLBaseQelRep_POS::SetItemParams(item);
    // Element 0 of a group item is the group id, passed as PID_GRPOS. The IBS flag is sent as 1 or
    // 0.
    SetProcParam(QStringLiteral("PID_GRPOS"), Item(item, 0).toDouble());
    SetProcParam(QStringLiteral("P_SEPARATE_IBS_TRN"), FUseIBSTrn ? 1 : 0);
}

void TEXLQelAgent_TurnOver_Services::FillDS_Pos(TDBItem *)
{
    // Only group items are handled; a point-of-service item fails this assertion.
    QEL_ASSERT(false, QStringLiteral("TEXLQelAgent_TurnOver_Services.FillDS_Pos: отчеты агента, только по группам."));
}

double TEXLQelAgent_TurnOver_Services::ServerRound(double value, int digits)
{
    // Close and Prepare reset the procedure before the new values are bound. A null RESULT, or any
    // std::exception, falls through to RoundLocally, so the caller always gets a rounded value.
    try {
        ospGetRound->Close();
        ospGetRound->Prepare();
        ospGetRound->ParamByName(QStringLiteral("P_VAL")).SetValue(value);
        ospGetRound->ParamByName(QStringLiteral("P_ROUD_OF")).SetValue(digits);
        ospGetRound->ExecProc();
        const QVariant result = ospGetRound->ParamByName(QStringLiteral("RESULT")).Value();
        if (!result.isNull())
            return result.toDouble();
    } catch (const std::exception &) {
        // A failing call must not leave a fee unrounded in a money document: the
        // same rule is applied here.
    }
    return RoundLocally(value, digits);
}

double TEXLQelAgent_TurnOver_Services::RoundLocally(double value, int digits)
{
    // Example: value -2.675 with digits 2 gives scale 100, and scaled holds 267.4999… in binary.
    // Adding 0.5 plus 1e-9*267.5 lifts the sum past 268, floor gives 268, which is 2.68, and
    // copysign restores -2.68. The tolerance grows with scaled, so large values stay above their
    // binary error.
    const double scale = std::pow(10.0, digits);
    const double scaled = std::fabs(value) * scale;
    const double rounded = std::floor(scaled + 0.5 + 1e-9 * std::max(1.0, scaled)) / scale;
    return std::copysign(rounded, value);
}

QString TEXLQelAgent_TurnOver_Services::InWords(TCurrency amount)
{
    if (GetSysLangGroup() != LANG_RUSSIAN)
        return QString();
    // TCurrency holds ten-thousandths, so a Value of 1234500 is passed as 123.45.
    return u'(' + AmountInWords(2, RoublesWord(amount), KopecksWord(0, amount), static_cast<long double>(amount.Value) / 10000.0L)
           + u')';
}

// The fee and its tax of the point of service whose rows just ended, each
// rounded on its own, written on its last DS row.
void TEXLQelAgent_TurnOver_Services::ClosePointOfService()
{
    // The fee is the percent of the run's after-discount sum, and the tax is the part held inside
    // the fee, not added on top. Example: 10000.00 at 5% gives 500.00; with NDS 20, 500*20/120 =
    // 83.333 rounds to 83.33. Both are rounded per point of service, so the totals are sums of
    // already rounded figures.
    const TCurrency fee = TCurrency::FromDouble(ServerRound(FPosSum.ToDouble() * FAgentPercent / 100.0, 2));
    const TCurrency tax = TCurrency::FromDouble(ServerRound(fee.ToDouble() * FNDS / (FNDS + 100.0), 2));
    // This edits DS's current row; both callers first move to the run's last appended row by
    // bookmark.
    DS->Edit();
    DS->FieldByName(QStringLiteral("AgentNDS_Words"))->SetAsString(InWords(tax));
    DS->FieldByName(QStringLiteral("AgentSumPrice_Words"))->SetAsString(InWords(fee));
    DS->FieldByName(QStringLiteral("AgentSum"))->SetAsFloat(fee.ToDouble());
    DS->FieldByName(QStringLiteral("AgentSumNDS"))->SetAsFloat(tax.ToDouble());
    DS->Post();
    FTotalAgentSum += fee;
    FTotalAgentNDS += tax;
    // Resetting to zero starts the next run's sum, including the first run of the next group.
    FPosSum = TCurrency();
}

void TEXLQelAgent_TurnOver_Services::AddToServiceSummary(TOraStoredProc *c)
{
    const QString service = c->FieldByName(QStringLiteral("ID_SERVICE"))->AsString();
    static const char *const kSums[] = {"AMOUNT", "BEFORE_SUMPRICE", "AFTER_SUMPRICE", "DISCOUNT", "NDS_AFTER_SUMPRICE"};
    if (!DS_2->Locate(QStringLiteral("ID_SERVICE"), service)) {
        QVariantList row{service, c->FieldByName(QStringLiteral("SERVICE"))->AsString()};
        for (const char *name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCOUNT", "AFTER_SUMPRICE", "NDS_AFTER_SUMPRICE"})
            row << c->FieldByName(QLatin1String(name))->AsFloat();
        DS_2->AppendRecord(row);
        return;
    }
    DS_2->Edit();
    for (const char *name : kSums) {
        // A running sum keeps its column's scale: quantities the quantity digits, money 2.
        TField *field = DS_2->FieldByName(QLatin1String(name));
        const int scale = std::strcmp(name, "AMOUNT") == 0 ? QuantityDigits() : 2;
        field->SetAsFloat(RoundToScale(field->AsFloat() + c->FieldByName(QLatin1String(name))->AsFloat(), scale));
    }
    DS_2->Post();
}

void TEXLQelAgent_TurnOver_Services::FillDS_GrPos(TDBItem *item)
{
    // NDS is read again for every group from the main service. When there is no row, NDS is 0,
    // which makes every tax in the group 0.
    ospGetMainService->Close();
    ospGetMainService->Prepare();
    ospGetMainService->Open();
    FNDS = ospGetMainService->IsEmpty() ? 0.0 : ospGetMainService->FieldByName(QStringLiteral("NDS"))->AsFloat();
    ospGetMainService->Close();

    TOraStoredProc *c = SP_Agent_Pos_Service_Balanse;
    c->First();
    // A group without balance rows adds nothing to DS, DS_2 or the totals.
    if (c->Eof())
        return;
    // The agent's manager: the same for every row of the group, read once.
    QVariant manager;
    QVariant job;
    // Element 2 is the agent firm. A null firm, or an empty answer from the procedure, leaves
    // manager and job null on every row of the group.
    const QVariant firm = Item(item, 2);
    if (!firm.isNull()) {
        ospBankEmitent->Close();
        ospBankEmitent->Prepare();
        ospBankEmitent->ParamByName(QStringLiteral("P_CLIENT_ID")).SetValue(qint64(firm.toDouble()));
        ospBankEmitent->ParamByName(QStringLiteral("P_WHO")).SetValue(1);
        ospBankEmitent->ParamByName(QStringLiteral("P_ANOTHER_IS_BUYER")).SetValue(0);
        ospBankEmitent->Open();
        if (!ospBankEmitent->IsEmpty()) {
            manager = ospBankEmitent->FieldByName(QStringLiteral("MANAGER"))->Value();
            job = ospBankEmitent->FieldByName(QStringLiteral("MNG_JOB"))->Value();
        }
        ospBankEmitent->Close();
    }
    const auto f = [c](const char *name) { return c->FieldByName(QLatin1String(name)); };
    // Runs are detected by a change of FIELD_FOR_FIND_POS between consecutive cursor rows, so the
    // procedure's row order decides them. For example, rows A,A,B,A give three runs, and point A
    // gets two separately rounded fees.
    QString key = f("FIELD_FOR_FIND_POS")->AsString();
    TBookmark last;
    for (; !c->Eof(); c->Next()) {
        const QString pos = f("FIELD_FOR_FIND_POS")->AsString();
        if (pos != key) {
            // The fee goes on the last row appended for the previous run. That row is reached by
            // bookmark because the active index orders DS rows by key, not by when they were
            // appended.
            DS->GotoBookmark(last);
            ClosePointOfService();
            key = pos;
        }
        // Sums are carried as TCurrency so that repeated additions keep exact kopecks.
        const TCurrency afterSum = TCurrency::FromDouble(f("AFTER_SUMPRICE")->AsFloat());
        FPosSum += afterSum;
        FTotalAfterSum += afterSum;
        FTotalNDSAfterSum += TCurrency::FromDouble(f("NDS_AFTER_SUMPRICE")->AsFloat());
        DS->AppendRecord({Item(item, 0), Item(item, 1), Item(item, 5), manager, job, Item(item, 7), Item(item, 3), Item(item, 4),
                          Item(item, 8), f("ID_POS")->Value(), f("POS_NAME")->Value(), pos, f("ID_SERVICE")->AsString(),
                          f("SERVICE")->Value(), f("AMOUNT")->Value(), f("BEFORE_SUMPRICE")->Value(), f("DISCOUNT")->Value(),
                          f("AFTER_SUMPRICE")->Value(), f("NDS_AFTER_SUMPRICE")->Value(), QString(), QString(), FAgentPercent});
        last = DS->GetBookmark();
        AddToServiceSummary(c);
    }
    // The loop closes a run only when the next one starts, so the final run is closed here.
    DS->GotoBookmark(last);
    ClosePointOfService();
}

void TEXLQelAgent_TurnOver_Services::ExlRepBeforeBuild(TEXLReport *)
{
    // The main service's name is read before the build so that ExlRepFormatCell can compare
    // summary cells with it. An empty result leaves the name empty.
    ospGetMainService->Close();
    ospGetMainService->Prepare();
    ospGetMainService->Open();
    FMainServiceName = ospGetMainService->IsEmpty() ? QString()
                                                    : ospGetMainService->FieldByName(QStringLiteral("NAZVANIE_USLUGI"))->AsString();
    ospGetMainService->Close();
    // The totals cover every group processed in the run, each total being a sum of per-point
    // rounded figures.
    AddFieldToDict(QStringLiteral("AgentReportSum"), CurrToStr(FTotalAgentSum));
    AddFieldToDict(QStringLiteral("AgentReportNDS"), CurrToStr(FTotalAgentNDS));
    AddFieldToDict(QStringLiteral("AgentReportSum_Words"), InWords(FTotalAgentSum));
    AddFieldToDict(QStringLiteral("AgentReportNDS_Words"), InWords(FTotalAgentNDS));
    AddFieldToDict(QStringLiteral("SrvAfterSumprice_Words"), InWords(FTotalAfterSum));
    AddFieldToDict(QStringLiteral("SrvNDS_AfterSumprice_Words"), InWords(FTotalNDSAfterSum));
    SetNumberFormat(QStringLiteral("G16:I16;G18:I18;G29:I29;G31:I31"), QVariant(), nfkCost);
    SetNumberFormat(QStringLiteral("E21:E22;E33:E34;E39:E40"), QVariant(), nfkCost);
}

void TEXLQelAgent_TurnOver_Services::ExlRepFormatCell(TEXLReport *, TEXLReportBand *band, const QVariant &value, const TCellRef &,
                                                      int col, int reportRow, int templateRow, TWorksheet *sheet)
{
    // Cells outside any band keep the template's format.
    if (!band)
        return;
    const QString amount = QStringLiteral("F%1").arg(reportRow);
    // In a detail row, an L value of "1" formats that row's F cell as cost, and anything else as
    // amount. In the service table row, F is formatted as cost only when E equals a non-empty main
    // service name.
    if (band->BandType() == xlrbtDetail && col == kColL)
        sheet->SetNumberFormat(amount, NumberFormatOf(value.toString() == QLatin1String("1") ? nfkCost : nfkAmount));
    else if (band->BandType() == xlrbtSummary && col == kColE && templateRow == kServiceTableRow)
        sheet->SetNumberFormat(amount, NumberFormatOf(!FMainServiceName.isEmpty() && value.toString() == FMainServiceName
                                                          ? nfkCost
                                                          : nfkAmount));
}

void TEXLQelAgent_TurnOver_Services::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLBaseQelRep_POS::DoAfterBuild(report, sheet, colCount, rowCount);
    // This finds the built row that corresponds to template row 29 in the first summary band. A
    // result of 0 or less skips writing DS_2.
    const int row = GetRowInReport(kServiceTableRow, FindBandByType(xlrbtSummary, 1));
    if (row > 0)
        FillRangeFromDataSet(DS_2, QStringLiteral("E%1:I%1").arg(row), false);
    // Column L only carried the per-row flags that ExlRepFormatCell read.
    sheet->ClearColumn(kColL);
}
