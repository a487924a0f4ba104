#pragma once
// The base of the parameters module: a data module that implements IParamDM
// over two parameter collections (parameters and server constants), filled
// from registered declaration groups. A declaration names a parameter, its
// type and the routines that read and write it; a group adds a load pass
// and the methods that read a value and save a written one.
//
// The module counts its own references and frees itself (through Free())
// when the last one goes. It is made without an owner by GetIntParamDM.

#include "uBaseDM.h"
#include "uParamDMInt.h"
#include "uParams.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

// Reads a value: (data type, parameter name, value to fill).
using TParamReader = std::function<void(TMyParamType, const QString &, QVariant &)>;
// Writes a parameter's new value where it belongs; empty when it cannot be written.
using TParamWriter = std::function<void(TMyParam &)>;

struct TParamDeclare {
    QString Name;
    TMyParamType DataType = ptUnknown;
    TParamReader Read;
    TParamWriter Write;
};
using TParamsArray = std::vector<TParamDeclare>;

class TBase_ParamsDM;

// One registered declaration group.
struct TParamsDeclares {
    quint8 LoadPass = 0; // 0, 1 or 2
    TParamsArray Declares;
    std::function<void()> BeforeRead;                                  // may be empty
    std::function<void(const TParamDeclare &, QVariant &)> ReadValue;  // fills the value of one declaration
    std::function<void(TMyParam &, const TParamDeclare &)> AfterSet;   // saves a written value
};
using TArrParamsDeclares = std::vector<TParamsDeclares>;

class TBase_ParamsDM : public TBaseDM, public IParamDM {
    Q_OBJECT
public:
    TBase_ParamsDM(QObject *owner, TOraSession *session, const QString &schema);
    ~TBase_ParamsDM() override;

    // IInterface: the module's own count; Release frees the module at zero.
    int AddRef() override;
    int Release() override;
    IInterface *QueryInterface(const QString &guid) override;
    int RefCount() const { return m_refCount; }

    // IParamDM
    TOraSession *GetSession() override { return Session(); }
    QString GetShema() override { return Shema(); }
    QObject *GetParamsDM() override { return this; }
    TMyParam *FindParam(const QString &name) override;
    TMyParam *ParamByName(const QString &name) override;
    TMyParams *GetParams() override { return m_params.get(); }
    void SrvParamValues(const QString &name, QVariant &value) override;
    TMyParam *FindConst(const QString &name) override;
    TMyParam *ConstByName(const QString &name) override;
    void RefreshParams() override;

    void AfterCreate() override;

    // Runs after every load of the parameters; nothing here.
    virtual void AfterLoadParams() {}
    // Registers the declaration groups of the level.
    virtual void RegisterDeclarations() = 0;

protected:
    // The hook between loading the parameters and the constants; nothing here.
    virtual void AfterParamsLoaded() {}

    void AddDeclarationGroup(quint8 loadPass, const TParamsArray &declares, std::function<void()> beforeRead,
                             std::function<void(const TParamDeclare &, QVariant &)> readValue,
                             std::function<void(TMyParam &, const TParamDeclare &)> afterSet);
    // Read and save methods of the groups whose routines are plain functions
    // (Settings.ini getters and setters, the stub).
    void GetValueOfFunction(const TParamDeclare &declare, QVariant &value);
    void SaveValueOfProcedure(TMyParam &param, const TParamDeclare &declare);
    // Read method of the server groups: the routine fills the value itself.
    void GetValueOfServer(const TParamDeclare &declare, QVariant &value);
    // A package variable converted by data type; failures raise
    // "TBase_ParamsDM.ValueOfDBPackage: Error at reading ..." .
    void ValueOfDBPackage(TMyParamType type, const QString &name, QVariant &value, TOraPackage *package);

    void LoadParams();
    TMyParams *Consts() const { return m_consts.get(); }

private:
    void ParamsIniOfArray(const TParamsDeclares &group);
    QVariant ReadDeclared(const TParamsDeclares &group, const TParamDeclare &declare);
    void BindParam(TMyParam &param, const TParamsDeclares &group, const TParamDeclare &declare);
    void ReloadGroup(const TParamsDeclares &group);
    void OnParamSet(QObject *sender);

    std::unique_ptr<TMyParams> m_params;
    std::unique_ptr<TMyParams> m_consts;
    TArrParamsDeclares m_declares;
    // The group and declaration behind each parameter that can be written.
    QHash<const TMyParam *, std::pair<size_t, size_t>> m_writable;
    int m_refCount = 0;
};

// Makes a module on Session and Shema through the factory and gives its
// IParamDM. Failures show an error box and answer false.
using TParamsDMFactory = std::function<TBase_ParamsDM *(TOraSession *, const QString &)>;
bool GetIntParamDM(IParamDMPtr &ParamDM, const TParamsDMFactory &ModuleClass, TOraSession *Session,
                   const QString &Shema);

// The names of the parameters whose value is a secret (the mail password):
// never shown in a message, trace or error text.
bool IsSecretParam(const QString &name);
