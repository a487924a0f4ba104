/*
 * Reads a report module's regional settings from the server's parameter package and keeps the
 * dictionary's caption groups and formatted entries in step with them. Init asks the schema
 * whether PARAM_PACK exists and reads the currency name, plus the three digit counts only when it
 * does; every read falls back instead of failing. The registered caption-group mask is the state
 * that SetCaptionGroups and ApplyCaptionGroups share.
 */
#include "uEXLBaseFenmarReport.h"

#include "uCaptionGroups.h"

#include "data/DataSet.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "ora/OraPackage.h"
#include "ora/OraSql.h"

namespace {

const QString kPcParamPack = QStringLiteral("PC_PARAM_PACK");

} // namespace

void TEXLBaseFenmarReport::Init()
{
    TEXLBaseQvComReportDM::Init();
    // Without PARAM_PACK only the currency is read, from PC_PARAM_PACK; the digit counts and
    // DigitsFromServer keep the values they already had.
    if (RequestParamPack() != QLatin1String("1")) {
        ReadCurrency(kPcParamPack);
        return;
    }
    ReadCurrency(QStringLiteral("PARAM_PACK"));
    DigitsAmount = ReadDigits(QStringLiteral("DIGITS_AFTER_POINT_AMOUNT"));
    DigitsCurrency = ReadDigits(QStringLiteral("DIGITS_AFTER_POINT_CURRENCY"));
    DigitsCost = ReadDigits(QStringLiteral("DIGITS_AFTER_POINT_COST"));
    DigitsFromServer = true;
}

// Whether the schema has the package PARAM_PACK ("1"); a failing query ends
// the construction of the module. The schema enters the text only as an
// identifier.
QString TEXLBaseFenmarReport::RequestParamPack()
{
    CheckOraIdentifier(Schema(), QStringLiteral("schema"), QStringLiteral("TEXLBaseFenmarReport.Init"));
    TOraQuery query;
    query.SetSession(Session());
    query.SetSQL({QStringLiteral("SELECT ") + Schema()
                  + QStringLiteral(".REQUEST('OBJECT', 'PACKAGE', 'PARAM_PACK', NULL) as vrequest FROM DUAL")});
    query.Open();
    return query.FieldByName(QStringLiteral("vrequest"))->AsString();
}

void TEXLBaseFenmarReport::ReadCurrency(const QString &package)
{
    PARAM_PACK->SetPackageName(Schema() + u'.' + package);
    PARAM_PACK->SetSession(Session());
    try {
        SetCurrencyShortName(PARAM_PACK->CallFunction(QStringLiteral("GET_MAIN_MES")).toString());
    } catch (const std::exception &) {
        // A failure on any other package retries once with PC_PARAM_PACK, and a failure there ends
        // the recursion with the fixed name.
        if (package.compare(kPcParamPack, Qt::CaseInsensitive) != 0)
            ReadCurrency(kPcParamPack);
        else
            SetCurrencyShortName(QStringLiteral("руб"));
    }
}

int TEXLBaseFenmarReport::ReadDigits(const QString &variable)
{
    try {
        return static_cast<int>(PARAM_PACK->VariableByName(variable).AsInteger());
    } catch (const std::exception &) {
        // An unreadable variable gives two digits, so one missing setting does not stop Init.
        return 2;
    }
}

void TEXLBaseFenmarReport::AddCaptionGroups()
{
    TEXLBaseQvComReportDM::AddCaptionGroups();
    ApplyCaptionGroups(DefaultCaptionGroups, caAdd);
}

void TEXLBaseFenmarReport::SetCaptionGroups(quint32 mask)
{
    // Only registered groups within CaptionGroupBits that Mask leaves out are dropped: registered
    // 0b0110 with Mask 0b0011 gives drop 0b0100, and then 0b0011 is added.
    const quint32 drop = m_captionMask & ~mask & CaptionGroupBits;
    if (drop)
        ApplyCaptionGroups(drop, caRemove);
    ApplyCaptionGroups(mask, caAdd);
}

void TEXLBaseFenmarReport::ApplyCaptionGroups(quint32 mask, TCaptionAction action)
{
    if (action == caAdd)
        m_captionMask |= mask;
    else
        m_captionMask &= ~mask;
    // The currency is read once and goes into the text of each added key.
    const QString currency = CurrencyShortName();
    ForEachCaptionKey(mask, m_captionMask, [&](const TCaptionKey &key) {
        if (action == caAdd)
            AddResField(key.KeyName(), CaptionKeyText(key, currency));
        else
            DelResField(key.KeyName());
    });
}

void TEXLBaseFenmarReport::FindFormatField(TEXLDictField *entry, TField *&field)
{
    field = nullptr;
    const QString rest = entry->Name().mid(DictPrefix.size() + FormatPrefix.size());
    TDataSet *data = ExlReport ? ExlReport->DataSet() : nullptr;
    if (data) {
        // The name is whatever follows the first underscore of the rest, so rest 2_CLIENT tries
        // CLIENT_FullName, CLIENT_Name, CLIENT_Caption and then CLIENT; the first field found
        // wins.
        const qsizetype underscore = rest.indexOf(u'_');
        const QString name = underscore >= 0 ? rest.mid(underscore + 1) : rest;
        for (const QString &candidate : {name + QStringLiteral("_FullName"), name + QStringLiteral("_Name"),
                                         name + QStringLiteral("_Caption"), name}) {
            field = data->FindField(candidate);
            if (field)
                return;
        }
    }
    // When no field matches, or there is no data set, the field stays null and the entry takes the
    // text of the plain entry without the format prefix, if that entry exists.
    const TEXLDictField *plain = ExlReport->Dictionary().Find(DictPrefix + rest);
    if (plain)
        entry->SetText(plain->Text());
}
