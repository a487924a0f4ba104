#include "uOvxResLib.h"

#include "OutsideLib.h"
#include "OvxRes/OvxRes.h"
#include "rtl/HostPaths.h"

#include <QDir>

#include <memory>

namespace {

struct State {
    bool initialised = false;
    std::unique_ptr<TOutsideLibrary> lib;

    // At process exit the library stays mapped: the exit handlers of the
    // plug-ins that loaded it run in an order of their own, and a handler
    // whose code the unloading takes away would return into nothing.
    ~State()
    {
        if (lib)
            lib->Keep();
    }
};

State &state()
{
    static State s;
    return s;
}

} // namespace

void uOvxResLib::InitOvxResLib()
{
    State &s = state();
    if (s.initialised)
        return;
    s.initialised = true;
    auto lib = std::make_unique<TOutsideLibrary>();
    if (lib->Load(QDir(HostExeDir()).filePath(QLatin1String(OvxResFileName))))
        s.lib = std::move(lib); // a failure is not reported
}

void uOvxResLib::FinalizeOvxResLib()
{
    state().lib.reset();
    state().initialised = false;
}

bool uOvxResLib::OvxResHandle()
{
    InitOvxResLib();
    return state().lib != nullptr;
}

QImage uOvxResLib::OvxResImage(int number, int size)
{
    if (!OvxResHandle())
        return {};
    auto draw = state().lib->Proc<OvxResImageProc>("OvxResImage");
    QImage image;
    if (!draw || !draw(number, size, image))
        return {};
    return image;
}
