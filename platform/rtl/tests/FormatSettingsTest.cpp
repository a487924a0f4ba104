#include "rtl/FormatSettings.h"

#include <gtest/gtest.h>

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
