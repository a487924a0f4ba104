#pragma once
// The local report-format setting: key "BASE_REPORT" of section
// "QEL_LOCAL_SETTINGS" in Settings.ini (uINIConfig.h).

#include <QString>

// "EXL" when the file, the section or the key is missing.
QString ReadBaseReport();
