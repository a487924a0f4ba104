/*
 * Builds the project level's declaration groups. Three helpers turn a Settings.ini getter and
 * setter pair into a declaration, and ServerDeclare binds a pair of the module's read and write
 * operations. AddServerGroup and AddFunctionGroup hand the arrays to the base together with the
 * matching read and save methods. RegisterDeclarations reads the flag byte once and registers the
 * stub, then each group whose bit is set: server groups at load pass 0 and Settings.ini groups at
 * pass 1.
 */
#include "uBase_ParamsDMOfProject.h"

#include "rtl/Variant.h"
#include "uINIConfig.h"
#include "vcl/Dialogs.h"

namespace {

// The reader ignores the type and name it is given and stores the getter's result; the writer
// takes the parameter's value as a string and passes it to the setter.
TParamDeclare StringSetting(const char *name, QString (*get)(), void (*set)(const QString &))
{
    return {QLatin1String(name), ptString,
            [get](TMyParamType, const QString &, QVariant &value) { value = VarOleStr(get()); },
            [set](TMyParam &param) { set(param.GetAsString()); }};
}

// Same shape as StringSetting, with the value crossing as an integer in both directions.
TParamDeclare IntegerSetting(const char *name, int (*get)(), void (*set)(int))
{
    return {QLatin1String(name), ptInteger,
            [get](TMyParamType, const QString &, QVariant &value) { value = VarInteger(get()); },
            [set](TMyParam &param) { set(param.GetAsInteger()); }};
}

TParamDeclare BooleanSetting(const char *name, bool (*get)(), void (*set)(bool))
{
    return {QLatin1String(name), ptBoolean,
            [get](TMyParamType, const QString &, QVariant &value) { value = VarBoolean(get()); },
            [set](TMyParam &param) { set(param.GetAsBoolean()); }};
}

TParamsArray CommonSettings()
{
    return {StringSetting("COM_SETTINGS&RepTmpltFldr", GetRepTmpltFldr, SetRepTmpltFldr),
            StringSetting("COM_SETTINGS&AutoSaveFolder", GetAutoSaveFolder, SetAutoSaveFolder),
            IntegerSetting("COM_SETTINGS&DefRepPeriod", GetDefRepPeriod, SetDefRepPeriod),
            BooleanSetting("COM_SETTINGS&CurrDay", GetCurrDay, SetCurrDay),
            BooleanSetting("COM_SETTINGS&StoreSelect", GetStoreSelect, SetStoreSelect),
            StringSetting("COM_SETTINGS&RepTempFldr", GetRepTempFldr, SetRepTempFldr)};
}

TParamsArray EmailSettings()
{
    return {StringSetting("E-MAIL&SendRepFldr", GetSendRepFldr, SetSendRepFldr),
            StringSetting("E-MAIL&Srv", GetSrv, SetSrv),
            IntegerSetting("E-MAIL&Port", GetPort, SetPort),
            StringSetting("E-MAIL&Usr", GetUsr, SetUsr),
            BooleanSetting("E-MAIL&ISPswrd", GetISPswrd, SetISPswrd),
            BooleanSetting("E-MAIL&MD5", GetMD5, SetMD5),
            StringSetting("E-MAIL&Wrd", GetWrd, SetWrd),
            StringSetting("E-MAIL&From", GetFrom, SetFrom),
            StringSetting("E-MAIL&Copy", GetCopy, SetCopy),
            StringSetting("E-MAIL&Sbct", GetSbct, SetSbct),
            StringSetting("E-MAIL&Txt", GetTxt, SetTxt),
            BooleanSetting("E-MAIL&Pack", GetToPack, SetToPack),
            BooleanSetting("E-MAIL&RClr", GetRecyClear, SetRecyClear),
            IntegerSetting("E-MAIL&ErrTimeOut", GetSendErrorTimeOut, SetSendErrorTimeOut),
            IntegerSetting("E-MAIL&ErrRptCnt", GetSendErrorCount, SetSendErrorCount),
            IntegerSetting("E-MAIL&LettersCount", GetLettersCount, SetLettersCount),
            IntegerSetting("E-MAIL&SessionInterval", GetSessionInterval, SetSessionInterval)};
}

TParamsArray DebugSettings()
{
    return {BooleanSetting("Trelby_SETTINGS&Appl", GetDebugApply, SetDebugApply),
            BooleanSetting("Trelby_SETTINGS&LstPr", GetDebugLastPeriod, SetDebugLastPeriod)};
}

} // namespace

const QString TBase_ParamsDMOfProject::StubMessage =
    QStringLiteral("uBase_ParamsDMOfProject.SetStub: Write of \"STUB\" parameter = always 0");

// Binds the operations through pointers to members, so a concrete module's override is the one
// called. A null write leaves Write empty, which marks the declaration as one that cannot be
// written, as USER_ID and EMITENT_NAME are.
TParamDeclare TBase_ParamsDMOfProject::ServerDeclare(
    const QString &name, TMyParamType type,
    void (TBase_ParamsDMOfProject::*read)(TMyParamType, const QString &, QVariant &),
    void (TBase_ParamsDMOfProject::*write)(TMyParam &))
{
    TParamDeclare declare{name, type,
                          [this, read](TMyParamType t, const QString &n, QVariant &value) { (this->*read)(t, n, value); },
                          {}};
    if (write)
        declare.Write = [this, write](TMyParam &param) { (this->*write)(param); };
    return declare;
}

void TBase_ParamsDMOfProject::AddServerGroup(const TParamsArray &declares, std::function<void()> beforeRead)
{
    // Server groups always load in pass 0; saving a written value forwards to the declaration's
    // own Write, that is, to the module's write operation.
    AddDeclarationGroup(
        0, declares, std::move(beforeRead),
        [this](const TParamDeclare &declare, QVariant &value) { GetValueOfServer(declare, value); },
        [](TMyParam &param, const TParamDeclare &declare) { declare.Write(param); });
}

void TBase_ParamsDMOfProject::AddFunctionGroup(quint8 loadPass, const TParamsArray &declares)
{
    // Function groups have no BeforeRead hook; reading and saving go through the base's
    // plain-function methods.
    AddDeclarationGroup(
        loadPass, declares, {},
        [this](const TParamDeclare &declare, QVariant &value) { GetValueOfFunction(declare, value); },
        [this](TMyParam &param, const TParamDeclare &declare) { SaveValueOfProcedure(param, declare); });
}

void TBase_ParamsDMOfProject::RegisterDeclarations()
{
    // The flags are read once, through the virtual GetDeclarationFlags, so a derived level that
    // ORs in its own bits changes which groups appear: the firm level answers 1 | 2 = 3, which
    // gives the stub, user and emitent groups.
    m_declarationFlags = GetDeclarationFlags();
    // The stub is registered whatever the flags are: it always reads as "0", and a write only
    // shows StubMessage without storing anything.
    const TParamDeclare stub{QStringLiteral("STUB"), ptString,
                             [](TMyParamType, const QString &, QVariant &value) { value = VarOleStr(QStringLiteral("0")); },
                             [](TMyParam &) { ShowMessage(StubMessage); }};
    AddFunctionGroup(0, {stub});
    if (m_declarationFlags & 1)
        AddServerGroup({ServerDeclare(QStringLiteral("USER_ID"), ptFloat, &TBase_ParamsDMOfProject::ReadUserParam, nullptr),
                        ServerDeclare(QStringLiteral("USER_NAME"), ptString, &TBase_ParamsDMOfProject::ReadUserParam, nullptr)});
    if (m_declarationFlags & 2)
        AddServerGroup({ServerDeclare(QStringLiteral("EMITENT_ID"), ptInteger, &TBase_ParamsDMOfProject::ReadEmitentParam,
                                      &TBase_ParamsDMOfProject::WriteEmitentParam),
                        ServerDeclare(QStringLiteral("FILIAL_ID"), ptInteger, &TBase_ParamsDMOfProject::ReadEmitentParam,
                                      &TBase_ParamsDMOfProject::WriteEmitentParam),
                        ServerDeclare(QStringLiteral("EMITENT_NAME"), ptString, &TBase_ParamsDMOfProject::ReadEmitentParam,
                                      nullptr)});
    if (m_declarationFlags & 4)
        AddFunctionGroup(1, CommonSettings());
    if (m_declarationFlags & 8) {
        // Every e-mail server declaration reads through ReadEmailParam and writes through
        // WriteEmailParam.
        const auto email = [this](const char *name, TMyParamType type) {
            return ServerDeclare(QLatin1String(name), type, &TBase_ParamsDMOfProject::ReadEmailParam,
                                 &TBase_ParamsDMOfProject::WriteEmailParam);
        };
        AddServerGroup({email("FIRM_OF_EML", ptBoolean), email("USER_OF_EML", ptBoolean),
                        email("EML_FIRM_NAME", ptString), email("EML_USER_NAME", ptString)});
        // Bit 8 registers two groups: the server group above at pass 0 and this Settings.ini group
        // at pass 1.
        AddFunctionGroup(1, EmailSettings());
    }
    if (m_declarationFlags & 16)
        AddFunctionGroup(1, DebugSettings());
}
