#include "ScriptItemNames.h"

#include "ScriptSteps.h"

#include "Pelmora/EnglishText.h"

namespace {

// A translated list shows a text the language package does not know as
// "?<text>", one whose translation is the text itself as "!<text>".
QString WithoutTranslationMark(const QString &text)
{
    const bool marked = text.size() > 1 && (text.front() == QLatin1Char('?') || text.front() == QLatin1Char('!'));
    return marked ? text.mid(1) : text;
}

} // namespace

QString LanguageFreeName(const QString &text)
{
    const QString plain = WithoutTranslationMark(text);
    const QString english = EnglishTextOf(plain);
    return english.isEmpty() ? plain : english;
}

int FindItemByName(const QStringList &items, const QString &name)
{
    const int asShown = items.indexOf(name);
    if (asShown >= 0)
        return asShown;
    const QString wanted = LanguageFreeName(name);
    int found = -1;
    for (int i = 0; i < items.size(); ++i) {
        if (LanguageFreeName(items.at(i)) != wanted)
            continue;
        if (found >= 0)
            throw EScriptError(QStringLiteral("FindItemByName: %1 fits both %2 and %3").arg(name, items.at(found), items.at(i)));
        found = i;
    }
    return found;
}
