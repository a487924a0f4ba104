#pragma once
// A parameters module that only holds parameters, the constants among them,
// for the window tests and the benchmarks that run reports without the
// parameters library; and the constants as the demo server has them.

#include "uParamDMInt.h"
#include "uParams.h"

#include "rtl/Interface.h"

#include <QList>
#include <QPair>

#include <functional>

// The server constants the data modules read (list kinds and object kinds).
inline void AddServerConstants(TMyParams &params)
{
    const QList<QPair<const char *, const char *>> constants = {
        {"ALL_EM", "1"},  {"ALL_EXT", "2"},     {"INT_EM", "3"},        {"EXT_EM", "4"},
        {"EXT_FIL", "5"}, {"INT_FIL", "6"},     {"dtCLIENT", "CLIENT"}, {"dtSERVICE", "SERVICE"},
        {"dtPOS", "POS"}, {"dtGRPOS", "GRPOS"}, {"dtCARD", "CARD"},     {"dtSHEM", "SHEM"}};
    for (const auto &[name, value] : constants)
        params.AddParam(ptVariant, QLatin1String(name))->SetValue(QString::fromUtf8(value));
}

class TParamsOnlyDM : public TInterfacedObject, public IParamDM {
public:
    TOraSession *GetSession() override { return nullptr; }
    QString GetShema() override { return QStringLiteral("QEL"); }
    QObject *GetParamsDM() override { return nullptr; }
    TMyParam *FindParam(const QString &name) override { return Params.FindParam(name); }
    TMyParam *ParamByName(const QString &name) override { return Params.ParamByName(name); }
    TMyParams *GetParams() override { return &Params; }
    void SrvParamValues(const QString &name, QVariant &value) override { value = Params.GetValues(name); }
    TMyParam *FindConst(const QString &name) override { return Params.FindParam(name); }
    TMyParam *ConstByName(const QString &name) override { return Params.ParamByName(name); }
    void RefreshParams() override
    {
        if (OnRefresh)
            OnRefresh(Params);
    }

    TMyParams Params;
    // What a refresh reads again (nothing when empty).
    std::function<void(TMyParams &)> OnRefresh;
};
