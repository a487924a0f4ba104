// ComDBForm_QEL.so: the selection library's exports, its load check and its
// teardown.
//
// Loading checks that the library's own file bears its name (a wrongly named
// copy warns once and works on). Unloading releases the cached parameters
// module once, before the units it relies on go; releasing it touches no
// database, since the host's session may be gone by then.

#include "ComDBForm_QEL.h"

#include "uCaptionGroups.h"
#include "uComFunctions.h"
#include "uQel_ParamsDM.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace {

const char *const kServiceList[] = {"FF0499BB-A10C-485E-AD76-59B5DEE665E7", nullptr};

QString OwnFileName()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&OwnFileName), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
}

// The one place where the library starts and ends.
class TLibraryLife {
public:
    TLibraryLife()
    {
        // The library's report modules carry the caption keys it shares with QEL_ExportData.
        SetCaptionKeySet(TCaptionKeySet::ExportData);
        CheckOwnFileName();
    }
    ~TLibraryLife() { ReleaseCachedParamDM(); }
    TLibraryLife(const TLibraryLife &) = delete;
    TLibraryLife &operator=(const TLibraryLife &) = delete;
};

const TLibraryLife kLibraryLife;

} // namespace

void CheckOwnFileName()
{
    const QString fileName = OwnFileName();
    if (fileName.compare(QLatin1String(ComDBFormLibraryName), Qt::CaseInsensitive) == 0)
        return;
    MsgBox(QStringLiteral("Класс TQEL_ParamsDM - может использоваться только в ComDBForm_QEL.so !"), fileName, mbkError);
}

extern "C" {

QEL_COMDBFORM_EXPORT bool _GetIntParamDM(IParamDM **ParamDM, TOraSession *Session, const QString &Shema)
{
    return CachedGetIntParamDM(ParamDM, Session, Shema);
}

QEL_COMDBFORM_EXPORT const char *const *GetServiceList()
{
    return kServiceList;
}

} // extern "C"
