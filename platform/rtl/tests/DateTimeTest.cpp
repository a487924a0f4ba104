#include "rtl/DateTime.h"
#include "rtl/Exception.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

const QDateTime kMonday(QDate(2026, 1, 5), QTime(14, 7, 9, 45));

TFormatSettings isoSettings()
{
    TFormatSettings fs = RussianFormatSettings();
    fs.ShortDateFormat = QStringLiteral("yyyy-MM-dd");
    fs.DateSeparator = u'-';
    return fs;
}

} // namespace

TEST(DateTimeTest, DaysSinceTheEpochBothWays)
{
    const struct {
        QDateTime dt;
        double days;
    } cases[] = {
        {QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 2.0},
        {QDateTime(QDate(2026, 1, 5), QTime(12, 0)), 46027.5},
        {QDateTime(QDate(2026, 1, 31), QTime(18, 0)), 46053.75},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25}, // the fraction counts forward
        {QDateTime(QDate(2026, 1, 31), QTime(23, 59, 59, 999)), 46053.0 + 86399999.0 / 86400000.0},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(DateTimeToDouble(c.dt), c.days) << c.dt.toString().toStdString();
        EXPECT_EQ(DoubleToDateTime(c.days), c.dt) << c.days;
    }
    EXPECT_EQ(DateTimeToDouble(QDateTime()), 0.0);
    EXPECT_FALSE(DoubleToDateTime(0).isValid()); // 0 is the absent date
    EXPECT_EQ(DoubleToDateTime(46027.99999999999), QDateTime(QDate(2026, 1, 6), QTime(0, 0))); // rounds to the ms
    EXPECT_DOUBLE_EQ(DateToDouble(QDate(2026, 1, 5)), 46027.0);
    EXPECT_DOUBLE_EQ(TimeToDouble(QTime(6, 0)), 0.25);
}

// Remembered values are the values QDateTime makes, whichever values meet
// in one place of the memory (many days and times, read twice).
TEST(DateTimeTest, LocalDateTimeIsTheValueQDateTimeMakes)
{
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 20000; i += 7) {
            const QDate date = QDate(1899, 12, 30).addDays(i * 3);
            const QTime time = QTime::fromMSecsSinceStartOfDay((i * 86399) % 86400000);
            const QDateTime made = LocalDateTime(date, time);
            const QDateTime expected(date, time);
            ASSERT_EQ(made, expected) << i;
            ASSERT_EQ(made.date(), date) << i;
            ASSERT_EQ(made.time(), expected.time()) << i;
            ASSERT_EQ(made.timeSpec(), Qt::LocalTime) << i;
        }
    EXPECT_FALSE(LocalDateTime(QDate(), QTime(0, 0)).isValid());
}

// The zone is named for the C library once (it would look at the zone file
// again on every local date-time made otherwise); Qt still reads the
// system's zone behind that name, and local values stay the zone's.
TEST(DateTimeTest, TheSystemZoneIsNamedAndStaysTheSystemZone)
{
    ASSERT_TRUE(qEnvironmentVariableIsSet("TZ"));
    EXPECT_NE(QTimeZone::systemTimeZoneId(), QByteArray("/etc/localtime"));
    EXPECT_TRUE(QTimeZone::systemTimeZone().isValid());
    const QDateTime local(QDate(2026, 7, 1), QTime(12, 0));
    EXPECT_EQ(local.offsetFromUtc(), QTimeZone::systemTimeZone().offsetFromUtc(local));
}

TEST(DateTimeTest, MonthArithmetic)
{
    const QDateTime jan31(QDate(2026, 1, 31), QTime(10, 30));
    EXPECT_EQ(IncMonth(jan31, 1), QDateTime(QDate(2026, 2, 28), QTime(10, 30)));
    EXPECT_EQ(IncMonth(jan31, -2), QDateTime(QDate(2025, 11, 30), QTime(10, 30)));
    EXPECT_EQ(IncMonth(QDate(2024, 1, 31)), QDate(2024, 2, 29));
    EXPECT_EQ(StartOfTheMonth(jan31), QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    EXPECT_EQ(EndOfTheMonth(QDateTime(QDate(2025, 12, 15), QTime(1, 0))),
              QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59, 999)));
    EXPECT_EQ(Date().time(), QTime(0, 0));
}

TEST(DateTimeTest, FormatDateTimeUnderRussianSettings)
{
    const TFormatSettingsScope scope(RussianFormatSettings());
    const struct {
        const char *fmt;
        const char *expected;
    } cases[] = {
        {"dd.mm.yyyy", "05.01.2026"},
        {"d.m.yy", "5.1.26"},
        {"dd.mm.yy hh:nn:ss", "05.01.26 14:07:09"},
        {"hh:mm", "14:07"}, // m after h is the minute
        {"h 'h' m", "14 h 7"},
        {"yyyymmddhhnnss", "20260105140709"},
        {"YYYY-MM-DD", "2026-01-05"},
        {"DD.MM.YYYY", "05.01.2026"},
        {"dd mmmm yyyy", "05 января 2026"},
        {"mmmm yyyy", "январь 2026"},
        {"mmm", "янв"},
        {"ddd dddd", "пн понедельник"},
        {"c", "05.01.2026 14:07:09"},
        {"", "05.01.2026 14:07:09"},
        {"ddddd", "05.01.2026"},
        {"dddddd", "5 января 2026 г."},
        {"dd/mm/yyyy", "05.01.2026"},
        {"zzz z", "045 45"},
        {"h:nn am/pm", "2:07 pm"},
        {"h:nn A/P", "2:07 P"},
        {"hh:nn AMPM", "02:07 PM"},
        {"t|tt", "14:07|14:07:09"},
        {"'at' hh \"o'clock\"", "at 14 o'clock"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.fmt), kMonday), QString::fromUtf8(c.expected)) << c.fmt;
    EXPECT_EQ(DateTimeToStr(QDateTime(QDate(2026, 1, 5), QTime(0, 0))), QStringLiteral("05.01.2026"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn"), QDateTime()), QStringLiteral("30.12.1899 00:00"));
    EXPECT_EQ(GenitiveMonthName(5), QString::fromUtf8("мая"));
}

TEST(DateTimeTest, FormatDateTimeUnderEnglishSettings)
{
    const TFormatSettingsScope scope(EnglishFormatSettings());
    const struct {
        const char *fmt;
        const char *expected;
    } cases[] = {
        {"c", "1/5/2026 2:07:09 PM"},
        {"ddddd", "1/5/2026"},
        {"dddddd", "Monday, January 5, 2026"},
        {"dd mmmm yyyy", "05 January 2026"},
        {"mm/dd/yyyy", "01/05/2026"},
        {"ddd, mmm d", "Mon, Jan 5"},
        {"h:nn:ss ampm", "2:07:09 PM"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.fmt), kMonday), QString::fromUtf8(c.expected)) << c.fmt;
    EXPECT_EQ(FormatDateTime(QStringLiteral("h ampm"), QDateTime(QDate(2026, 1, 5), QTime(0, 30))), QStringLiteral("12 AM"));
}

TEST(DateTimeTest, StrToDateFollowsTheShortDateFormatAndSeparator)
{
    const int year = QDate::currentDate().year();
    const struct {
        TFormatSettings fs;
        const char *text;
        QDate expected; // invalid: must fail
    } cases[] = {
        {RussianFormatSettings(), "05.01.2026", QDate(2026, 1, 5)},
        {RussianFormatSettings(), "5.1.2026", QDate(2026, 1, 5)},
        {RussianFormatSettings(), " 05.01.2026 ", QDate(2026, 1, 5)},
        {RussianFormatSettings(), "05.01.26", QDate(2026, 1, 5)},
        {RussianFormatSettings(), "05.01.80", QDate(1980, 1, 5)},
        {RussianFormatSettings(), "05.01", QDate(year, 1, 5)},
        {RussianFormatSettings(), "31.02.2026", QDate()},
        {RussianFormatSettings(), "05/01/2026", QDate()},
        {RussianFormatSettings(), "05.01.2026x", QDate()},
        {RussianFormatSettings(), "", QDate()},
        {EnglishFormatSettings(), "1/5/2026", QDate(2026, 1, 5)},
        {EnglishFormatSettings(), "12/31/2025", QDate(2025, 12, 31)},
        {EnglishFormatSettings(), "31/12/2025", QDate()},
        {isoSettings(), "2026-01-05", QDate(2026, 1, 5)},
        {isoSettings(), "01-05", QDate(year, 1, 5)},
    };
    for (const auto &c : cases) {
        QDate d;
        EXPECT_EQ(TryStrToDate(QString::fromUtf8(c.text), d, c.fs), c.expected.isValid()) << c.text;
        if (c.expected.isValid()) {
            EXPECT_EQ(d, c.expected) << c.text;
        }
    }
    TFormatSettings upper = RussianFormatSettings();
    upper.ShortDateFormat = QStringLiteral("DD.MM.YYYY");
    const TFormatSettingsScope scope(upper);
    EXPECT_EQ(StrToDate(QStringLiteral("05.01.2026")), QDate(2026, 1, 5));
    EXPECT_EQ(DateToStr(QDate(2026, 1, 5)), QStringLiteral("05.01.2026"));
    try {
        StrToDate(QStringLiteral("32.01.2026"));
        ADD_FAILURE();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'32.01.2026' is not a valid date"));
    }
}

TEST(DateTimeTest, StrToDateTimeReadsWhatDateTimeToStrWrites)
{
    const struct {
        TFormatSettings fs;
        const char *text;
        QDateTime expected; // invalid: must fail
    } cases[] = {
        {RussianFormatSettings(), "05.01.2026 14:07:09", QDateTime(QDate(2026, 1, 5), QTime(14, 7, 9))},
        {RussianFormatSettings(), "05.01.2026 14:07", QDateTime(QDate(2026, 1, 5), QTime(14, 7))},
        {RussianFormatSettings(), "05.01.2026 14:07:09,5", QDateTime(QDate(2026, 1, 5), QTime(14, 7, 9, 500))},
        {RussianFormatSettings(), "05.01.2026", QDateTime(QDate(2026, 1, 5), QTime(0, 0))},
        {RussianFormatSettings(), "14:07", QDateTime(QDate(1899, 12, 30), QTime(14, 7))},
        {RussianFormatSettings(), "05.01.2026 25:00", QDateTime()},
        {RussianFormatSettings(), "05.01.2026 14", QDateTime()},
        {EnglishFormatSettings(), "1/5/2026 2:07:09 PM", QDateTime(QDate(2026, 1, 5), QTime(14, 7, 9))},
        {EnglishFormatSettings(), "1/5/2026 12:00 AM", QDateTime(QDate(2026, 1, 5), QTime(0, 0))},
        {EnglishFormatSettings(), "1/5/2026 13:00 PM", QDateTime()},
    };
    for (const auto &c : cases) {
        QDateTime dt;
        EXPECT_EQ(TryStrToDateTime(QString::fromUtf8(c.text), dt, c.fs), c.expected.isValid()) << c.text;
        if (c.expected.isValid()) {
            EXPECT_EQ(dt, c.expected) << c.text;
        }
    }
    for (const TFormatSettings &fs : {RussianFormatSettings(), EnglishFormatSettings()}) {
        const TFormatSettingsScope scope(fs);
        const QDateTime whole(QDate(2025, 12, 31), QTime(23, 59, 59));
        EXPECT_EQ(StrToDateTime(DateTimeToStr(whole)), whole);
        EXPECT_EQ(StrToTime(TimeToStr(QTime(9, 5, 7))), QTime(9, 5, 7));
    }
    EXPECT_THROW(StrToDateTime(QStringLiteral("x")), EConvertError);
}
