/*
 * Reaches the parameters module. GetLibParamDM clears the reference and then asks the installed
 * hook if there is one; otherwise it looks up the export by name and adopts the reference it hands
 * over. RequireLibParamDM turns a failure into an exception. MapParamName reads a two-entry name
 * table.
 */
#include "uParamDMInt.h"

#include "rtl/Exception.h"

#include <dlfcn.h>

#include <array>

namespace {

TGetIntParamDMHook &Hook()
{
    static TGetIntParamDMHook hook;
    return hook;
}

// The export in the link scope of the binary that holds this code: the
// library itself and what it links, or the program's global scope.
TGetIntParamDMExport FindExport()
{
    Dl_info info{};
    void *handle = nullptr;
    // dladdr on a function of this file yields the binary that holds it; RTLD_NOLOAD reopens it
    // only if it is already loaded.
    if (dladdr(reinterpret_cast<void *>(&FindExport), &info) != 0 && info.dli_fname)
        handle = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        handle = dlopen(nullptr, RTLD_LAZY);
    if (!handle)
        return nullptr;
    void *symbol = dlsym(handle, GetIntParamDMExportName);
    // The handle is closed at once; the binary running this code stays loaded, so the symbol
    // address stays usable.
    dlclose(handle);
    return reinterpret_cast<TGetIntParamDMExport>(symbol);
}

bool CallExport(IParamDMPtr &ParamDM, TOraSession *Session, const QString &Shema)
{
    const TGetIntParamDMExport entry = FindExport();
    if (!entry)
        throw Exception(QStringLiteral("uParamDMInt.GetLibParamDM: the export \"%1\" of ComDBForm_QEL.so is not "
                                       "in reach (the library is not linked or not loaded)")
                            .arg(QLatin1String(GetIntParamDMExportName)));
    IParamDM *module = nullptr;
    const bool found = entry(&module, Session, Shema);
    // Adopt takes over the reference the export added, without adding another.
    ParamDM = IParamDMPtr::Adopt(module);
    return found && ParamDM;
}

const std::array<TCorrespondence_Str_Name, 2> kParamNameMap = {{
    {QStringLiteral("MY_EMITENT"), QStringLiteral("EMITENT_ID")},
    {QStringLiteral("MY_FILIAL"), QStringLiteral("FILIAL_ID")},
}};

} // namespace

bool GetLibParamDM(IParamDMPtr &ParamDM, TOraSession *Session, const QString &Shema)
{
    // Cleared first, so a failed lookup never leaves an older module in the reference.
    ParamDM.reset();
    if (Hook())
        return Hook()(ParamDM, Session, Shema) && ParamDM;
    return CallExport(ParamDM, Session, Shema);
}

IParamDMPtr RequireLibParamDM(TOraSession *Session, const QString &Shema, const QString &where)
{
    IParamDMPtr module;
    if (!GetLibParamDM(module, Session, Shema))
        throw Exception(where + QStringLiteral(": the parameters module (IParamDM of ComDBForm_QEL.so) is not "
                                               "available for the schema \"%1\"")
                                    .arg(Shema));
    return module;
}

TGetIntParamDMHook SetGetIntParamDMHook(TGetIntParamDMHook hook)
{
    return std::exchange(Hook(), std::move(hook));
}

QString MapParamName(const QString &name)
{
    for (const TCorrespondence_Str_Name &pair : kParamNameMap) {
        // Matches on Name and answers Code: "filial_id" gives "MY_FILIAL".
        if (pair.Name.compare(name, Qt::CaseInsensitive) == 0)
            return pair.Code;
    }
    return name;
}
