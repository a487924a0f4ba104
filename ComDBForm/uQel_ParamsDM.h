#pragma once
// The concrete parameters module of the suite: every group (flags 31), values
// from the package QEL_PARAM_PACK of the schema, e-mail parameters saved back
// through its SAVE_PARAM, and the server constants.
//
// Also the library's cache of the one module per process: the module is kept
// while callers ask with the same session and schema.

#include "uBase_ParamsDMOfFenmarProject.h"

class TOraPackage;

class TQel_ParamsDM : public TBase_ParamsDMOfFenmarProject {
    Q_OBJECT
public:
    using TBase_ParamsDMOfFenmarProject::TBase_ParamsDMOfFenmarProject;

    quint8 GetDeclarationFlags() override { return TBase_ParamsDMOfFenmarProject::GetDeclarationFlags() | 28; }
    void ReadUserParam(TMyParamType type, const QString &name, QVariant &value) override;
    void ReadEmitentParam(TMyParamType type, const QString &name, QVariant &value) override;
    void ReadEmailParam(TMyParamType type, const QString &name, QVariant &value) override;
    void ReadFirmParam(TMyParamType type, const QString &name, QVariant &value) override;
    void WriteEmailParam(TMyParam &param) override;
    void AfterLoadParams() override;

    // Form resource: the package QEL_PARAM_PACK of the schema.
    TOraPackage *Qel_ParamPack = nullptr;

    // The names of the constants, in load order.
    static const QStringList ConstNames;

protected:
    void CreateComponents() override;
    void AfterParamsLoaded() override;
    // Executes SAVE_PARAM(name, value) of the package.
    void SaveParamToDB(TMyParam &param);

private:
    void _ConstsIni();
};

// The library's cached module for Session and Shema (see the export
// _GetIntParamDM): kept when the session object and schema text are the same,
// else replaced. *ParamDM receives a reference of its own.
bool CachedGetIntParamDM(IParamDM **ParamDM, TOraSession *Session, const QString &Shema);
// Drops the library's reference to the cached module (nothing when none).
void ReleaseCachedParamDM();
// The cached module, without a reference (tests).
IParamDM *CachedParamDM();
