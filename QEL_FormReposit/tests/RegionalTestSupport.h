#pragma once
// The regional report tests on the demo server (ServerSessionTest): doubles of
// server procedures registered for one test, and a parameters module that
// only holds parameters and constants.

#include "ParamsOnlyDM.h"
#include "ServerSessionTest.h"
#include "uBaseDM.h"
#include "uParamDMInt.h"
#include "uParams.h"

#include "ora/ProcRegistry.h"

#include <optional>

// Replaces a server procedure or function for the life of the object (a
// registration replaces one of the same name) and puts the original back.
class TProcDouble {
public:
    explicit TProcDouble(TProcDecl decl)
    {
        auto &registry = TOraProcRegistry::Instance();
        if (const TProcDecl *found = registry.Find(decl.Package, decl.Name))
            m_saved = *found;
        registry.Register(std::move(decl));
    }
    ~TProcDouble()
    {
        if (m_saved)
            TOraProcRegistry::Instance().Register(*m_saved);
    }
    TProcDouble(const TProcDouble &) = delete;
    TProcDouble &operator=(const TProcDouble &) = delete;

private:
    std::optional<TProcDecl> m_saved;
};

// A parameters module that only holds parameters and constants.
class TFakeParamDM : public TInterfacedObject, public IParamDM {
public:
    TOraSession *GetSession() override { return nullptr; }
    QString GetShema() override { return kSchema; }
    QObject *GetParamsDM() override { return nullptr; }
    TMyParam *FindParam(const QString &name) override { return Params.FindParam(name); }
    TMyParam *ParamByName(const QString &name) override { return Params.ParamByName(name); }
    TMyParams *GetParams() override { return &Params; }
    void SrvParamValues(const QString &name, QVariant &value) override { value = Params.GetValues(name); }
    TMyParam *FindConst(const QString &name) override { return Consts.FindParam(name); }
    TMyParam *ConstByName(const QString &name) override { return Consts.ParamByName(name); }
    void RefreshParams() override {}

    // The constants as the demo server has them.
    void AddServerConstants() { ::AddServerConstants(Consts); }

    TMyParams Params;
    TMyParams Consts;
};

// Installs a way to reach the parameters module for the life of the object.
class TParamDMHookScope {
public:
    explicit TParamDMHookScope(TGetIntParamDMHook hook) : m_previous(SetGetIntParamDMHook(std::move(hook))) {}
    ~TParamDMHookScope() { SetGetIntParamDMHook(std::move(m_previous)); }
    TParamDMHookScope(const TParamDMHookScope &) = delete;
    TParamDMHookScope &operator=(const TParamDMHookScope &) = delete;

private:
    TGetIntParamDMHook m_previous;
};
