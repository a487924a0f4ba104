/*
 * Produces the act of service for each group of points. For each group it reads that group's
 * service balance cursor, computes the agent fee and the VAT inside it, collects the firm's
 * contract and bank requisites, and appends one DS record. Prepare fills the template dictionary
 * with the emitent's requisites once per run, and SetParams_GrPos fetches the VAT rate that the
 * fee calculation uses. A group whose requisites are incomplete still gets its record, and its
 * name is also added to m_incompleteActs.
 */
#include "uEXLQEL_ActOfService.h"

#include "ConvertUnit.h"
#include "uItemID.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraPackage.h"
#include "ora/OraParam.h"
#include "ora/OraStoredProc.h"
#include "rtl/DateTime.h"
#include "xls/BandReport.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

QString ItemText(TDBItem *item, int index)
{
    // Returns an entry of the item's ID list as text. An index past the end yields an empty
    // string.
    return item->ID().toList().value(index).toString();
}

TOraStoredProc *MakeProc(QObject *owner, TOraSession *session, const char *name, const char *proc)
{
    auto *sp = new TOraStoredProc(owner);
    sp->SetName(QLatin1String(name));
    sp->SetSession(session);
    sp->SetStoredProcName(QLatin1String(proc));
    return sp;
}

QString Text(TOraStoredProc *sp, const char *field)
{
    // An empty cursor gives an empty string rather than a field read, so missing firm or bank rows
    // leave the requisites blank.
    return sp->IsEmpty() ? QString() : sp->FieldByName(QLatin1String(field))->AsString();
}

// The agent's bank requisites and signatory an act needs.
const char *const kContractFields[] = {"CLIENT_SETT_ACC", "CLIENT_CORR_ACC", "CLIENT_BIK", "OKPO", "MANAGER"};

} // namespace

void TfrmEXLQEL_ActOfService::CreateComponents()
{
    TEXLBaseQelRep_POS::CreateComponents();
    struct TDef {
        const char *Name;
        TFieldType Type;
        int Size;
    };
    // Fifteen fields, in the exact value order that FillDS_GrPos passes to AppendRecord.
    const TDef defs[] = {{"ID_FIRM", ftInteger, 0},     {"FIRM_NAME", ftString, 60},    {"DOGOVOR", ftString, 100},
                         {"MANAGER", ftString, 60},     {"MNG_JOB", ftString, 60},      {"MNG_DGVR", ftString, 60},
                         {"MNG_JOB_RP", ftString, 60},  {"MANAGER_RP", ftString, 60},   {"Description", ftString, 255},
                         {"Props", ftString, 1000},     {"NDS", ftFloat, 0},            {"AgentSum", ftCurrency, 0},
                         {"AgentSumNDS", ftCurrency, 0}, {"AgentSumS", ftString, 200},  {"AgentVatS", ftString, 200}};
    for (const TDef &def : defs)
        DS->FieldDefs().Add(QLatin1String(def.Name), def.Type, def.Size);

    EXLRep = new TEXLReport(this);
    EXLRep->SetName(QStringLiteral("EXLRep"));
    EXLRep->SetTemplate(QStringLiteral("QEL_PosRep.xlsx"));
    TEXLReportBands &bands = EXLRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:K1"));
    bands.Add(xlrbtDetail, QStringLiteral("MasterData"), QStringLiteral("A2:K30"));
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A31:K31"));
    // The entries are created empty here; Prepare overwrites most of them through AddFieldToDict.
    for (const char *entry : {"Emitent_name", "Emitent_manager", "Emitent_manager_rp", "Emitent_job", "Emitent_job_rp",
                              "DateOfCreate", "Emitent_city", "Emitent_props", "DESC", "Dt1", "Dt2"})
        EXLRep->Dictionary().Add(QLatin1String(entry), QString());

    spServiceBalance = MakeProc(this, MainSession, "spServiceBalance", "xxxx.QEL_REPORT_PACK.GET_GRPOS_SERVICE_BALANCE");
    spInfEmitent = MakeProc(this, MainSession, "spInfEmitent", "xxxx.PARAM_PACK.INF_EMITENT");
    ospBankEmitent = MakeProc(this, MainSession, "ospBankEmitent", "xxxx.PARAM_PACK.INF_OF_CLIENT");
    spGetNDS = MakeProc(this, MainSession, "spGetNDS", "xxxx.PARAM_PACK.MAIN_SERVICE");
}

void TfrmEXLQEL_ActOfService::DataModuleCreate()
{
    TEXLBaseQelRep_POS::DataModuleCreate();
    EXLRep->SetTemplSheet(QStringLiteral("ACT_Service"));
    ExlReport = EXLRep;
    EXLRep->SetDataSet(DS);
}

TCustomOraQuery *TfrmEXLQEL_ActOfService::GetMainProc()
{
    // This makes SetProcParam, and with it the base parameter setters, target spServiceBalance.
    return spServiceBalance;
}

TCurrency TfrmEXLQEL_ActOfService::Round2(long double tenThousandths)
{
    // nearbyint rounds a half to the even neighbour in the default rounding mode.
    return TCurrency::FromRaw(qint64(std::nearbyint(tenThousandths / 100.0L)) * 100);
}

// Without base price, each row's fee is After times percent, rounded, and its VAT is rounded per
// row. With base price, the consecutive rows of one Pos are summed into a single run before VAT is
// taken once for that run; rows must therefore arrive grouped by Pos, because a Pos that reappears
// later starts a new run. An empty list gives a zero fee and tax.
TfrmEXLQEL_ActOfService::TFee TfrmEXLQEL_ActOfService::ComputeFee(const std::vector<TFeeRow> &rows, double percent,
                                                                   double nds, bool useBasePrice)
{
    TFee result;
    const long double p = percent;
    const long double vat = nds;
    // The VAT is extracted from an amount that already includes it. Example: amount 50000 raw at
    // rate 20 gives 20×50000/120 ≈ 8333.3, which rounds to 8300.
    const auto taxOf = [vat](TCurrency amount) { return Round2(vat * (long double)amount.Value / (vat + 100)); };
    if (!useBasePrice) {
        for (const TFeeRow &row : rows) {
            // Example: After 1000000 raw at 5 percent gives a fee of 50000.
            const TCurrency fee = Round2((long double)row.After.Value * p / 100);
            result.Fee += fee;
            result.Tax += taxOf(fee);
        }
        return result;
    }
    if (rows.empty())
        return result;
    int pos = rows.front().Pos;
    TCurrency run;
    const auto close = [&] {
        result.Fee += run;
        result.Tax += taxOf(run);
    };
    for (const TFeeRow &row : rows) {
        // The part is the sale minus the base price less the percent. Example: Before 1000000 and
        // After 980000 at 5 percent give 980000 − 950000 = 30000.
        const TCurrency part = row.After - Round2((long double)row.Before.Value * (1 - p / 100));
        if (row.Pos == pos) {
            run += part;
            continue;
        }
        close();
        pos = row.Pos;
        run = part;
    }
    close();
    return result;
}

void TfrmEXLQEL_ActOfService::SetParams_GrPos(TDBItem *item)
{
    TEXLBaseQelRep_POS::SetParams_GrPos(item);
    spGetNDS->Close();
    spGetNDS->Prepare();
    spGetNDS->Open();
    // The VAT rate is read once per item, 0 when the procedure returns no row, and kept in FNDS
    // for the fee calculation and the record in FillDS_GrPos.
    FNDS = spGetNDS->IsEmpty() ? 0 : spGetNDS->FieldByName(QStringLiteral("NDS"))->AsFloat();
    spGetNDS->Close();
    SetProcParam(QStringLiteral("P_INCLUDE_OTHER"), FIncludeOther ? 1 : 0);
    SetProcParam(QStringLiteral("P_USE_CARD_GROUP"), FUseCardGroup ? 1 : 0);
    SetProcParam(QStringLiteral("PID_EMIT_CLN"), FEmitentId);
    // P_TYPE_SORTING carries the same flag that makes ComputeFee combine consecutive rows per
    // point.
    SetProcParam(QStringLiteral("P_TYPE_SORTING"), FUseBasePrice ? 1 : 0);
}

void TfrmEXLQEL_ActOfService::OpenBank(const QVariant &firmId)
{
    // The bank cursor is closed and reopened for the given client, and it stays open until the
    // caller closes it after reading its fields with BankText.
    ospBankEmitent->Close();
    ospBankEmitent->Prepare();
    ospBankEmitent->ParamByName(QStringLiteral("P_CLIENT_ID")).SetValue(firmId);
    ospBankEmitent->ParamByName(QStringLiteral("P_WHO")).SetValue(1);
    ospBankEmitent->ParamByName(QStringLiteral("P_ANOTHER_IS_BUYER")).SetValue(0);
    ospBankEmitent->Open();
}

QString TfrmEXLQEL_ActOfService::BankText(const char *field) const
{
    return Text(ospBankEmitent, field);
}

// The amount in figures and words with the server's currency units; empty
// outside the Russian language group.
QString TfrmEXLQEL_ActOfService::InWords(TCurrency amount)
{
    if (GetSysLangGroup() != LANG_RUSSIAN)
        return QString();
    // The server's currency unit names are each followed by a period, and the raw amount is
    // divided by TCurrency::Scale before conversion with two decimals.
    const QString unit = PARAM_PACK->CallFunction(QStringLiteral("GET_MAIN_MES")).toString();
    const QString small = PARAM_PACK->CallFunction(QStringLiteral("GET_MAIN_smlMES")).toString();
    return AmountInDigitsAndWords(2, unit + u'.', small + u'.', (long double)amount.Value / TCurrency::Scale);
}

void TfrmEXLQEL_ActOfService::FillDS_GrPos(TDBItem *item)
{
    if (!FPercentGiven) {
        QString text = ItemText(item, 11).trimmed();
        text.replace(u',', u'.');
        FAgentPercent = text.isEmpty() ? 0 : text.toDouble();
    }
    TOraStoredProc *c = spServiceBalance;
    c->First();
    // A group whose cursor has no rows gets no record and no entry in m_incompleteActs.
    if (c->Eof())
        return;
    std::vector<TFeeRow> rows;
    for (; !c->Eof(); c->Next())
        rows.push_back({c->FieldByName(QStringLiteral("ID_POS"))->AsInteger(),
                        TCurrency::FromDouble(c->FieldByName(QStringLiteral("before_sumprice"))->AsFloat()),
                        TCurrency::FromDouble(c->FieldByName(QStringLiteral("SUMPRICE"))->AsFloat())});
    // FCurPos keeps the point of the cursor's last row.
    FCurPos = rows.back().Pos;
    const TFee fee = ComputeFee(rows, FAgentPercent, FNDS, FUseBasePrice);

    // Entry 2 is the firm ID, which may be null when the group has no firm; the bank cursor is
    // opened with it either way.
    const QVariant firm = item->ID().toList().value(2);
    OpenBank(firm);
    const QStringList props{ItemText(item, 7),
                            QStringLiteral("ИНН ") + ItemText(item, 3) + QStringLiteral(" КПП ") + ItemText(item, 4),
                            ItemText(item, 8),
                            QStringLiteral("Р/С ") + BankText("CLIENT_SETT_ACC"),
                            BankText("CLIENT_BANK_NAME"),
                            QStringLiteral("К/С ") + BankText("CLIENT_CORR_ACC"),
                            QStringLiteral("БИК ") + BankText("CLIENT_BIK"),
                            QStringLiteral("ОКПО ") + BankText("OKPO")};
    // The act counts as complete only with a firm ID, non-blank contract, INN and KPP, and all
    // five bank and signatory fields in kContractFields filled. Otherwise its description, or the
    // caption when the description is blank, is recorded.
    const bool complete = !firm.isNull() && !ItemText(item, 5).trimmed().isEmpty()
                          && !ItemText(item, 3).trimmed().isEmpty() && !ItemText(item, 4).trimmed().isEmpty()
                          && std::none_of(std::begin(kContractFields), std::end(kContractFields),
                                          [this](const char *field) { return BankText(field).trimmed().isEmpty(); });
    if (!complete)
        m_incompleteActs << (ItemText(item, 10).trimmed().isEmpty() ? item->GetCaption() : ItemText(item, 10));
    // The firm ID is rounded to an integer for the ftInteger column. Fee and VAT go in both as
    // numbers and, for Russian, as amounts in words.
    DS->AppendRecord({firm.isNull() ? QVariant() : QVariant(qRound64(firm.toDouble())), ItemText(item, 7), ItemText(item, 5),
                      BankText("MANAGER"), BankText("MNG_JOB"), BankText("MNG_DGVR"), BankText("MNG_JOB_RP"),
                      BankText("MANAGER_RP"), ItemText(item, 10), props.join(u'\n'), FNDS, fee.Fee.ToDouble(),
                      fee.Tax.ToDouble(), InWords(fee.Fee), InWords(fee.Tax)});
    // Closing here leaves the bank cursor ready for the next group's OpenBank and for Prepare.
    ospBankEmitent->Close();
}

void TfrmEXLQEL_ActOfService::Prepare()
{
    // The base Prepare runs first, so DS is already empty and counted before the emitent's
    // requisites are read.
    TEXLBaseQelRep_POS::Prepare();
    spInfEmitent->Close();
    spInfEmitent->Prepare();
    spInfEmitent->Open();
    // With no emitent row, the bank cursor is opened with a null client ID, and its fields then
    // read as empty through Text.
    OpenBank(spInfEmitent->IsEmpty() ? QVariant() : spInfEmitent->FieldByName(QStringLiteral("ID_FIRMY"))->Value());
    const auto inf = [this](const char *field) { return Text(spInfEmitent, field); };
    const QChar lf(10);
    // The requisites block is one line-feed-separated text: firm, tax IDs, address, then bank
    // account, bank, correspondent account and identifiers.
    const QString props = inf("FIRM_NAME") + lf + QStringLiteral("ИНН ") + inf("INN") + QStringLiteral(" КПП ") + inf("KPP") + lf
                          + inf("COUNTRY") + QStringLiteral(", ") + inf("CITY") + QStringLiteral(", ") + inf("ADRESS") + lf
                          + QStringLiteral("Р/С ") + BankText("client_sett_acc") + lf + BankText("client_bank_name") + lf
                          + QStringLiteral("К/С ") + BankText("client_corr_acc") + lf + QStringLiteral("БИК ")
                          + BankText("client_bik") + lf + QStringLiteral("ОКПО ") + inf("OKPO") + lf;
    AddFieldToDict(QStringLiteral("Emitent_name"), inf("FIRM_NAME"));
    AddFieldToDict(QStringLiteral("Emitent_manager"), inf("MANAGER"));
    AddFieldToDict(QStringLiteral("Emitent_manager_rp"), inf("MANAGER_RP"));
    AddFieldToDict(QStringLiteral("Emitent_job"), inf("MGR_JOBTITLE"));
    AddFieldToDict(QStringLiteral("Emitent_job_rp"), inf("MGR_JOBTITLE_RP"));
    // The creation date comes from FFormingDate, and the period bounds come from DT1 and DT2.
    AddFieldToDict(QStringLiteral("DateOfCreate"), DateToStr(FFormingDate));
    AddFieldToDict(QStringLiteral("Emitent_city"), inf("CITY"));
    AddFieldToDict(QStringLiteral("Emitent_props"), props);
    AddFieldToDict(QStringLiteral("Dt1"), DateToStr(DT1()));
    AddFieldToDict(QStringLiteral("Dt2"), DateToStr(DT2()));
    // Both cursors are closed once the dictionary is filled, so the per-group OpenBank calls start
    // from a closed cursor.
    ospBankEmitent->Close();
    spInfEmitent->Close();
}
