#include "rtl/FormatSettings.h"
#include "rtl/UserLocale.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

TEST(FormatSettingsTest, RussianLocaleGivesDelphiPatternsAndSeparators)
{
    const TFormatSettings fs = FormatSettingsFromLocale(QLocale(QStringLiteral("ru_RU")));
    EXPECT_EQ(fs.ShortDateFormat, QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(fs.DateSeparator, QChar(u'.'));
    EXPECT_EQ(fs.TimeSeparator, QChar(u':'));
    EXPECT_EQ(fs.ShortTimeFormat, QStringLiteral("hh:nn"));
    EXPECT_EQ(fs.LongTimeFormat, QStringLiteral("hh:nn:ss")); // the time zone is dropped
    EXPECT_EQ(fs.DecimalSeparator, QChar(u','));
    EXPECT_EQ(fs.ThousandSeparator, QChar(0x00A0));
    EXPECT_EQ(fs.LongMonthNames[0], QString::fromUtf8("январь"));
    EXPECT_EQ(fs.GenitiveMonthNames[0], QString::fromUtf8("января"));
    EXPECT_EQ(fs.LongDayNames[0], QString::fromUtf8("воскресенье"));
    EXPECT_EQ(fs.CurrencyFormat, 3); // "1 ₽"
    EXPECT_EQ(fs.NegCurrFormat, 8);  // "-1 ₽"
}

TEST(FormatSettingsTest, EnglishLocaleGetsFourDigitYearAndHalfDay)
{
    const TFormatSettings fs = FormatSettingsFromLocale(QLocale(QStringLiteral("en_US")));
    EXPECT_EQ(fs.ShortDateFormat, QStringLiteral("M/d/yyyy"));
    EXPECT_EQ(fs.DateSeparator, QChar(u'/'));
    EXPECT_EQ(fs.ShortTimeFormat, QStringLiteral("h:nn AMPM"));
    EXPECT_EQ(fs.LongTimeFormat, QStringLiteral("h:nn:ss AMPM"));
    EXPECT_EQ(fs.DecimalSeparator, QChar(u'.'));
    EXPECT_EQ(fs.ThousandSeparator, QChar(u','));
    EXPECT_EQ(fs.LongMonthNames[11], QStringLiteral("December"));
    EXPECT_EQ(fs.ShortDayNames[6], QStringLiteral("Sat"));
    EXPECT_EQ(fs.CurrencyFormat, 0); // "$1"
    EXPECT_EQ(fs.NegCurrFormat, 0);  // "($1)"
}

TEST(FormatSettingsTest, CLocaleFallsBackToEnglish)
{
    const TFormatSettings fs = FormatSettingsFromLocale(QLocale::c());
    EXPECT_EQ(fs.ShortDateFormat, EnglishFormatSettings().ShortDateFormat);
    EXPECT_EQ(fs.DateSeparator, QChar(u'/'));
}

TEST(FormatSettingsTest, ScopeReplacesTheProcessRecordAndRestoresIt)
{
    const QString before = FormatSettings().ShortDateFormat;
    {
        TFormatSettings custom = RussianFormatSettings();
        custom.ShortDateFormat = QStringLiteral("DD.MM.YYYY");
        const TFormatSettingsScope scope(custom);
        EXPECT_EQ(FormatSettings().ShortDateFormat, QStringLiteral("DD.MM.YYYY"));
        FormatSettings().DecimalSeparator = u';'; // changes inside the scope are dropped too
    }
    EXPECT_EQ(FormatSettings().ShortDateFormat, before);
    {
        const TFormatSettingsScope scope(RussianFormatSettings());
        const TFormatSettings invariant = InvariantNumberSettings();
        EXPECT_EQ(invariant.DecimalSeparator, QChar(u'.'));
        EXPECT_EQ(invariant.ShortDateFormat, QStringLiteral("dd.MM.yyyy")); // the rest stays as set
    }
    EXPECT_NE(FormatSettings().DecimalSeparator, QChar(u';'));
}

// Run by CTest a second time under LC_ALL=ru_RU.UTF-8 (rtl_tests_ru_locale).
TEST(FormatSettingsTest, ProcessRecordStartsFromTheSystemLocale)
{
    if (QLocale::system().name() != QStringLiteral("ru_RU"))
        GTEST_SKIP() << "needs LC_ALL=ru_RU.UTF-8";
    EXPECT_EQ(FormatSettings().ShortDateFormat, QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(FormatSettings().DateSeparator, QChar(u'.'));
    EXPECT_EQ(FormatSettings().DecimalSeparator, QChar(u','));
}

namespace {

// Sets the locale variables and QEL_LANG of one case and puts the previous
// values back afterwards.
class LocaleEnvironment {
public:
    using TValues = std::vector<std::pair<const char *, const char *>>;
    explicit LocaleEnvironment(const TValues &values)
    {
        for (const char *name : kNames) {
            m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
            qunsetenv(name);
        }
        for (const auto &[name, value] : values)
            qputenv(name, value);
    }
    ~LocaleEnvironment()
    {
        for (const auto &[name, value] : m_saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }
    LocaleEnvironment(const LocaleEnvironment &) = delete;
    LocaleEnvironment &operator=(const LocaleEnvironment &) = delete;

private:
    static constexpr const char *kNames[] = {"LC_ALL", "LC_TIME", "LC_NUMERIC", "LANG", "QEL_LANG"};
    std::vector<std::pair<const char *, std::optional<QByteArray>>> m_saved;
};

} // namespace

// Under the C or POSIX locale a Russian user's texts take Russian formats:
// month names, dd.mm.yyyy and the decimal comma.
TEST(FormatSettingsTest, CLocaleTakesTheFormatsOfTheUsersLanguage)
{
    const std::vector<LocaleEnvironment::TValues> russianCases = {
        {{"LANG", "C.UTF-8"}, {"QEL_LANG", "ru"}},
        {{"LC_ALL", "POSIX"}, {"QEL_LANG", "25"}},
        {{"LC_ALL", "C"}, {"LANG", "ru_RU.UTF-8"}, {"QEL_LANG", "ru"}},
        {{"QEL_LANG", "ru"}},
    };
    for (const auto &values : russianCases) {
        const LocaleEnvironment environment(values);
        EXPECT_TRUE(IsCLocaleEnvironment()) << qgetenv("LC_ALL").constData() << qgetenv("LANG").constData();
        const TFormatSettings fs = FormatSettingsFromLocale(UserLocale());
        EXPECT_EQ(fs.ShortDateFormat, QStringLiteral("dd.MM.yyyy"));
        EXPECT_EQ(fs.DecimalSeparator, QChar(u','));
        EXPECT_EQ(fs.GenitiveMonthNames[10], QString::fromUtf8("ноября"));
        EXPECT_EQ(fs.ShortMonthNames[10].left(3), QString::fromUtf8("нояб").left(3));
    }
}

// A real locale holds whatever the user's language; an English user under the
// C locale keeps the C locale's (English) formats.
TEST(FormatSettingsTest, RealLocaleOrEnglishUserKeepsTheSystemLocale)
{
    const std::vector<LocaleEnvironment::TValues> cases = {
        {{"LC_ALL", "ru_RU.UTF-8"}, {"QEL_LANG", "en"}},
        {{"LANG", "C.UTF-8"}, {"LC_TIME", "en_US.UTF-8"}, {"QEL_LANG", "ru"}},
        {{"LANG", "C.UTF-8"}, {"QEL_LANG", "en"}},
        {{"LC_ALL", "C"}},
    };
    for (const auto &values : cases) {
        const LocaleEnvironment environment(values);
        EXPECT_EQ(UserLocale(), QLocale::system()) << qgetenv("LC_ALL").constData() << qgetenv("LANG").constData();
    }
    const LocaleEnvironment english(LocaleEnvironment::TValues{{"LC_ALL", "C"}, {"QEL_LANG", "en"}});
    EXPECT_TRUE(IsCLocaleEnvironment());
}

TEST(FormatSettingsTest, LanguageIdsReadFromText)
{
    EXPECT_EQ(ParseLangId("ru"), 25);
    EXPECT_EQ(ParseLangId(" RU_ru "), 25);
    EXPECT_EQ(ParseLangId("en_GB"), 9);
    EXPECT_EQ(ParseLangId("25"), 25);
    EXPECT_EQ(ParseLangId(""), 0);
    EXPECT_EQ(ParseLangId("xx"), 0);
    EXPECT_EQ(ParseLangId("-3"), 0);
}
