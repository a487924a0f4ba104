#include "uQEL_LOCAL_CFG.h"

#include "rtl/HostPaths.h"
#include "rtl/IniFile.h"

QString ReadBaseReport()
{
    // Read at each call: the host folder is the running program's, which tests
    // point elsewhere.
    const TIniFile settings(JoinPath({HostExeDir(), QStringLiteral("Settings.ini")}));
    return settings.ReadString(QStringLiteral("QEL_LOCAL_SETTINGS"), QStringLiteral("BASE_REPORT"), QStringLiteral("EXL"));
}
