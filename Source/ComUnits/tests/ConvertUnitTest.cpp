/*
 * Checks the conversion of amounts into Russian words and digits: unit word forms, grammatical
 * gender, fractions, rounding, signs and group names up to trillions. It also checks the helper
 * steps that pick a word form, read a gender marker and spell a group of three digits, and the
 * change of a date format to a four-digit year. Several tests pin the results under Russian format
 * settings and the process locale, whose decimal separator is a comma.
 */
#include "ConvertUnit.h"

#include "rtl/FormatSettings.h"

#include "CoreATestSupport.h"

#include <gtest/gtest.h>

namespace {

// A unit written as a stem followed by the endings for the forms 1, 2 and 3 that WordFormIndex
// picks.
const QString kRoubleForms = QStringLiteral("рубл|ь|я|ей");

struct TAmountCase {
    long double value;
    const char *unit;
    const char *expected;
};

// The words begin with a capital letter, and a "(F)" marker makes the numerals feminine. A unit
// without "|" is written as given, with two spaces before it when the lower groups are zero, as
// for 2000. Groups above trillions are shown as "...".
TEST(ConvertUnitTest, AmountInWordsTable)
{
    const TAmountCase cases[] = {
        {1, "рубл|ь|я|ей", "Один рубль"},
        {2, "рубл|ь|я|ей", "Два рубля"},
        {5, "рубл|ь|я|ей", "Пять рублей"},
        {11, "рубл|ь|я|ей", "Одиннадцать рублей"},
        {21, "рубл|ь|я|ей", "Двадцать один рубль"},
        {112, "рубл|ь|я|ей", "Сто двенадцать рублей"},
        {-5, "рубл|ь|я|ей", "Минус пять рублей"},
        {1, "тонн|а|ы|(F)", "Одна тонна"},
        {22, "тонн|а|ы|(F)", "Двадцать две тонны"},
        {1, "сл|ово|ова|ов(С)", "Одно слово"},
        {2, "сл|ово|ова|ов(с)", "Две слова"},
        {2000, "рублей", "Две тысячи  рублей"},
        {1000005, "рублей", "Один миллион пять рублей"},
        {1001, "рублей", "Одна тысяча один рублей"},
        {2000000, "рублей", "Два миллиона  рублей"},
        {5000000000, "рублей", "Пять миллиардов  рублей"},
        {3000000000000, "рублей", "Три триллиона  рублей"},
        {10, "рублей", "Десять рублей"},
        {19, "рублей", "Девятнадцать рублей"},
        {40, "рублей", "Сорок рублей"},
        {905, "рублей", "Девятьсот пять рублей"},
        {1000000000000000, "рублей", "Один ...  рублей"},
        {12000000000000000, "рублей", "Двенадцать ...  рублей"},
        {1002003004005006, "рублей",
         "Один ... два триллиона три миллиарда четыре миллиона пять тысяч шесть рублей"},
        {0, "рублей", "Ноль рублей"},
    };
    // A failing case prints its value and unit.
    for (const auto &c : cases)
        EXPECT_EQ(AmountInWords(0, QString::fromUtf8(c.unit), QString(), c.value), QString::fromUtf8(c.expected))
            << double(c.value) << " " << c.unit;
}

// The fraction is written in as many digits as the decimals ask: 121.5 gives "50", 12.05 gives
// "05" and 0 gives "00".
TEST(ConvertUnitTest, AmountWithFraction)
{
    EXPECT_EQ(AmountInWords(2, QStringLiteral("рублей"), QStringLiteral("копеек"), 0),
              QStringLiteral("Ноль рублей 00 копеек"));
    EXPECT_EQ(AmountInWords(2, QStringLiteral("рубль"), QStringLiteral("коп."), 121.5L),
              QStringLiteral("Сто двадцать один рубль 50 коп."));
    EXPECT_EQ(AmountInWords(2, kRoubleForms, QStringLiteral("коп."), 12.05L),
              QStringLiteral("Двенадцать рублей 05 коп."));
    // The fraction unit loses its marker and takes the form of its digits.
    EXPECT_EQ(AmountInWords(2, kRoubleForms, QStringLiteral("копе|йка|йки|ек(Ж)"), 3.21L),
              QStringLiteral("Три рубля 21 копейка"));
}

// Here the words are in lower case between the digits and the unit.
TEST(ConvertUnitTest, AmountInDigitsAndWords)
{
    EXPECT_EQ(AmountInDigitsAndWords(2, QStringLiteral("руб."), QStringLiteral("коп."), 1234.5L),
              QStringLiteral("1234 (одна тысяча двести тридцать четыре) руб. 50 коп."));
    // Digits and words come from the same rounded text.
    EXPECT_EQ(AmountInDigitsAndWords(2, QStringLiteral("руб."), QStringLiteral("коп."), 12.999L),
              QStringLiteral("13 (тринадцать) руб. 00 коп."));
    EXPECT_EQ(AmountInDigitsAndWords(2, QStringLiteral("руб."), QStringLiteral("коп."), -0.001L),
              QStringLiteral("0 (ноль) руб. 00 коп."));
    // With zero decimals there is no fraction part, and the fraction unit may be empty.
    EXPECT_EQ(AmountInDigitsAndWords(0, kRoubleForms, QString(), -21),
              QStringLiteral("-21 (минус двадцать один) рубль"));
}

// An amount below zero keeps its sign in both texts, also when only its
// fraction is not zero, written as other negative amounts are; an amount
// that rounds to zero has no sign.
TEST(ConvertUnitTest, AmountsBetweenMinusOneAndZeroKeepTheirSign)
{
    const struct {
        long double value;
        int decimals;
        const char *words;
        const char *digitsAndWords;
    } cases[] = {
        {-0.08L, 2, "Минус ноль рублей 08 копеек", "-0 (минус ноль) руб. 08 коп."},
        {-0.999L, 2, "Минус один рубль 00 копеек", "-1 (минус один) руб. 00 коп."},
        {-0.005001L, 2, "Минус ноль рублей 01 копеек", "-0 (минус ноль) руб. 01 коп."},
        {-1.08L, 2, "Минус один рубль 08 копеек", "-1 (минус один) руб. 08 коп."},
        {-0.004L, 2, "Ноль рублей 00 копеек", "0 (ноль) руб. 00 коп."},
        {-0.0L, 2, "Ноль рублей 00 копеек", "0 (ноль) руб. 00 коп."},
        {-0.4L, 0, "Ноль рублей", "0 (ноль) руб."},
        {-0.6L, 0, "Минус один рубль", "-1 (минус один) руб."},
        {0.08L, 2, "Ноль рублей 08 копеек", "0 (ноль) руб. 08 коп."},
    };
    // Each case is checked in both functions. For example, -0.999 rounds to -1.00 and keeps its
    // sign, while -0.004 rounds to zero and loses it.
    for (const auto &c : cases) {
        EXPECT_EQ(AmountInWords(c.decimals, kRoubleForms, QStringLiteral("копеек"), c.value),
                  QString::fromUtf8(c.words))
            << double(c.value);
        EXPECT_EQ(AmountInDigitsAndWords(c.decimals, QStringLiteral("руб."), QStringLiteral("коп."), c.value),
                  QString::fromUtf8(c.digitsAndWords))
            << double(c.value);
    }
}

TEST(ConvertUnitTest, AmountsDoNotDependOnLocaleSeparator)
{
    TFormatSettings russian = RussianFormatSettings();
    // Switches to the Russian settings only for this test's scope.
    TFormatSettingsScope scope(russian);
    EXPECT_EQ(AmountInDigitsAndWords(2, QStringLiteral("руб."), QStringLiteral("коп."), 7.25L),
              QStringLiteral("7 (семь) руб. 25 коп."));
}

// The program runs under ru_RU.UTF-8 with Qt started, so the C library's
// decimal point is ",": the amount's text must not come from it.
TEST(ConvertUnitTest, AmountsUnderTheProcessLocale)
{
    // For 1234.5, the integer part 1234 ends in 4, so form 2, "рубля", is chosen; the 50 kopecks
    // take "копеек".
    EXPECT_EQ(AmountInWords(2, RoublesWord(TCurrency::FromDouble(1234.5)), KopecksWord(0, TCurrency::FromDouble(1234.5)), 1234.50L),
              QStringLiteral("Одна тысяча двести тридцать четыре рубля 50 копеек"));
    EXPECT_EQ(AmountInDigitsAndWords(2, QStringLiteral("руб."), QStringLiteral("коп."), 12.05L),
              QStringLiteral("12 (двенадцать) руб. 05 коп."));
}

TEST(ConvertUnitTest, RoublesWord)
{
    // A negative amount takes the form of its magnitude. Numbers ending in 11 to 14 take form 3,
    // so 11 and 111 differ from 21.
    const std::pair<qint64, const char *> cases[] = {
        {0, "рублей"}, {1, "рубль"}, {3, "рубля"}, {11, "рублей"}, {21, "рубль"}, {111, "рублей"},
        {-1, "рубль"}, {-12, "рублей"}, {-22, "рубля"},
    };
    for (const auto &[units, word] : cases)
        EXPECT_EQ(RoublesWord(TCurrency::FromUnits(units)), QString::fromUtf8(word)) << units;
    EXPECT_EQ(RoublesWord(TCurrency::FromDouble(1.99)), QStringLiteral("рубль")); // truncated
}

TEST(ConvertUnitTest, KopecksWord)
{
    struct {
        double amount;
        quint8 flag;
        const char *word;
    } const cases[] = {
        {0.01, 0, "копейка"}, {0.01, 1, "копейку"}, {0.03, 0, "копейки"}, {0.05, 0, "копеек"},
        {0.50, 0, "копеек"},  {0.11, 0, "копеек"},  {0.21, 0, "копейка"}, {12.999, 0, "копеек"},
        {-0.02, 0, "копейки"}, {0.005, 0, "копейка"},
    };
    // Flag 1 gives the accusative "копейку". The 0.005 case counts as one kopeck, and 12.999 gives
    // "копеек".
    for (const auto &c : cases)
        EXPECT_EQ(KopecksWord(c.flag, TCurrency::FromDouble(c.amount)), QString::fromUtf8(c.word)) << c.amount;
}

TEST(ConvertUnitTest, InnerSteps)
{
    // An index picks the ending of that form. A unit without "|" comes back unchanged for any
    // index.
    EXPECT_EQ(PickWordForm(QStringLiteral("тысяч|а|и|"), 1), QStringLiteral("тысяча"));
    EXPECT_EQ(PickWordForm(QStringLiteral("тысяч|а|и|"), 2), QStringLiteral("тысячи"));
    EXPECT_EQ(PickWordForm(QStringLiteral("тысяч|а|и|"), 3), QStringLiteral("тысяч"));
    EXPECT_EQ(PickWordForm(QStringLiteral("миллион||а|ов"), 1), QStringLiteral("миллион"));
    EXPECT_EQ(PickWordForm(QStringLiteral("миллион||а|ов"), 3), QStringLiteral("миллионов"));
    EXPECT_EQ(PickWordForm(QStringLiteral("руб."), 2), QStringLiteral("руб."));

    // Form 1 is for a last digit of 1, form 2 for a last digit of 2 to 4, and form 3 for the rest
    // and for 11 to 14. The sign is ignored.
    EXPECT_EQ(WordFormIndex(QStringLiteral("1")), 1);
    EXPECT_EQ(WordFormIndex(QStringLiteral("34")), 2);
    EXPECT_EQ(WordFormIndex(QStringLiteral("12")), 3);
    EXPECT_EQ(WordFormIndex(QStringLiteral("-5")), 3);
    EXPECT_EQ(WordFormIndex(QStringLiteral("-1")), 1);

    // A marker is removed wherever it stands, in either case. "a)b(F" has no closed marker, so it
    // stays as it is and gives the masculine.
    QString unit = QStringLiteral("тонн (f) а");
    EXPECT_EQ(TakeGenderMarker(unit), GenderFeminine);
    EXPECT_EQ(unit, QStringLiteral("тонн  а"));
    unit = QStringLiteral("a)b(F");
    EXPECT_EQ(TakeGenderMarker(unit), GenderMasculine);
    EXPECT_EQ(unit, QStringLiteral("a)b(F"));
    unit = QStringLiteral("x(u)");
    EXPECT_EQ(TakeGenderMarker(unit), GenderNeuter);
    EXPECT_EQ(unit, QStringLiteral("x"));

    // Groups are spelled in the given gender. A group with a non-digit gives an empty text.
    EXPECT_EQ(GroupInWords(QStringLiteral("005"), 0), QStringLiteral("пять"));
    EXPECT_EQ(GroupInWords(QStringLiteral("212"), 0), QStringLiteral("двести двенадцать"));
    EXPECT_EQ(GroupInWords(QStringLiteral("21"), GenderFeminine), QStringLiteral("двадцать одна"));
    EXPECT_EQ(GroupInWords(QStringLiteral("2"), GenderNeuter), QStringLiteral("две"));
    EXPECT_EQ(GroupInWords(QStringLiteral("1"), GenderNeuter), QStringLiteral("одно"));
    EXPECT_EQ(GroupInWords(QStringLiteral("1x"), 0), QString());
    // Digits after "." are ignored, and a zero integer part gives "ноль" without a sign.
    EXPECT_EQ(IntegerInWords(QStringLiteral("2000.75"), 0), QStringLiteral("две тысячи "));
    EXPECT_EQ(IntegerInWords(QStringLiteral("-000"), 0), QStringLiteral("ноль"));
}

TEST(ConvertUnitTest, FourDigitYearFormat)
{
    const QChar dot(QLatin1Char('.'));
    // The year becomes "YYYY" and the day letters become capitals. A format without a year gets
    // one appended after the given separator.
    EXPECT_EQ(FourDigitYearFormat(QStringLiteral("DD.MM.YY"), dot), QStringLiteral("DD.MM.YYYY"));
    EXPECT_EQ(FourDigitYearFormat(QStringLiteral("yy.MM.dd"), dot), QStringLiteral("YYYY.MM.DD"));
    EXPECT_EQ(FourDigitYearFormat(QStringLiteral("dd.MM.yyyy"), dot), QStringLiteral("DD.MM.YYYY"));
    EXPECT_EQ(FourDigitYearFormat(QStringLiteral("DD.MM"), dot), QStringLiteral("DD.MM.YYYY"));
    EXPECT_EQ(FourDigitYearFormat(QStringLiteral("M/d/y"), QLatin1Char('/')), QStringLiteral("M/D/YYYY"));
}

TEST(ConvertUnitTest, LoadingTheModuleForcedTheProcessFormat)
{
    // The module's start-up step ran when this program loaded.
    EXPECT_TRUE(FormatSettings().ShortDateFormat.contains(QStringLiteral("YYYY")))
        << FormatSettings().ShortDateFormat.toStdString();
}

} // namespace
