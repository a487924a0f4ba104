// ComDBForm_QEL.so: the selection library's exports and its teardown.
//
// Unloading releases the cached parameters module once, before the units it
// relies on go; releasing it touches no database, since the host's session
// may be gone by then.

#include "ComDBForm_QEL.h"

#include "uQel_ParamsDM.h"

namespace {

// The one place where the library starts and ends.
class TLibraryLife {
public:
    TLibraryLife() = default;
    ~TLibraryLife() { ReleaseCachedParamDM(); }
    TLibraryLife(const TLibraryLife &) = delete;
    TLibraryLife &operator=(const TLibraryLife &) = delete;
};

const TLibraryLife kLibraryLife;

} // namespace

extern "C" {

QEL_COMDBFORM_EXPORT bool _GetIntParamDM(IParamDM **ParamDM, TOraSession *Session, const QString &Shema)
{
    return CachedGetIntParamDM(ParamDM, Session, Shema);
}

} // extern "C"
