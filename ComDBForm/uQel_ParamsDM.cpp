/*
 * The parameter module for the QEL schema. Every read goes through ValueOfDBPackage with the
 * QEL.QEL_PARAM_PACK package on MainSession, and e-mail writes are stored both by the base class
 * and through SAVE_PARAM. After loading, the firm and emitent identifiers are made read-only, and
 * the package's named variables are copied into read-only constants. A single process-wide module
 * is cached and reused while the session and schema both match.
 */
#include "uQel_ParamsDM.h"

#include "ora/OraPackage.h"
#include "rtl/Exception.h"
#include "rtl/Variant.h"

#include <QPointer>

namespace {

QString ErrorText(const std::exception &e)
{
    // Library exceptions give their own message; any other std::exception gives what(), decoded as
    // UTF-8.
    if (const auto *own = dynamic_cast<const Exception *>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

IParamDMPtr &Cache()
{
    // A function-local static, built on first use and shared by every caller in the process.
    static IParamDMPtr cache;
    return cache;
}

bool CacheMatches(IParamDM &module, TOraSession *session, const QString &schema)
{
    // The module holds its session by a guarded pointer: a destroyed session
    // reads as none, so a new session at the same address never matches.
    return session && module.GetSession() == session && module.GetShema() == schema;
}

} // namespace

const QStringList TQel_ParamsDM::ConstNames = {
    QStringLiteral("ALL_EM"),   QStringLiteral("ALL_EXT"),   QStringLiteral("INT_EM"), QStringLiteral("EXT_EM"),
    QStringLiteral("EXT_FIL"),  QStringLiteral("INT_FIL"),   QStringLiteral("dtCLIENT"), QStringLiteral("dtSERVICE"),
    QStringLiteral("dtPOS"),    QStringLiteral("dtGRPOS"),   QStringLiteral("dtCARD"), QStringLiteral("dtSHEM")};

void TQel_ParamsDM::CreateComponents()
{
    TBase_ParamsDMOfFenmarProject::CreateComponents();
    Qel_ParamPack = new TOraPackage(this);
    Qel_ParamPack->SetName(QStringLiteral("Qel_ParamPack"));
    Qel_ParamPack->SetPackageName(QStringLiteral("QEL.QEL_PARAM_PACK"));
    Qel_ParamPack->SetSession(MainSession);
}

void TQel_ParamsDM::ReadUserParam(TMyParamType type, const QString &name, QVariant &value)
{
    ValueOfDBPackage(type, name, value, Qel_ParamPack);
}

void TQel_ParamsDM::ReadEmitentParam(TMyParamType type, const QString &name, QVariant &value)
{
    // Emitent reads are the only ones that pass the name through MapParamName first.
    ValueOfDBPackage(type, MapParamName(name), value, Qel_ParamPack);
}

void TQel_ParamsDM::ReadEmailParam(TMyParamType type, const QString &name, QVariant &value)
{
    ValueOfDBPackage(type, name, value, Qel_ParamPack);
}

void TQel_ParamsDM::ReadFirmParam(TMyParamType type, const QString &name, QVariant &value)
{
    ValueOfDBPackage(type, name, value, Qel_ParamPack);
}

void TQel_ParamsDM::WriteEmailParam(TMyParam &param)
{
    TBase_ParamsDMOfFenmarProject::WriteEmailParam(param);
    SaveParamToDB(param);
}

void TQel_ParamsDM::SaveParamToDB(TMyParam &param)
{
    QVariant value = param.GetValue();
    // Booleans are sent to SAVE_PARAM as the integer 1 or 0; every other type is sent as its
    // value.
    if (param.DataType() == ptBoolean)
        value = VarInteger(param.GetAsBoolean() ? 1 : 0);
    Qel_ParamPack->CallProcedure(QStringLiteral("SAVE_PARAM"), {param.Name(), value});
}

void TQel_ParamsDM::AfterLoadParams()
{
    TBase_ParamsDMOfFenmarProject::AfterLoadParams();
    // Applied after the base class has loaded the parameters, so these eight stay fixed for the
    // rest of the session.
    for (const char *name : {"FIRM_ID", "FIRM_NAME", "FIRM_INN", "FIRM_OKPO", "FIRM_KPP", "FIRM_ADDRESS",
                             "EMITENT_ID", "FILIAL_ID"})
        ParamByName(QLatin1String(name))->SetAlwaysReadOnly();
}

void TQel_ParamsDM::AfterParamsLoaded()
{
    TBase_ParamsDMOfFenmarProject::AfterParamsLoaded();
    _ConstsIni();
}

void TQel_ParamsDM::_ConstsIni()
{
    try {
        for (const QString &name : ConstNames) {
            // A failure on any constant is rethrown as one Exception carrying the original
            // message. Constants added before the failure remain in Consts.
            const QString text = Qel_ParamPack->VariableByName(name).AsString();
            TMyParam *constant = Consts()->AddParam(ptVariant, name);
            constant->SetValue(VarOleStr(text));
            constant->SetAlwaysReadOnly();
        }
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("uQel_ParamsDataModule._ConstsIni: ошибка при инициализации констант из "
                                       "\"QEL_PARAM_PACK\"!\n%1\n")
                            .arg(ErrorText(e)));
    }
}

bool CachedGetIntParamDM(IParamDM **ParamDM, TOraSession *Session, const QString &Shema)
{
    IParamDMPtr &cache = Cache();
    // A null Session never matches, so such a call drops the cached module and tries to build a
    // new one.
    if (cache && !CacheMatches(*cache, Session, Shema))
        cache.reset();
    if (!cache) {
        IParamDMPtr created;
        // The new module is cached only when GetIntParamDM reports success; otherwise the cache
        // stays empty and the result is false.
        if (GetIntParamDM(
                created,
                [](TOraSession *session, const QString &schema) {
                    return Create<TQel_ParamsDM>(nullptr, session, schema);
                },
                Session, Shema))
            cache = created;
    }
    if (ParamDM) {
        *ParamDM = cache.get();
        // The caller gets its own reference through AddRef, separate from the one the cache holds.
        if (*ParamDM)
            (*ParamDM)->AddRef();
    }
    return static_cast<bool>(cache);
}

void ReleaseCachedParamDM()
{
    // Resetting releases only the cache's hold; references handed out through AddRef are not
    // affected.
    Cache().reset();
}

IParamDM *CachedParamDM()
{
    // Returns a borrowed pointer with no AddRef; it is null when nothing is cached.
    return Cache().get();
}
