#pragma once
// How a script names an item of a list (a report of the report list, an item
// of a combo box or radio group): by the text the list shows, or by the same
// text in the program's other language. A script written under one language
// so runs under the other: `tick "Оборот по картам"` ticks "Turnover by
// cards" for an English user, `tick "Turnover by cards"` ticks "Оборот по
// картам" for a Russian one.

#include <QString>
#include <QStringList>

// The text by which two names of one item compare in either language: the
// English text the language package has for a Russian text, else the text
// itself. A list's mark of an untranslated text ("?" or "!" before it) is
// dropped first.
QString LanguageFreeName(const QString &text);

// The index of the item that name names: the item that shows name as it
// stands, else the one item whose text in either language is name's; -1 when
// none. Raises EScriptError when name fits several items only through the
// other language.
int FindItemByName(const QStringList &items, const QString &name);
