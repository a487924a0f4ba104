// A script names a list's item by the text the list shows or by the same
// text in the program's other language, whatever the user's language.

#include "ScriptItemNames.h"
#include "ScriptSteps.h"

#include "Pelmora/Pelmora.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

TEST(ScriptItemNames, AnItemIsFoundByItsTextInEitherLanguage)
{
    const QStringList russian{QStringLiteral("Оборот по услугам"), QStringLiteral("Оборот по картам"),
                              QStringLiteral("Свой отчет")};
    const QStringList english{QStringLiteral("Turnover by services"), QStringLiteral("Turnover by cards"),
                              QStringLiteral("?Свой отчет")};
    const struct {
        const QStringList *Items;
        const char *Name;
        int Index;
    } cases[] = {
        {&russian, "Оборот по картам", 1},      // as shown
        {&russian, "Turnover by cards", 1},     // the English name in a Russian list
        {&english, "Оборот по картам", 1},      // the Russian name in an English list
        {&english, "Turnover by services", 0},  // as shown
        {&english, "Свой отчет", 2},            // a text with no translation, shown marked
        {&english, "?Свой отчет", 2},           // as shown, mark and all
        {&russian, "Turnover by clients", -1},  // no such report
        {&english, "turnover by cards", -1},    // the case counts, as it always did
        {&russian, "2", -1},                    // a position is the caller's matter
    };
    const auto restore = qScopeGuard([] { SetUserAppLangId(0); });
    for (const int lang : {LANG_RUSSIAN, LANG_ENGLISH}) {
        SetUserAppLangId(lang);
        for (const auto &c : cases)
            EXPECT_EQ(FindItemByName(*c.Items, QString::fromUtf8(c.Name)), c.Index) << c.Name << " lang " << lang;
    }
}

// Where two shown texts have one name in the other language, that name picks
// neither: the script must say which.
TEST(ScriptItemNames, ANameThatFitsTwoItemsIsAnError)
{
    const QStringList items{QStringLiteral("Оборот по картам"), QStringLiteral("Turnover by cards")};
    EXPECT_EQ(FindItemByName(items, QStringLiteral("Turnover by cards")), 1) << "the shown text wins";
    const QStringList twice{QStringLiteral("Оборот по картам"), QStringLiteral("!Оборот по картам")};
    try {
        FindItemByName(twice, QStringLiteral("Turnover by cards"));
        FAIL() << "no error for a name that fits two items";
    } catch (const EScriptError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("FindItemByName: Turnover by cards fits both"))) << e.message().toStdString();
    }
}
