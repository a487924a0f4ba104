#include "uTrelbyInt.h"

#include "OutsideLib.h"
#include "Pelmora/Pelmora.h"
#include "Trelby/Trelby.h"
#include "rtl/HostPaths.h"
#include "vcl/Dialogs.h"

#include <QDir>

#include <memory>

namespace {

std::unique_ptr<TOutsideLibrary> &library()
{
    // Loaded libraries are kept (never unloaded): Trelby's code may still be
    // on a caller's stack when the deliverable unloads.
    static std::unique_ptr<TOutsideLibrary> lib;
    return lib;
}

void notFound(const TResString &what, const char *name)
{
    ShowMessage(QStringLiteral("uTrelbyInt: %1 %2: \"%3\".")
                    .arg(ResStr(what), QLatin1String(TrelbyFileName), QLatin1String(name)));
}

// The procedure, or nullptr (with the message when the library is there).
template <typename Fn>
Fn procedure(const char *name, const TResString &what)
{
    if (!uTrelbyInt::LoadTrelby())
        return nullptr;
    auto fn = library()->Proc<Fn>(name);
    if (!fn)
        notFound(what, name);
    return fn;
}

template <typename Fn, typename... Args>
bool callFunction(const char *name, Args &&...args)
{
    auto fn = procedure<Fn>(name, rstr_msg_NorFoundFunction);
    return fn ? fn(std::forward<Args>(args)...) : false;
}

template <typename Fn, typename... Args>
void callProcedure(const char *name, Args &&...args)
{
    if (auto fn = procedure<Fn>(name, rstr_msg_NorFoundProcedure))
        fn(std::forward<Args>(args)...);
}

} // namespace

bool uTrelbyInt::LoadTrelby()
{
    if (library() && library()->IsLoaded())
        return true;
    auto lib = std::make_unique<TOutsideLibrary>();
    if (!lib->Load(QDir(HostExeDir()).filePath(QLatin1String(TrelbyFileName))))
        return false; // load errors are not reported
    lib->Keep();
    library() = std::move(lib);
    return true;
}

bool CnfDebugOptionsExt(int &resultCode)
{
    return callFunction<TrelbyCnfDebugOptionsExtProc>("_CnfDebugOptionsExt", resultCode);
}

bool TrelbyIsEnable() { return callFunction<TrelbyIsEnableProc>("_TrelbyIsEnable"); }

bool TrelbyIsBeforeReport() { return callFunction<TrelbyIsBeforeReportProc>("_TrelbyIsBeforeReport"); }

void SetTrelbyIsEnable(bool enable) { callProcedure<TrelbySetIsEnableProc>("_SetTrelbyIsEnable", enable); }

void SetTrelbyIsBeforeReport(bool beforeReport)
{
    callProcedure<TrelbySetIsBeforeReportProc>("_SetTrelbyIsBeforeReport", beforeReport);
}
