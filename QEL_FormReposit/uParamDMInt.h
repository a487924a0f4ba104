#pragma once
// The parameters module as the deliverables see it: the reference-counted
// interface IParamDM, the name map of the emitent parameters and the routine
// through which a deliverable's own code reaches the export _GetIntParamDM
// of ComDBForm_QEL.so, which owns the module and its cache.
//
// The report engine is compiled into ComDBForm_QEL.so as well, so it cannot
// link against that library: the routine finds the export by name, in the
// link scope of the binary that holds this code (a plug-in links
// ComDBForm_QEL.so; ComDBForm_QEL.so finds its own). Tests replace that
// lookup with a hook of their own.

#include "rtl/Interface.h"

#include <QString>
#include <QVariant>

#include <functional>

class QObject;
class TMyParam;
class TMyParams;
class TOraSession;

inline constexpr const char *IID_IParamDM = "{D0191BB4-F59A-451D-9B9D-8DAB214DAF47}";

class IParamDM : public virtual IInterface {
public:
    // The session and schema the module was created with.
    virtual TOraSession *GetSession() = 0;
    virtual QString GetShema() = 0;
    // The implementing data module itself.
    virtual QObject *GetParamsDM() = 0;
    // Parameters by name without letter case; ParamByName raises for an
    // unknown name, FindParam gives nullptr.
    virtual TMyParam *FindParam(const QString &name) = 0;
    virtual TMyParam *ParamByName(const QString &name) = 0;
    virtual TMyParams *GetParams() = 0;
    // One value, or an array of values for names joined by ";".
    virtual void SrvParamValues(const QString &name, QVariant &value) = 0;
    // Server constants by name without letter case.
    virtual TMyParam *FindConst(const QString &name) = 0;
    virtual TMyParam *ConstByName(const QString &name) = 0;
    // Reads every parameter group again (constants are kept).
    virtual void RefreshParams() = 0;

protected:
    ~IParamDM() override = default;
};

using IParamDMPtr = TInterfacePtr<IParamDM>;

// The exported entry of ComDBForm_QEL.so: on success *ParamDM receives the
// module with one reference added for the caller and the answer is true; on
// failure *ParamDM is nullptr and the answer false.
using TGetIntParamDMExport = bool (*)(IParamDM **ParamDM, TOraSession *Session, const QString &Shema);
inline constexpr const char *GetIntParamDMExportName = "_GetIntParamDM";

// The parameters module of the process for that session and schema, through
// the export (or the installed hook). False and an empty reference when the
// library has none to give (it has shown its error box then). Raises when the
// export cannot be found at all.
bool GetLibParamDM(IParamDMPtr &ParamDM, TOraSession *Session, const QString &Shema);

// The same for callers that cannot work without the module: raises an
// exception "<where>: ..." naming the parameters module when there is none.
IParamDMPtr RequireLibParamDM(TOraSession *Session, const QString &Shema, const QString &where);

// Replaces the way the export is reached (tests install a fake module);
// an empty function puts the default lookup back. Returns the previous hook.
using TGetIntParamDMHook = std::function<bool(IParamDMPtr &, TOraSession *, const QString &)>;
TGetIntParamDMHook SetGetIntParamDMHook(TGetIntParamDMHook hook);

// EMITENT_ID -> MY_EMITENT and FILIAL_ID -> MY_FILIAL (without letter case);
// any other name comes back unchanged.
QString MapParamName(const QString &name);

// A pair of names: the record of the name tables of the engine (a code or
// a mapped name, and the name it belongs to).
struct TCorrespondence_Str_Name {
    QString Code;
    QString Name;
};
