/*
 * Tests the language checks. IsUntranslatedText judges a single string, and UntranslatedTexts
 * walks a form's widget and lists the texts a user reads that fail that test, one line per text,
 * as name, kind and quoted text.
 */
#include "vcl/ActnList.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/testing/LanguageChecks.h"

#include <gtest/gtest.h>

namespace {

TEST(LanguageChecks, AMarkedOrCyrillicTextIsNotEnglish)
{
    // Each case pairs a text with whether the check must flag it.
    const struct {
        const char *Text;
        bool Untranslated;
    } cases[] = {
        {"Report", false},          {"", false},         {"  ?Отчет по обслуживаниям ", true}, {"??Бонусы", true},
        {"?Unknown", true},         {"Отчет", true},     {"Cards (Карты)", true},               {"Size: 10 %", false},
        {"Go to \"Cards\"", false}, {"No. ?", false},
    };
    // Per the table, a '?' after leading spaces or any Cyrillic letter flags a text. An empty text
    // and a '?' later in the text do not.
    for (const auto &c : cases)
        EXPECT_EQ(IsUntranslatedText(QString::fromUtf8(c.Text)), c.Untranslated) << c.Text;
}

// The check names the window's texts a user reads that are not English; what
// the user typed and hidden controls are left alone.
TEST(LanguageChecks, NamesTheWindowsRussianTextsAndLeavesDataAlone)
{
    TForm form;
    form.SetName(QStringLiteral("Sample"));
    form.SetCaption(QStringLiteral("Окно"));
    form.SetClientSize(300, 200);
    auto *label = new TLabel(&form, &form);
    label->SetName(QStringLiteral("Label1"));
    label->SetCaption(QStringLiteral("Period"));
    label->SetHint(QStringLiteral("?Период"));
    label->SetShowHint(true);
    auto *edit = new TEdit(&form, &form);
    // Typed data: the edit's Cyrillic text is not reported.
    edit->SetText(QStringLiteral("Москва"));
    edit->SetTop(30);
    auto *hidden = new TLabel(&form, &form);
    hidden->SetCaption(QStringLiteral("Скрыто"));
    // Hidden, so its Cyrillic caption is not reported.
    hidden->SetVisible(false);
    auto *combo = new TComboBox(&form, &form);
    combo->SetName(QStringLiteral("Combo1"));
    // Items are checked one by one; only the Cyrillic one is listed.
    combo->SetItemsList({QStringLiteral("One"), QStringLiteral("Два")});
    combo->SetTop(60);
    // Actions owned by the form are checked as well: the caption is listed, the English hint is
    // not.
    auto *action = new TAction(&form);
    action->setObjectName(QStringLiteral("actFind"));
    action->SetCaption(QStringLiteral("Найти"));
    action->SetHint(QStringLiteral("Find"));
    QStringList lines = UntranslatedTexts(form.Widget());
    lines.sort();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Combo1 item: \"Два\""), QStringLiteral("Label1 tool tip: \"?Период\""),
                                  QStringLiteral("Sample window title: \"Окно\""),
                                  QStringLiteral("actFind caption: \"Найти\"")}));
}

} // namespace
