#include "dbf/DbfValue.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// The column text, or "TooWide"/"NotANumber"/"OutOfRange" when refused.
std::string outcome(TDbfValueResult r, const char *out, int width)
{
    switch (r) {
    case TDbfValueResult::Ok:
        return std::string(out, size_t(width));
    case TDbfValueResult::TooWide:
        return "TooWide";
    case TDbfValueResult::NotANumber:
        return "NotANumber";
    case TDbfValueResult::OutOfRange:
        return "OutOfRange";
    }
    return "?";
}

std::string floatText(double v, int width, int decimals)
{
    char out[64];
    return outcome(FormatDbfFloat(v, width, decimals, out), out, width);
}

std::string numberText(const char *text, int width, int decimals)
{
    char out[64];
    return outcome(FormatDbfNumberText(QString::fromUtf8(text), width, decimals, out), out, width);
}

std::string integerText(qint64 v, int width, int decimals)
{
    char out[64];
    return outcome(FormatDbfInteger(v, width, decimals, out), out, width);
}

struct FloatCase {
    double value;
    int width;
    int decimals;
    const char *expected;
};

} // namespace

TEST(DbfValue, FloatsAreRoundedHalfAwayFromZeroAsTheirDecimalFormReads)
{
    const FloatCase cases[] = {
        {0.125, 6, 2, "  0.13"},
        {-0.125, 6, 2, " -0.13"},
        {1.005, 6, 2, "  1.01"},   // binary 1.00499999..., written as 1.005 reads
        {2.675, 6, 2, "  2.68"},
        {1.0049999, 6, 2, "  1.00"},
        {0.5, 3, 0, "  1"},
        {-0.5, 3, 0, " -1"},
        {1.5, 3, 0, "  2"},
        {2.5, 3, 0, "  3"},
        {-2.5, 3, 0, " -3"},
        {-0.001, 5, 2, " 0.00"},   // no "-0.00"
        {-0.0, 5, 2, " 0.00"},
        {0.0, 1, 0, "0"},
        {3.14159, 6, 2, "  3.14"},
        {999.995, 7, 2, "1000.00"},
        {999.995, 6, 2, "TooWide"}, // the carry makes it too wide: never cut
        {1234.5, 6, 2, "TooWide"},
        {-1234.5, 8, 2, "-1234.50"},
        {-1234.5, 7, 2, "TooWide"}, // the sign needs its place too
        {12.345678912, 18, 9, "      12.345678912"},
        {0.1 + 0.2, 18, 9, "       0.300000000"},
        {123456789012345678.0, 18, 0, "123456789012345680"},
        {1e20, 20, 0, "TooWide"},
        {5e-324, 5, 2, " 0.00"},
        {std::numeric_limits<double>::max(), 20, 2, "TooWide"},
        {4503599627370496.5, 20, 0, "    4503599627370496"}, // 2^52 (the .5 is not representable)
        {99999999.9999999995, 18, 9, "TooWide"},
        {-12345678.125, 19, 9, "-12345678.125000000"},
        {-12345678.125, 18, 9, "TooWide"},
    };
    for (const FloatCase &c : cases)
        EXPECT_EQ(floatText(c.value, c.width, c.decimals), c.expected)
            << c.value << " N(" << c.width << "," << c.decimals << ")";
}

TEST(DbfValue, NonFiniteFloatsAreNotNumbers)
{
    EXPECT_EQ(floatText(std::nan(""), 10, 2), "NotANumber");
    EXPECT_EQ(floatText(std::numeric_limits<double>::infinity(), 10, 2), "NotANumber");
    EXPECT_EQ(floatText(-std::numeric_limits<double>::infinity(), 10, 2), "NotANumber");
}

TEST(DbfValue, IntegersGetZeroDecimalsAndAreNeverCut)
{
    EXPECT_EQ(integerText(std::numeric_limits<qint64>::min(), 20, 0), "-9223372036854775808");
    EXPECT_EQ(integerText(std::numeric_limits<qint64>::max(), 18, 0), "TooWide");
    EXPECT_EQ(integerText(42, 6, 2), " 42.00");
    EXPECT_EQ(integerText(-7, 3, 0), " -7");
    EXPECT_EQ(integerText(0, 3, 0), "  0");
    EXPECT_EQ(integerText(0, 4, 2), "0.00");
    EXPECT_EQ(integerText(123, 2, 0), "TooWide");
}

TEST(DbfValue, NumberTextsAreRoundedExactlyAsWritten)
{
    EXPECT_EQ(numberText("12,5", 6, 2), " 12.50");
    EXPECT_EQ(numberText(" -0.005 ", 6, 2), " -0.01");
    EXPECT_EQ(numberText("0.0049", 5, 2), " 0.00");
    EXPECT_EQ(numberText("-0.004", 5, 2), " 0.00");
    EXPECT_EQ(numberText("+7", 3, 0), "  7");
    EXPECT_EQ(numberText("12.", 4, 0), "  12");
    EXPECT_EQ(numberText(".5", 4, 0), "   1");
    EXPECT_EQ(numberText("0009.995", 6, 2), " 10.00");
    EXPECT_EQ(numberText("123456789012345678", 18, 0), "123456789012345678"); // beyond double precision
    EXPECT_EQ(numberText("99999999999999999999.5", 20, 0), "TooWide");
    EXPECT_EQ(numberText("1e3", 8, 2), " 1000.00");
    EXPECT_EQ(numberText("abc", 8, 2), "NotANumber");
    EXPECT_EQ(numberText("", 8, 2), "NotANumber");
    EXPECT_EQ(numberText("-", 8, 2), "NotANumber");
    EXPECT_EQ(numberText("1 234", 8, 2), "NotANumber");
    EXPECT_EQ(numberText("inf", 8, 2), "NotANumber");
}

// The quick scaled path for floats must agree with exact decimal rounding of
// the value's shortest text, above all next to the halves.
TEST(DbfValue, FloatPathAgreesWithTheDecimalTextOfTheValue)
{
    QRandomGenerator random(20261212);
    const int decimalsChoice[] = {0, 1, 2, 4, 9};
    for (int i = 0; i < 200000; ++i) {
        const int decimals = decimalsChoice[random.bounded(5)];
        const double scale = std::pow(10.0, decimals);
        double v = 0;
        switch (i % 3) {
        case 0: // a half at the last decimal, as a user would type it
            v = (double(random.bounded(100000000)) + 0.5) / scale;
            break;
        case 1: // any magnitude
            v = random.generateDouble() * std::pow(10.0, random.bounded(-6, 12));
            break;
        default: // cents
            v = double(random.bounded(10000000)) / 100.0 + double(random.bounded(1000)) / 1000.0;
            break;
        }
        if (random.bounded(2))
            v = -v;
        char text[64];
        const auto r = std::to_chars(text, text + sizeof(text), v, std::chars_format::fixed);
        *r.ptr = '\0';
        ASSERT_EQ(floatText(v, 20, decimals), numberText(text, 20, decimals)) << text << " at " << decimals;
    }
}

TEST(DbfValue, DatesAreWrittenAsYearMonthDay)
{
    char out[8];
    ASSERT_EQ(FormatDbfDate(QDate(2026, 1, 5), out), TDbfValueResult::Ok);
    EXPECT_EQ(std::string(out, 8), "20260105");
    ASSERT_EQ(FormatDbfDate(QDate(987, 12, 31), out), TDbfValueResult::Ok);
    EXPECT_EQ(std::string(out, 8), "09871231");
    EXPECT_EQ(FormatDbfDate(QDate(10000, 1, 1), out), TDbfValueResult::OutOfRange);
    EXPECT_EQ(FormatDbfDate(QDate(-5, 1, 1), out), TDbfValueResult::OutOfRange);
    EXPECT_EQ(FormatDbfDate(QDate(), out), TDbfValueResult::OutOfRange);
}

TEST(DbfValue, DateTextsInTheKnownForms)
{
    const QDate d(2026, 12, 31);
    EXPECT_EQ(ParseDbfDateText(u"20261231"), d);
    EXPECT_EQ(ParseDbfDateText(u"2026-12-31"), d);
    EXPECT_EQ(ParseDbfDateText(u"2026-12-31T10:00:00"), d);
    EXPECT_EQ(ParseDbfDateText(u"31.12.2026"), d);
    EXPECT_EQ(ParseDbfDateText(u" 31.12.2026 10:30:00 "), d);
    EXPECT_EQ(ParseDbfDateText(u"1.2.2026"), QDate(2026, 2, 1));
    EXPECT_FALSE(ParseDbfDateText(u"31/12/2026").isValid());
    EXPECT_FALSE(ParseDbfDateText(u"20261331").isValid());
    EXPECT_FALSE(ParseDbfDateText(u"abc").isValid());
    EXPECT_FALSE(ParseDbfDateText(u"").isValid());
}
