/*
 * Holds two collections of named values, parameters and constants, filled from declaration groups,
 * and serves them through the reference-counted IParamDM interface. AfterCreate makes the
 * collections, lets RegisterDeclarations add groups through AddDeclarationGroup, then LoadParams
 * reads the groups pass by pass. Each value comes through its group's ReadValue. Parameters whose
 * declaration can write are tied to OnParamSet, which sends a later change to the group's
 * AfterSet. RefreshParams reads every group again into the same objects. Read and write errors are
 * rethrown with the value of the one name IsSecretParam matches replaced by "***", and
 * GetIntParamDM builds a module through a factory and hands it out as an adopted interface
 * pointer.
 */
#include "uBase_ParamsDM.h"

#include "ora/OraPackage.h"
#include "rtl/Exception.h"
#include "rtl/Variant.h"
#include "uComFunctions.h"
#include "vcl/Dialogs.h"

namespace {

QString ErrorText(const std::exception &e)
{
    // Own exceptions give their message; any other std::exception falls back to what(), read as
    // UTF-8.
    if (const auto *own = dynamic_cast<const Exception *>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

// An error text with every occurrence of a secret value blotted out.
QString Masked(QString text, const QString &secret)
{
    // An empty secret leaves the text as it is, so names that are not secret pass their error
    // through unchanged.
    if (!secret.isEmpty())
        text.replace(secret, QStringLiteral("***"));
    return text;
}

QString SecretValueOf(const QString &name, const QVariant &value)
{
    // Only the secret-named parameter yields a value to mask; for every other name the empty
    // result makes Masked a no-op.
    return IsSecretParam(name) ? VarToStr(value) : QString();
}

} // namespace

bool IsSecretParam(const QString &name)
{
    // The match ignores case, so any spelling in upper or lower case counts as the same secret
    // name.
    return name.compare(QLatin1String("E-MAIL&Wrd"), Qt::CaseInsensitive) == 0;
}

TBase_ParamsDM::TBase_ParamsDM(QObject *owner, TOraSession *session, const QString &schema)
    : TBaseDM(owner, session, schema)
{
}

// The collections go before the inherited destruction; nothing here reaches
// the database (the host's session may be gone by now).
TBase_ParamsDM::~TBase_ParamsDM()
{
    // The keys of m_writable are parameter pointers handed out by m_params, so the map is emptied
    // before m_params goes.
    m_writable.clear();
    m_params.reset();
    m_consts.reset();
}

int TBase_ParamsDM::AddRef()
{
    return ++m_refCount;
}

int TBase_ParamsDM::Release()
{
    // When the count reaches zero the module frees itself and only the local count is returned;
    // callers must not touch the object after a zero result.
    const int left = --m_refCount;
    if (left == 0)
        Free();
    return left;
}

IInterface *TBase_ParamsDM::QueryInterface(const QString &guid)
{
    // Only IID_IParamDM is answered, compared without case. A hit adds one reference that the
    // caller owns, and GetIntParamDM adopts exactly that reference.
    if (guid.compare(QLatin1String(IID_IParamDM), Qt::CaseInsensitive) != 0)
        return nullptr;
    IParamDM *self = this;
    self->AddRef();
    return self;
}

TMyParam *TBase_ParamsDM::FindParam(const QString &name)
{
    return m_params->FindParam(name);
}

TMyParam *TBase_ParamsDM::ParamByName(const QString &name)
{
    return m_params->ParamByName(name);
}

void TBase_ParamsDM::SrvParamValues(const QString &name, QVariant &value)
{
    // The name may list several parameters split by ';', for example "A; B;" checks "A" and "B"
    // and skips the empty tail. Each one must hold a plain value before GetValues reads them all.
    for (const QString &one : name.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const TMyParam *param = m_params->ParamByName(one.trimmed());
        QEL_ASSERT(param->DataType() != ptPointer && param->DataType() != ptPersistent,
                   QStringLiteral("TBase_ParamsDM.SrvParamValues: \"%1\" parameter is not as Variant").arg(param->Name()));
    }
    // GetValues receives the whole list string untouched, not the trimmed parts checked above.
    value = m_params->GetValues(name);
}

TMyParam *TBase_ParamsDM::FindConst(const QString &name)
{
    return m_consts->FindParam(name);
}

TMyParam *TBase_ParamsDM::ConstByName(const QString &name)
{
    return m_consts->ParamByName(name);
}

void TBase_ParamsDM::AfterCreate()
{
    TBaseDM::AfterCreate();
    // The count starts at zero here, so the first AddRef, usually from QueryInterface, brings it
    // to one.
    m_refCount = 0;
    m_params = std::make_unique<TMyParams>();
    m_consts = std::make_unique<TMyParams>();
    // Groups must be registered before LoadParams, because it reads only what m_declares holds at
    // that moment.
    RegisterDeclarations();
    LoadParams();
    AfterParamsLoaded();
}

void TBase_ParamsDM::AddDeclarationGroup(quint8 loadPass, const TParamsArray &declares,
                                         std::function<void()> beforeRead,
                                         std::function<void(const TParamDeclare &, QVariant &)> readValue,
                                         std::function<void(TMyParam &, const TParamDeclare &)> afterSet)
{
    // Each group keeps its load pass and callbacks. BindParam later refers to groups by their
    // index in m_declares.
    m_declares.push_back({loadPass, declares, std::move(beforeRead), std::move(readValue), std::move(afterSet)});
}

void TBase_ParamsDM::GetValueOfFunction(const TParamDeclare &declare, QVariant &value)
{
    switch (declare.DataType) {
    case ptPointer:
    case ptPersistent:
        // Pointer and persistent types cannot be read here; the user gets a notice and the value
        // comes back Unassigned.
        ShowMessage(QStringLiteral("TBase_ParamsDM.GetValueOfFunction: incorrect type of parameter (is not realized)"));
        value = Unassigned();
        return;
    default:
        declare.Read(declare.DataType, declare.Name, value);
        return;
    }
}

void TBase_ParamsDM::SaveValueOfProcedure(TMyParam &param, const TParamDeclare &declare)
{
    if (param.DataType() == ptPointer || param.DataType() == ptPersistent) {
        ShowMessage(QStringLiteral("TBase_ParamsDM.SaveValueOfProcedure: incorrect type of parameter (is not realized)"));
        return;
    }
    declare.Write(param);
}

void TBase_ParamsDM::GetValueOfServer(const TParamDeclare &declare, QVariant &value)
{
    declare.Read(declare.DataType, declare.Name, value);
}

void TBase_ParamsDM::ValueOfDBPackage(TMyParamType type, const QString &name, QVariant &value, TOraPackage *package)
{
    try {
        // Any failure in reading the package variable is rethrown with the parameter's name in
        // front of the original text.
        VariableTo(type, package, name, value);
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("TBase_ParamsDM.ValueOfDBPackage: Error at reading \"%1\" parameter:\r\n%2")
                            .arg(name, ErrorText(e).trimmed()));
    }
}

void TBase_ParamsDM::LoadParams()
{
    // Groups are read by pass, all of pass 0 first, each pass in registration order; a group with
    // a pass above 2 is never read.
    for (quint8 pass = 0; pass <= 2; ++pass) {
        for (const TParamsDeclares &group : m_declares) {
            if (group.LoadPass == pass)
                ParamsIniOfArray(group);
        }
    }
    AfterLoadParams();
}

QVariant TBase_ParamsDM::ReadDeclared(const TParamsDeclares &group, const TParamDeclare &declare)
{
    QEL_ASSERT(static_cast<bool>(declare.Read),
               QStringLiteral("TBase_ParamsDM.ParamsIniOfArray ") + declare.Name + QStringLiteral(" ExtractMethod = nil"));
    QVariant value;
    try {
        // The value may be partly filled when ReadValue throws, and it is masked out of the
        // message for the secret name.
        group.ReadValue(declare, value);
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("Error at reading \"%1\" parameter\r\n%2\r\n"
                                       "Error in source code (incorrect address of method or \"ExtractMethod\" method)")
                            .arg(declare.Name, Masked(ErrorText(e).trimmed(), SecretValueOf(declare.Name, value))));
    }
    return value;
}

void TBase_ParamsDM::ParamsIniOfArray(const TParamsDeclares &group)
{
    if (group.BeforeRead)
        group.BeforeRead();
    for (const TParamDeclare &declare : group.Declares) {
        TMyParam *param = m_params->AddParam(declare.DataType, declare.Name);
        const QVariant value = ReadDeclared(group, declare);
        param->SetValue(value);
        BindParam(*param, group, declare);
    }
}

void TBase_ParamsDM::BindParam(TMyParam &param, const TParamsDeclares &group, const TParamDeclare &declare)
{
    // A declaration without Write makes the parameter read-only for good, and it is never tied to
    // OnParamSet.
    if (!declare.Write) {
        param.SetAlwaysReadOnly();
        return;
    }
    param.SetReadOnLy(true);
    // Indexes, worked out from the element addresses, identify the group and declaration. The
    // group must therefore be an element of m_declares and the declaration an element of its
    // Declares.
    const size_t groupIndex = static_cast<size_t>(&group - m_declares.data());
    const size_t declareIndex = static_cast<size_t>(&declare - group.Declares.data());
    m_writable.insert(&param, {groupIndex, declareIndex});
    param.OnAfterSetParam = TNotifyEvent(this, &TBase_ParamsDM::OnParamSet);
}

void TBase_ParamsDM::OnParamSet(QObject *sender)
{
    auto *param = static_cast<TMyParam *>(sender);
    const auto found = m_writable.constFind(param);
    // Parameters without a recorded writer, the read-only ones among them, are ignored.
    if (found == m_writable.constEnd())
        return;
    const TParamsDeclares &group = m_declares[found->first];
    const TParamDeclare &declare = group.Declares[found->second];
    try {
        group.AfterSet(*param, declare);
    } catch (const std::exception &e) {
        // The parameter's new value is what gets masked, since that is what the failed write
        // carried.
        const QString secret = IsSecretParam(declare.Name) ? param->GetAsString() : QString();
        throw Exception(Masked(ErrorText(e), secret));
    }
}

// Reads every group again into the parameter objects that callers may hold,
// the ones read-only for good included. Nothing is written back, and every
// parameter keeps its protection.
void TBase_ParamsDM::RefreshParams()
{
    for (quint8 pass = 0; pass <= 2; ++pass) {
        for (const TParamsDeclares &group : m_declares) {
            if (group.LoadPass == pass)
                ReloadGroup(group);
        }
    }
    AfterLoadParams();
}

void TBase_ParamsDM::ReloadGroup(const TParamsDeclares &group)
{
    if (group.BeforeRead)
        group.BeforeRead();
    for (const TParamDeclare &declare : group.Declares) {
        TMyParam *param = m_params->FindParam(declare.Name);
        // A declaration with no parameter yet is added and bound as on the first load. Existing
        // ones only get ReloadValue, so their binding and protection stay as they were.
        if (!param) {
            param = m_params->AddParam(declare.DataType, declare.Name);
            param->SetValue(ReadDeclared(group, declare));
            BindParam(*param, group, declare);
            continue;
        }
        param->ReloadValue(ReadDeclared(group, declare));
    }
}

bool GetIntParamDM(IParamDMPtr &ParamDM, const TParamsDMFactory &ModuleClass, TOraSession *Session,
                   const QString &Shema)
{
    // The out pointer is cleared first, so every false return leaves it empty.
    ParamDM.reset();
    const QString where = QStringLiteral("uBase_ParamsDM.GetIntParamDM(\"IParamDM\"): ");
    try {
        if (!ModuleClass)
            throw Exception(where + QStringLiteral("ARefParamsDM = nil"));
        TBase_ParamsDM *module = ModuleClass(Session, Shema);
        IInterface *found = module ? module->QueryInterface(QLatin1String(IID_IParamDM)) : nullptr;
        if (!found) {
            // A module that lacks the interface is freed here, because no reference to it will
            // ever be handed out.
            if (module)
                module->Free();
            throw Exception(where + QStringLiteral("\"IParamDM\" interface is not obtained"));
        }
        // Adopt takes over the reference QueryInterface added, leaving the module's count at one.
        ParamDM = IParamDMPtr::Adopt(static_cast<IParamDM *>(module));
        return true;
    } catch (const std::exception &e) {
        ParamDM.reset();
        // Failures reach the user as an error box captioned with the function's name; no exception
        // leaves this function.
        MsgBox(ErrorText(e), where, mbkError);
        return false;
    }
}
