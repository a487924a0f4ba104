#pragma once
// The user's locale: the regional settings that texts of dates and numbers
// follow. Under a real locale (LC_ALL, LC_TIME, LC_NUMERIC, LANG) it is the
// system's; under the C or POSIX locale it is that of the user's language, so
// that a Russian user reads Russian month names, dd.mm.yyyy and the decimal
// comma whatever the machine's locale.

#include <QByteArray>
#include <QLocale>

// Whether the user's regional settings name no real locale: the effective
// value of LC_TIME and of LC_NUMERIC (LC_ALL before LC_TIME / LC_NUMERIC
// before LANG) is unset, "C", "C.<codeset>" or "POSIX" for both.
bool IsCLocaleEnvironment();

// A language id from a text: "ru..." 25, "en..." 9, or a positive number
// (a Windows primary language id); 0 when the text names none.
int ParseLangId(const QByteArray &text);

// The locale whose formats the user's texts follow: the system's under a
// real locale; under the C locale that of the user's language (the
// environment variable QEL_LANG, as the language package reads it): Russian
// for a Russian user, the C locale otherwise. The process-wide format
// settings start from it.
QLocale UserLocale();
