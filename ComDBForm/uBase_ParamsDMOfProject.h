#pragma once
// The project level of the parameters module: the stub, user, emitent,
// common-settings, e-mail and debug-option groups, chosen by a flag byte.
// The server groups read through operations that the concrete module gives.

#include "uBase_ParamsDM.h"

class TBase_ParamsDMOfProject : public TBase_ParamsDM {
    Q_OBJECT
public:
    using TBase_ParamsDM::TBase_ParamsDM;

    void RegisterDeclarations() override;

    // Bits of the groups to register: 1 user, 2 emitent, 4 common settings,
    // 8 e-mail (server and Settings.ini), 16 debug options.
    virtual quint8 GetDeclarationFlags() { return 1; }
    virtual void ReadUserParam(TMyParamType type, const QString &name, QVariant &value) = 0;
    virtual void ReadEmitentParam(TMyParamType type, const QString &name, QVariant &value) = 0;
    virtual void ReadEmailParam(TMyParamType type, const QString &name, QVariant &value) = 0;
    virtual void WriteEmitentParam(TMyParam &) {}
    virtual void WriteEmailParam(TMyParam &) {}

    static const QString StubMessage;

protected:
    // Registers a group whose values the server gives (read and write
    // through the module's operations).
    void AddServerGroup(const TParamsArray &declares, std::function<void()> beforeRead = {});
    // Registers a group whose routines are plain functions (load pass 1).
    void AddFunctionGroup(quint8 loadPass, const TParamsArray &declares);

private:
    TParamDeclare ServerDeclare(const QString &name, TMyParamType type,
                                void (TBase_ParamsDMOfProject::*read)(TMyParamType, const QString &, QVariant &),
                                void (TBase_ParamsDMOfProject::*write)(TMyParam &));

    quint8 m_declarationFlags = 0;
};
