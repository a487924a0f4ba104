#pragma once
// Qt's own texts in the user's language: the standard buttons of message
// boxes and button boxes ("OK", "Cancel", "Yes", "No"), the context menus of
// edits and Qt's file and folder dialogs come from Qt's base translation
// (Debian's qt6-translations-l10n), installed for the user's language of the
// language package at application start and followed when it changes.

#include <QString>

// Installs Qt's base translation for a language ("ru", "en", a locale name
// such as "ru_RU") in place of the one installed before. English, and a
// language Qt has no translation for, leave Qt's built-in English texts.
// Returns whether a translation of Qt's texts is in place.
bool SetQtLanguage(const QString &language);
// The language of the installed translation ("" when Qt's English is used).
QString QtLanguage();
// Installs the translation for the language package's user language unless
// it is in place already. Run at application start and when a form is made,
// so a language chosen later reaches the next window.
void FollowUserLanguage();
