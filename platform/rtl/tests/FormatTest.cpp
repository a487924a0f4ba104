#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/Variant.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace {

const QString nbsp(QChar(0x00A0));

struct FormatCase {
    const char *fmt;
    QVariantList args;
    QString expected;
};

void runFormatTable(const TFormatSettings &fs, const std::vector<FormatCase> &cases)
{
    const TFormatSettingsScope scope(fs);
    for (const FormatCase &c : cases)
        EXPECT_EQ(Format(QString::fromUtf8(c.fmt), c.args), c.expected) << c.fmt;
}

struct PictureCase {
    const char *picture;
    double value;
    QString expected;
};

void runPictureTable(const TFormatSettings &fs, const std::vector<PictureCase> &cases)
{
    const TFormatSettingsScope scope(fs);
    for (const PictureCase &c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.picture), c.value), c.expected) << c.picture << " " << c.value;
}

} // namespace

TEST(FormatTest, SpecifiersUnderEnglishSettings)
{
    runFormatTable(EnglishFormatSettings(), {
        {"%d", {42}, "42"},
        {"%5d|", {42}, "   42|"},
        {"%-5d|", {42}, "42   |"},
        {"%.4d", {7}, "0007"},
        {"%.4d", {-7}, "-0007"},
        {"[%.4d]%s", {12, "Firm"}, "[0012]Firm"},
        {"[%.4d, %d, %d]  %s", {3, 1, 25, "Depot"}, "[0003, 1, 25]  Depot"},
        {"#,##0.%0.2d", {0}, "#,##0.00"},
        {"#,##0.%0.0d", {0}, "#,##0.0"},
        {"%d", {5.0}, "5"},
        {"%d", {VarInt64(-9000000000LL)}, "-9000000000"},
        {"%.4x", {255}, "00FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%u", {-1}, "4294967295"},
        {"%f", {1.5}, "1.50"},
        {"%.2f", {2.675}, "2.68"},
        {"%.0f", {2.5}, "3"},
        {"%.0f", {-2.5}, "-3"},
        {"%.3f", {-0.0004}, "0.000"},
        {"%.2f", {VarCurrency(TCurrency::FromRaw(12345))}, "1.23"},
        {"%e", {1234.5}, "1.23450000000000E+003"},
        {"%.3e", {-1234.5}, "-1.23E+003"},
        {"%g", {1234.5}, "1234.5"},
        {"%g", {0.1}, "0.1"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%.0n", {-1234567.5}, "-1,234,568"},
        {"%m", {1234.5}, "$1,234.50"},
        {"%m", {-1234.5}, "($1,234.50)"},
        {"%s and %s", {"a", "b"}, "a and b"},
        {"%1:s %0:s %s", {"a", "b"}, "b a b"},
        {"%*d", {5, 42}, "   42"},
        {"%-*.*f|", {8, 1, 3.14159}, "3.1     |"},
        {"%.3s", {"abcdef"}, "abc"},
        {"%6s|", {"ab"}, "    ab|"},
        {"100%%", {}, "100%"},
        {"%s|%s|%s|%s", {1.5, 42, true, QVariant()}, "1.5|42|True|"},
        {"%s", {VarAnsiString("ansi")}, "ansi"},
        {"%s", {QDateTime(QDate(2026, 1, 5), QTime(0, 0))}, "1/5/2026"},
        {"%S %D", {"x", 1}, "x 1"},
    });
}

TEST(FormatTest, SpecifiersUnderRussianSettings)
{
    runFormatTable(RussianFormatSettings(), {
        {"%.2f", {1.5}, "1,50"},
        {"%n", {1234567.891}, "1" + nbsp + "234" + nbsp + "567,89"},
        {"%m", {1234.5}, "1" + nbsp + QString::fromUtf8("234,50 ₽")},
        {"%m", {-1234.5}, "-1" + nbsp + QString::fromUtf8("234,50 ₽")},
        {"%s", {12.5}, "12,5"},
        {"%e", {0.5}, "5,00000000000000E-001"},
    });
}

TEST(FormatTest, MismatchesAndMissingArgumentsRaiseConvertErrors)
{
    struct Bad {
        const char *fmt;
        QVariantList args;
        const char *message;
    };
    const std::vector<Bad> cases = {
        {"%d", {"x"}, "Format '%d' invalid or incompatible with argument"},
        {"%d", {1.5}, "Format '%d' invalid or incompatible with argument"},
        {"%x", {QVariant()}, "Format '%x' invalid or incompatible with argument"},
        {"%f", {"1.5"}, "Format '%f' invalid or incompatible with argument"},
        {"%s", {VarArrayOf({1, 2})}, "Format '%s' invalid or incompatible with argument"},
        {"%k", {1}, "Format '%k' invalid or incompatible with argument"},
        {"50%", {}, "Format '50%' invalid or incompatible with argument"},
        {"%s %s", {"a"}, "No argument for format '%s %s'"},
        {"%*d", {"w", 1}, "Format '%*d' invalid or incompatible with argument"},
    };
    for (const Bad &c : cases) {
        try {
            Format(QString::fromUtf8(c.fmt), c.args);
            ADD_FAILURE() << "no error for " << c.fmt;
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

TEST(FormatTest, FormatFloatPicturesUnderEnglishSettings)
{
    runPictureTable(EnglishFormatSettings(), {
        {"0.00", 1234.5, "1234.50"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0.00", -1234.5, "-1,234.50"},
        {"#,##0.00", 0, "0.00"},
        {"#,##0", 999.5, "1,000"},
        {"#,##0", 12, "12"},
        {"0.##", 5, "5"},
        {"0.##", 5.1, "5.1"},
        {"0.##", 5.126, "5.13"},
        {"##0.%", 12, "12%"},
        {"0.00", 1.005, "1.01"},
        {"0.00", 2.675, "2.68"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0.00", -0.001, "0.00"},
        {"00000", 42, "00042"},
        {"00-00", 1234, "12-34"},
        {"0", 1e15, "1000000000000000"},
        {"0.000", 123456789.1234, "123456789.123"},
        {"0.00;(0.00);zero", -5, "(5.00)"},
        {"0.00;(0.00);zero", 0, "zero"},
        {"0.00;(0.00);zero", 5, "5.00"},
        {"0.00;;zero", -5, "-5.00"},
        {",0.00 %;-,0.00 %", 12.5, "12.50 %"},
        {",0.00 %;-,0.00 %", -1234.5, "-1,234.50 %"},
        {"#,##0.00 'rub.'", 1234.5, "1,234.50 rub."},
        {"\"$\"0.00", -5, "-$5.00"},
        {"\"0;#\" 0", 7, "0;# 7"},
        {"0.00E+00", 1234.5, "1.23E+03"},
        {"0.00E+00", 0.00012345, "1.23E-04"},
        {"0.0E-0", 1234.5, "1.2E3"},
        {"", 0.1, "0.1"},
    });
}

TEST(FormatTest, FormatFloatPicturesUnderRussianSettings)
{
    runPictureTable(RussianFormatSettings(), {
        {"#,##0.00", 1234567.891, "1" + nbsp + "234" + nbsp + "567,89"},
        {"0.##", 12.5, "12,5"},
        {"0.##", 12, "12"},
        {"#,##0.00 'руб.'", 5, QString::fromUtf8("5,00 руб.")},
    });
}

TEST(FormatTest, FloatToStrIsShortestWithFifteenDigits)
{
    const TFormatSettingsScope scope(EnglishFormatSettings());
    const struct {
        double value;
        const char *expected;
    } cases[] = {
        {0, "0"}, {0.1, "0.1"}, {1.5, "1.5"}, {-2.25, "-2.25"}, {100, "100"},
        {1234567.1, "1234567.1"}, {1.0 / 3, "0.333333333333333"}, {2.0 / 3, "0.666666666666667"},
        {0.1 + 0.2, "0.3"}, {123456789012345.0, "123456789012345"}, {1e15, "1E15"}, {1e20, "1E20"},
        {-1.5e-7, "-1.5E-7"}, {0.0001, "0.0001"}, {0.00001, "1E-5"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"}, {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FloatToStr(c.value), QString::fromLatin1(c.expected)) << c.value;
    EXPECT_EQ(FloatToStr(12.5, RussianFormatSettings()), QStringLiteral("12,5"));
}

// Whole numbers take a short way: it gives the general form's text, sign,
// zero and the 15-digit edge included, under either separator.
TEST(FormatTest, FloatToStrOfWholeNumbersIsTheGeneralForm)
{
    const double values[] = {0.0, -0.0, 1, -1, 7, 10, 1000, -4096, 1234567, 9007199254740993.0 - 1e15,
                             99999999999999.0, 999999999999999.0, -999999999999999.0, 1e15, -1e15,
                             1e15 + 2, 123456789012345678.0, 2.5, -0.5, 1e14 + 0.5};
    for (const TFormatSettings &settings : {EnglishFormatSettings(), RussianFormatSettings()})
        for (double value : values)
            EXPECT_EQ(FloatToStr(value, settings), FloatToStrF(value, TFloatFormat::ffGeneral, 15, 0, settings))
                << value;
}

TEST(FormatTest, FloatToStrFAndCurrencyTexts)
{
    const TFormatSettingsScope scope(EnglishFormatSettings());
    EXPECT_EQ(FloatToStrF(1234.5, TFloatFormat::ffFixed, 15, 2), QStringLiteral("1234.50"));
    EXPECT_EQ(FloatToStrF(1234.5, TFloatFormat::ffNumber, 15, 2), QStringLiteral("1,234.50"));
    EXPECT_EQ(FloatToStrF(1234.5, TFloatFormat::ffExponent, 4, 2), QStringLiteral("1.235E+03"));
    EXPECT_EQ(FloatToStrF(1234.5, TFloatFormat::ffCurrency, 15, 2), QStringLiteral("$1,234.50"));
    EXPECT_EQ(FloatToStrF(1234.5678, TFloatFormat::ffGeneral, 5, 0), QStringLiteral("1234.6"));

    EXPECT_EQ(CurrToStr(TCurrency::FromDouble(1.5)), QStringLiteral("1.5"));
    EXPECT_EQ(CurrToStr(TCurrency::FromRaw(-12345)), QStringLiteral("-1.2345"));
    EXPECT_EQ(CurrToStr(TCurrency::FromUnits(3)), QStringLiteral("3"));
    EXPECT_EQ(CurrToStr(TCurrency::FromRaw(5), RussianFormatSettings()), QStringLiteral("0,0005"));
    EXPECT_EQ(TCurrency::FromDouble(-0.00005).Value, -1); // half away from zero
    EXPECT_EQ((TCurrency::FromDouble(0.1) + TCurrency::FromDouble(0.2)).Value, 3000);
    EXPECT_THROW(TCurrency::FromDouble(std::nan("")), EConvertError);
    EXPECT_THROW(TCurrency::FromDouble(1e300), EConvertError);
}

TEST(FormatTest, StrToIntReadsDecimalAndHexAndRejectsTheRest)
{
    const struct {
        const char *text;
        bool ok;
        int value;
    } cases[] = {
        {"42", true, 42}, {" 42", true, 42}, {"-7", true, -7}, {"+5", true, 5}, {"$FF", true, 255},
        {"0x1f", true, 31}, {"-2147483648", true, std::numeric_limits<int>::min()},
        {"", false, 0}, {"42 ", false, 0}, {"4a", false, 0}, {"2147483648", false, 0}, {"1.5", false, 0},
        {"-", false, 0}, {"$", false, 0}, {"١٢", false, 0},
    };
    for (const auto &c : cases) {
        int v = -1;
        EXPECT_EQ(TryStrToInt(QString::fromUtf8(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_EQ(StrToInt64(QStringLiteral("9223372036854775807")), std::numeric_limits<qint64>::max());
    EXPECT_EQ(StrToIntDef(QStringLiteral("x"), 7), 7);
    try {
        StrToInt(QStringLiteral("abc"));
        ADD_FAILURE();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'abc' is not a valid integer value"));
    }
}

TEST(FormatTest, StrToFloatFollowsTheDecimalSeparator)
{
    const struct {
        const TFormatSettings fs;
        const char *text;
        bool ok;
        double value;
    } cases[] = {
        {EnglishFormatSettings(), "1.5", true, 1.5},
        {EnglishFormatSettings(), " 1.5 ", true, 1.5},
        {EnglishFormatSettings(), "-2.5e3", true, -2500},
        {EnglishFormatSettings(), "1E-2", true, 0.01},
        {EnglishFormatSettings(), ".5", true, 0.5},
        {EnglishFormatSettings(), "5.", true, 5},
        {EnglishFormatSettings(), "1,5", false, 0},
        {EnglishFormatSettings(), "1,000.5", false, 0},
        {EnglishFormatSettings(), "abc", false, 0},
        {EnglishFormatSettings(), "", false, 0},
        {EnglishFormatSettings(), "1e", false, 0},
        {EnglishFormatSettings(), "--1", false, 0},
        {EnglishFormatSettings(), "1e999", false, 0},
        {RussianFormatSettings(), "1,5", true, 1.5},
        {RussianFormatSettings(), "1.5", false, 0},
    };
    for (const auto &c : cases) {
        double v = -1;
        EXPECT_EQ(TryStrToFloat(QString::fromUtf8(c.text), v, c.fs), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    const TFormatSettingsScope scope(RussianFormatSettings());
    EXPECT_DOUBLE_EQ(StrToFloat(QStringLiteral("2,25")), 2.25);
    try {
        StrToFloat(QStringLiteral("abc"));
        ADD_FAILURE();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'abc' is not a valid floating point value"));
    }
}

TEST(FormatTest, CLibraryLocaleDoesNotLeakIntoNumberTexts)
{
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"))
        GTEST_SKIP() << "ru_RU.UTF-8 locale not installed";
    const TFormatSettings en = EnglishFormatSettings();
    EXPECT_EQ(FloatToStr(1.5, en), QStringLiteral("1.5"));
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), 2.675, en), QStringLiteral("2.68"));
    double v = 0;
    EXPECT_TRUE(TryStrToFloat(QStringLiteral("1.25"), v, en));
    EXPECT_DOUBLE_EQ(v, 1.25);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(FormatTest, BooleanTexts)
{
    const TFormatSettingsScope scope(RussianFormatSettings());
    const struct {
        const char *text;
        bool ok;
        bool value;
    } cases[] = {
        {"0", true, false}, {"1", true, true}, {"-1", true, true}, {"2,5", true, true}, {"TRUE", true, true},
        {"false", true, false}, {"yes", false, false}, {"", false, false},
    };
    for (const auto &c : cases) {
        bool v = !c.value;
        EXPECT_EQ(TryStrToBool(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_THROW(StrToBool(QStringLiteral("yes")), EConvertError);
}
