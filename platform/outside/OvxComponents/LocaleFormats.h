#pragma once
// The locale's date and time formats in the notation of the run time's
// FormatDateTime/Windows pictures: "dd.MM.yyyy", "H:mm:ss", "M/d/yyyy h:mm:ss tt".
// The locale is the system's unless one is given.

#include <QLocale>
#include <QString>

QString GetLocaleDateFormat(const QLocale &locale = QLocale::system());
QString GetLocaleTimeFormat(const QLocale &locale = QLocale::system());
// Date, a blank, time.
QString GetLocaleDateTimeFormat(const QLocale &locale = QLocale::system());
