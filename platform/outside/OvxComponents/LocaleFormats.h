#pragma once
// The locale's date and time formats in the notation of the run time's
// FormatDateTime/Windows pictures: "dd.MM.yyyy", "H:mm:ss", "M/d/yyyy h:mm:ss tt".
// The locale is the user's (UserLocale: the system's, or under the C locale
// that of the user's language) unless one is given.

#include <QLocale>
#include <QString>

#include "rtl/UserLocale.h"

QString GetLocaleDateFormat(const QLocale &locale = UserLocale());
QString GetLocaleTimeFormat(const QLocale &locale = UserLocale());
// Date, a blank, time.
QString GetLocaleDateTimeFormat(const QLocale &locale = UserLocale());
