/*
 * Tests the two-language resource strings: the user language, set explicitly or read from
 * QEL_LANG, and the system language group from QEL_SYS_LANG; lookups by id and by name; counted
 * forms that agree with their number; translation of free texts; and the rewording of technical
 * template and folder errors. The fixture tests may set the user language and the system group,
 * and TearDown sets both back to 0 so that no test's choice carries into the next. Tests that set
 * the environment variables unset them before they end.
 */
#include "Pelmora/EnglishText.h"
#include "Pelmora/Pelmora.h"

#include <QLocale>
#include <QSet>

#include <gtest/gtest.h>

namespace {

class PelmoraTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        SetUserAppLangId(0);
        SetSysLangGroup(0);
    }
};

TEST_F(PelmoraTest, ResourceStringInBothLanguages)
{
    SetUserAppLangId(LANG_RUSSIAN);
    EXPECT_EQ(ResStr(rstrLoading), QStringLiteral("Загрузка"));
    EXPECT_EQ(ResStrByName(QStringLiteral("rstrError")), QStringLiteral("Ошибка"));
    // Russian is the texts' own language, so no translation is needed there.
    EXPECT_FALSE(NeedAppTranslation());

    SetUserAppLangId(LANG_ENGLISH);
    EXPECT_EQ(ResStr(rstrLoading), QStringLiteral("Loading"));
    EXPECT_EQ(ResStrByName(QStringLiteral("rstrError")), QStringLiteral("Error"));
    EXPECT_EQ(ResStrRu(rstrLoading), QStringLiteral("Загрузка")) << "the untranslated text stays Russian";
    EXPECT_TRUE(NeedAppTranslation());
}

// A number before its noun in the genitive: "до 1 знака", "до 21 знака",
// but "до 2 знаков", "до 11 знаков"; in English "1 decimal", "2 decimals".
TEST_F(PelmoraTest, ANumberBeforeItsNounAgreesWithIt)
{
    // Russian uses the singular genitive after a count ending in 1, except one ending in 11 (1,
    // 21, 101, -1), and the plural after the rest (0, 2, 5, 11, 111); English uses the singular
    // only for 1 and -1.
    const struct {
        qint64 count;
        const char *ru;
        const char *en;
    } cases[] = {
        {0, "до 0 знаков", "to 0 decimals"},       {1, "до 1 знака", "to 1 decimal"},
        {2, "до 2 знаков", "to 2 decimals"},       {5, "до 5 знаков", "to 5 decimals"},
        {11, "до 11 знаков", "to 11 decimals"},    {21, "до 21 знака", "to 21 decimals"},
        {101, "до 101 знака", "to 101 decimals"},  {111, "до 111 знаков", "to 111 decimals"},
        {-1, "до -1 знака", "to -1 decimal"},
    };
    for (const auto &c : cases) {
        // ResStrForCount picks one of the two resource strings by count; the %s placeholder is
        // filled in here by hand, so only the endings are compared.
        const auto text = [&c] {
            return ResStrForCount(c.count, rrstr_fmt_PercentRounded1, rrstr_fmt_PercentRounded)
                .replace(QStringLiteral("%s"), QString::number(c.count));
        };
        SetUserAppLangId(LANG_RUSSIAN);
        EXPECT_TRUE(text().endsWith(QString::fromUtf8(c.ru))) << text().toStdString();
        SetUserAppLangId(LANG_ENGLISH);
        EXPECT_TRUE(text().endsWith(QString::fromUtf8(c.en))) << text().toStdString();
    }
}

TEST_F(PelmoraTest, EveryStringHasBothTextsAndAUniqueName)
{
    const QStringList names = ResStringNames();
    EXPECT_GT(names.size(), 350);
    // Building a set from the names must lose none, so no name is duplicated.
    EXPECT_EQ(names.size(), QSet<QString>(names.cbegin(), names.cend()).size());
    for (const QString &name : names) {
        const TResString *res = FindResString(name);
        ASSERT_NE(res, nullptr) << name.toStdString();
        // Each text must be non-empty, that is, its first byte is not the terminator.
        EXPECT_NE(*res->Ru, '\0') << name.toStdString();
        EXPECT_NE(*res->En, '\0') << name.toStdString();
        // A format text keeps its placeholders in both languages.
        EXPECT_EQ(QString::fromUtf8(res->Ru).count(QLatin1Char('%')), QString::fromUtf8(res->En).count(QLatin1Char('%')))
            << name.toStdString();
    }
    // Template captions are found by "rrstr" + their key.
    SetUserAppLangId(LANG_RUSSIAN);
    EXPECT_EQ(ResStrByName(QStringLiteral("rrstr") + QStringLiteral("Month01")), QStringLiteral("Январь"));
    // An unknown name gives null from FindResString and an empty text from ResStrByName.
    EXPECT_EQ(FindResString(QStringLiteral("rstrNoSuchString")), nullptr);
    EXPECT_TRUE(ResStrByName(QStringLiteral("rstrNoSuchString")).isEmpty());
}

TEST_F(PelmoraTest, PairChoiceAndTranslationFollowTheLanguage)
{
    SetUserAppLangId(LANG_RUSSIAN);
    // RusEng returns its first argument in Russian and its second in English.
    EXPECT_EQ(RusEng(QStringLiteral("Да"), QStringLiteral("Yes")), QStringLiteral("Да"));
    EXPECT_EQ(TranslateAppText(QStringLiteral("Все")), QStringLiteral("Все"));

    SetUserAppLangId(LANG_ENGLISH);
    EXPECT_EQ(RusEng(QStringLiteral("Да"), QStringLiteral("Yes")), QStringLiteral("Yes"));
    EXPECT_EQ(TranslateAppText(QStringLiteral("Все")), QStringLiteral("All"));
    EXPECT_EQ(TranslateAppText(QStringLiteral("Загрузка")), QStringLiteral("Loading")) << "resource texts are known";
    // A phrase with no known translation gives an empty string, not the phrase itself.
    EXPECT_TRUE(TranslateAppText(QStringLiteral("Неизвестная фраза")).isEmpty());
    EXPECT_EQ(TranslateRepText(QStringLiteral("Итого")), QStringLiteral("Total"));
    // IsOwnLangText is true only for a text in the current language, English at this point.
    EXPECT_TRUE(IsOwnLangText(QStringLiteral("Loading")));
    EXPECT_FALSE(IsOwnLangText(QStringLiteral("Загрузка")));
}

// A Russian text's English form is the same for every user: scripts name
// reports in either language with it.
TEST_F(PelmoraTest, EnglishTextOfARussianTextIsTheSameInEveryLanguage)
{
    for (const int lang : {LANG_RUSSIAN, LANG_ENGLISH}) {
        SetUserAppLangId(lang);
        EXPECT_EQ(EnglishTextOf(QStringLiteral("Оборот по картам")), QStringLiteral("Turnover by cards")) << lang;
        EXPECT_EQ(EnglishTextOf(QStringLiteral("Загрузка")), QStringLiteral("Loading")) << lang;
        EXPECT_TRUE(EnglishTextOf(QStringLiteral("Неизвестная фраза")).isEmpty()) << lang;
        // An English input has no entry, so it gives an empty text.
        EXPECT_TRUE(EnglishTextOf(QStringLiteral("Turnover by cards")).isEmpty()) << lang;
    }
}

TEST_F(PelmoraTest, LanguageFromTheSettingAndTheSystem)
{
    qputenv("QEL_LANG", "en");
    EXPECT_EQ(GetUserAppLangId(), LANG_ENGLISH);
    qputenv("QEL_LANG", "ru");
    EXPECT_EQ(GetUserAppLangId(), LANG_RUSSIAN);
    // A value of 25 is also read as Russian.
    qputenv("QEL_LANG", "25");
    EXPECT_EQ(GetUserAppLangId(), LANG_RUSSIAN);
    SetUserAppLangId(LANG_ENGLISH);
    EXPECT_EQ(GetUserAppLangId(), LANG_ENGLISH) << "an explicit choice wins over the setting";
    qunsetenv("QEL_LANG");

    qputenv("QEL_SYS_LANG", "ru");
    // The system group reads QEL_SYS_LANG; after the variable is unset, SetSysLangGroup with
    // LANG_RUSSIAN gives the same 25 that the ru setting gave.
    EXPECT_EQ(GetSysLangGroup(), 25);
    qputenv("QEL_SYS_LANG", "en");
    EXPECT_EQ(GetSysLangGroup(), LANG_ENGLISH);
    qunsetenv("QEL_SYS_LANG");
    SetSysLangGroup(LANG_RUSSIAN);
    EXPECT_EQ(GetSysLangGroup(), 25);
}

// The setting is read anew at every question: each switch of it, to another
// text, away and back, or to a text that names no language, is followed.
TEST_F(PelmoraTest, LanguageFollowsEverySwitchOfTheSetting)
{
    // When the variable is unset or names no language, the expected fallback is the system locale:
    // Russian if that locale is Russian, English otherwise.
    const int system = QLocale::system().language() == QLocale::Russian ? LANG_RUSSIAN : LANG_ENGLISH;
    const struct {
        const char *value; // nullptr: unset
        int expected;
    } steps[] = {{"en", LANG_ENGLISH}, {"ru", LANG_RUSSIAN}, {nullptr, system},    {"ru", LANG_RUSSIAN},
                 {"zz", system},       {"en", LANG_ENGLISH}, {"25", LANG_RUSSIAN}, {"", system},
                 {"en", LANG_ENGLISH}};
    for (const auto &step : steps) {
        if (step.value)
            qputenv("QEL_LANG", step.value);
        else
            qunsetenv("QEL_LANG");
        EXPECT_EQ(GetUserAppLangId(), step.expected) << (step.value ? step.value : "(unset)");
        // IsUserLangRussian must agree with the id at every step.
        EXPECT_EQ(IsUserLangRussian(), step.expected == LANG_RUSSIAN) << (step.value ? step.value : "(unset)");
    }
    // Unsetting at the end keeps later tests from inheriting the variable.
    qunsetenv("QEL_LANG");
}

} // namespace

// Errors of templates and folders reach the user in the user's language,
// saying what to do; the technical line follows after a blank line. Other
// messages stay as they are.
TEST(PelmoraErrorTextTest, TemplateAndFolderErrorsAreToldInTheUsersLanguage)
{
    struct TCase {
        const char *technical;
        const char *russian;
        const char *english;
    };
    // Each case pairs a technical message with the expected start of its Russian and English
    // texts; the user text repeats the file or folder from the technical line, and the move case
    // names only the destination file's folder.
    const TCase cases[] = {
        {"TXlsxReader.Read: /opt/qel/ReportTemplates/Оборот.xlsx: the part xl/worksheets/sheet1.xml is missing; the "
         "file is damaged or is no .xlsx workbook",
         "Файл \"/opt/qel/ReportTemplates/Оборот.xlsx\" не читается: он поврежден или не является книгой Excel (.xlsx). "
         "Если это шаблон отчета, восстановите его",
         "The file \"/opt/qel/ReportTemplates/Оборот.xlsx\" cannot be read: it is damaged"},
        {"TEXLReport.Build: template workbook \"/t/Rep.xlsx\" not found", "Шаблон отчета \"/t/Rep.xlsx\" не найден.",
         "The report template \"/t/Rep.xlsx\" is not found."},
        {"TWorkbook.SheetByName: /t/Rep.xlsx: there is no sheet \"Отчет\"",
         "В шаблоне отчета \"/t/Rep.xlsx\" нет листа \"Отчет\".", "The report template \"/t/Rep.xlsx\" has no sheet \"Отчет\"."},
        {"OwnRunFolder: cannot create a folder in \"/var/tmp/qel\": Permission denied",
         "Не удалось создать рабочую папку для отчетов в \"/var/tmp/qel\". Проверьте",
         "No working folder for reports could be made in \"/var/tmp/qel\". Check"},
        {"BuildToFile: cannot make a file in \"/var/tmp/qel/run-x\": No space left on device",
         "Не удалось создать рабочую папку для отчетов в \"/var/tmp/qel/run-x\".", "No working folder for reports"},
        {"BuildToFile: cannot move \"/var/tmp/qel/run-x/a.xlsx\" to \"/srv/out/Итоги.xlsx\": Read-only file system",
         "Отчет не сохранен в папку \"/srv/out\".", "The report was not saved in the folder \"/srv/out\"."},
    };
    // This test has no fixture, so it resets the user language to 0 itself at the end.
    const auto restore = [] { SetUserAppLangId(0); };
    for (const TCase &c : cases) {
        const QString technical = QString::fromUtf8(c.technical);
        // Every case is checked in both languages against its own expected start.
        for (const auto &[lang, start] : {std::pair{LANG_RUSSIAN, c.russian}, std::pair{LANG_ENGLISH, c.english}}) {
            SetUserAppLangId(lang);
            const QString text = UserLangErrorText(technical);
            EXPECT_TRUE(text.startsWith(QString::fromUtf8(start))) << text.toStdString();
            // The separator is two CR LF pairs, and the technical text ends the message unchanged.
            EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n\r\n") + technical)) << text.toStdString();
        }
    }
    SetUserAppLangId(LANG_RUSSIAN);
    // A message of none of the known kinds comes back unchanged, with no separator added.
    EXPECT_EQ(UserLangErrorText(QStringLiteral("no printer driver")), QStringLiteral("no printer driver"));
    restore();
}
