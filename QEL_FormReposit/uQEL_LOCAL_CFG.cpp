#include "uQEL_LOCAL_CFG.h"

#include "uINIConfig.h"

#include "rtl/IniFile.h"

QString ReadBaseReport()
{
    // Read at each call: the settings folder follows the running program's
    // folder, which tests point elsewhere.
    const TIniFile settings(SettingsIniFileName());
    return settings.ReadString(QStringLiteral("QEL_LOCAL_SETTINGS"), QStringLiteral("BASE_REPORT"), QStringLiteral("EXL"));
}
