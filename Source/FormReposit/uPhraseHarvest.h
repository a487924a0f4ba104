#pragma once
// The developer's phrase harvest: the Russian phrases of a window go into the
// translation tables, where translators pick them up. The translation tables
// live in their own database file beside the host (setting LangDb of section
// COM_SETTINGS in Settings.ini, default "Lang.db"), made on first use.

#include <QString>
#include <QStringList>

// The translation database file.
QString TranslationDbFile();
// Registers the library (DPR) and the window class (DFM) when missing, saves
// every non-empty phrase under the window class and marks the class as
// harvested (IS_TRANSLIT = 1). Database errors pass to the caller.
void HarvestPhrases(const QString &libraryFile, const QString &formClass, const QStringList &phrases);
