#include "rtl/DateTime.h"

#include "rtl/Exception.h"

#include <cmath>
#include <ctime>
#include <vector>

namespace {

constexpr qint64 kMsecsPerDay = 86400000;

// Unless TZ names the time zone, the C library looks at the system's zone
// file again (a file-status call) on every local date-time made, which a
// fetch of some hundred thousand dates pays for each of them. Naming that
// same file, when TZ is not set, reads it once and keeps every value as it
// was; a change of the system's zone while the program runs is then seen at
// its next start. Done as the library loads, before any thread runs.
[[maybe_unused]] const bool kZoneNamed = [] {
    if (qEnvironmentVariableIsSet("TZ"))
        return false;
    qputenv("TZ", ":/etc/localtime");
    tzset();
    return true;
}();

QDate epoch()
{
    return QDate(1899, 12, 30);
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

qsizetype runOf(const QString &fmt, qsizetype i)
{
    const QChar c = fmt.at(i).toUpper();
    qsizetype n = 1;
    while (i + n < fmt.size() && fmt.at(i + n).toUpper() == c)
        ++n;
    return n;
}

bool startsWithCI(const QString &fmt, qsizetype i, QLatin1StringView what)
{
    return QStringView(fmt).mid(i).startsWith(what, Qt::CaseInsensitive);
}

// True when the format shows the half of the day (so hours run 1..12).
bool hasHalfDay(const QString &fmt)
{
    QChar quote;
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        const QChar c = fmt.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (startsWithCI(fmt, i, QLatin1StringView("am/pm")) || startsWithCI(fmt, i, QLatin1StringView("a/p"))
                   || startsWithCI(fmt, i, QLatin1StringView("ampm"))) {
            return true;
        }
    }
    return false;
}

class TDateWriter {
public:
    TDateWriter(const QDate &date, const QTime &time, const TFormatSettings &fs) : m_date(date), m_time(time), m_fs(fs) {}

    void write(const QString &fmt, QString &out, int depth = 0)
    {
        if (depth > 2)
            return; // formats that name themselves
        const bool twelveHour = hasHalfDay(fmt);
        bool dayWritten = false;
        QChar last;
        for (qsizetype i = 0; i < fmt.size();) {
            const QChar c = fmt.at(i);
            if (c == u'\'' || c == u'"') {
                const qsizetype end = fmt.indexOf(c, i + 1);
                const qsizetype stop = end < 0 ? fmt.size() : end;
                out += fmt.mid(i + 1, stop - i - 1);
                i = stop + 1;
                continue;
            }
            if (c == u'/') {
                out += m_fs.DateSeparator;
                ++i;
                continue;
            }
            if (c == u':') {
                out += m_fs.TimeSeparator;
                ++i;
                continue;
            }
            const QChar up = c.toUpper();
            if (up == u'A') {
                i += writeHalfDay(fmt, i, out);
                last = up;
                continue;
            }
            if (up < u'A' || up > u'Z') {
                out += c;
                ++i;
                continue;
            }
            const qsizetype n = runOf(fmt, i);
            i += n;
            switch (up.unicode()) {
            case u'C':
                write(m_fs.ShortDateFormat, out, depth + 1);
                if (m_time.msecsSinceStartOfDay() / 1000 != 0) {
                    out += u' ';
                    write(m_fs.LongTimeFormat, out, depth + 1);
                }
                break;
            case u'D':
                if (n <= 2) {
                    out += n == 1 ? QString::number(m_date.day()) : twoDigits(m_date.day());
                    dayWritten = true;
                } else if (n == 3) {
                    out += m_fs.ShortDayNames[std::size_t(m_date.dayOfWeek() % 7)];
                } else if (n == 4) {
                    out += m_fs.LongDayNames[std::size_t(m_date.dayOfWeek() % 7)];
                } else {
                    write(n == 5 ? m_fs.ShortDateFormat : m_fs.LongDateFormat, out, depth + 1);
                }
                break;
            case u'M':
                if (last == u'H') {
                    out += n == 1 ? QString::number(m_time.minute()) : twoDigits(m_time.minute());
                } else if (n <= 2) {
                    out += n == 1 ? QString::number(m_date.month()) : twoDigits(m_date.month());
                } else if (n == 3) {
                    out += m_fs.ShortMonthNames[std::size_t(m_date.month() - 1)];
                } else {
                    const auto &names = dayWritten ? m_fs.GenitiveMonthNames : m_fs.LongMonthNames;
                    out += names[std::size_t(m_date.month() - 1)];
                }
                break;
            case u'Y':
                out += n <= 2 ? twoDigits(m_date.year() % 100)
                              : QStringLiteral("%1").arg(m_date.year(), 4, 10, QLatin1Char('0'));
                break;
            case u'H': {
                int h = m_time.hour();
                if (twelveHour) {
                    h %= 12;
                    if (h == 0)
                        h = 12;
                }
                out += n == 1 ? QString::number(h) : twoDigits(h);
                break;
            }
            case u'N':
                out += n == 1 ? QString::number(m_time.minute()) : twoDigits(m_time.minute());
                break;
            case u'S':
                out += n == 1 ? QString::number(m_time.second()) : twoDigits(m_time.second());
                break;
            case u'Z':
                out += n == 1 ? QString::number(m_time.msec()) : QStringLiteral("%1").arg(m_time.msec(), 3, 10, QLatin1Char('0'));
                break;
            case u'T':
                write(n == 1 ? m_fs.ShortTimeFormat : m_fs.LongTimeFormat, out, depth + 1);
                break;
            default:
                out += fmt.mid(i - n, n);
                break;
            }
            last = up;
        }
    }

private:
    qsizetype writeHalfDay(const QString &fmt, qsizetype i, QString &out)
    {
        const bool pm = m_time.hour() >= 12;
        if (startsWithCI(fmt, i, QLatin1StringView("am/pm"))) {
            out += pm ? fmt.mid(i + 3, 2) : fmt.mid(i, 2);
            return 5;
        }
        if (startsWithCI(fmt, i, QLatin1StringView("a/p"))) {
            out += pm ? fmt.at(i + 2) : fmt.at(i);
            return 3;
        }
        if (startsWithCI(fmt, i, QLatin1StringView("ampm"))) {
            out += pm ? m_fs.TimePMString : m_fs.TimeAMString;
            return 4;
        }
        out += fmt.at(i);
        return 1;
    }

    QDate m_date;
    QTime m_time;
    const TFormatSettings &m_fs;
};

// ---------------------------------------------------------------- reading

enum class TDateOrder { DMY, MDY, YMD };

TDateOrder dateOrder(const QString &shortDateFormat)
{
    QChar quote;
    for (const QChar c : shortDateFormat) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            continue;
        }
        switch (c.toUpper().unicode()) {
        case u'D': return TDateOrder::DMY;
        case u'M': return TDateOrder::MDY;
        case u'Y': return TDateOrder::YMD;
        default: break;
        }
    }
    return TDateOrder::DMY;
}

class TScanner {
public:
    TScanner(const QString &s, const TFormatSettings &fs) : m_s(s), m_fs(fs) {}

    void skipBlanks()
    {
        while (m_pos < m_s.size() && m_s.at(m_pos).isSpace())
            ++m_pos;
    }
    bool atEnd()
    {
        skipBlanks();
        return m_pos >= m_s.size();
    }
    bool take(QChar c)
    {
        if (m_pos < m_s.size() && m_s.at(m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    bool number(int *value, int *digits = nullptr)
    {
        int n = 0;
        int count = 0;
        while (m_pos < m_s.size() && m_s.at(m_pos) >= u'0' && m_s.at(m_pos) <= u'9' && count < 9) {
            n = n * 10 + (m_s.at(m_pos).unicode() - u'0');
            ++m_pos;
            ++count;
        }
        if (digits)
            *digits = count;
        *value = n;
        return count > 0;
    }
    bool takeWord(const QString &word)
    {
        if (word.isEmpty() || !QStringView(m_s).mid(m_pos).startsWith(word, Qt::CaseInsensitive))
            return false;
        m_pos += word.size();
        return true;
    }

    bool date(QDate *out)
    {
        skipBlanks();
        int n[3] = {0, 0, 0};
        int digits[3] = {0, 0, 0};
        if (!number(&n[0], &digits[0]) || !take(m_fs.DateSeparator) || !number(&n[1], &digits[1]))
            return false;
        int count = 2;
        const qsizetype save = m_pos;
        if (take(m_fs.DateSeparator)) {
            if (number(&n[2], &digits[2]))
                count = 3;
            else
                m_pos = save;
        }
        int y = 0, m = 0, d = 0, yearDigits = 4;
        const TDateOrder order = dateOrder(m_fs.ShortDateFormat);
        if (count == 2) {
            y = QDate::currentDate().year();
            if (order == TDateOrder::MDY || order == TDateOrder::YMD) {
                m = n[0];
                d = n[1];
            } else {
                d = n[0];
                m = n[1];
            }
        } else if (order == TDateOrder::DMY) {
            d = n[0], m = n[1], y = n[2], yearDigits = digits[2];
        } else if (order == TDateOrder::MDY) {
            m = n[0], d = n[1], y = n[2], yearDigits = digits[2];
        } else {
            y = n[0], m = n[1], d = n[2], yearDigits = digits[0];
        }
        if (yearDigits <= 2 && y <= 99)
            y = expandYear(y);
        const QDate result(y, m, d);
        if (!result.isValid())
            return false;
        *out = result;
        return true;
    }

    bool time(QTime *out)
    {
        skipBlanks();
        int h = 0, m = 0, s = 0, ms = 0;
        if (!number(&h) || !take(m_fs.TimeSeparator) || !number(&m))
            return false;
        if (take(m_fs.TimeSeparator)) {
            if (!number(&s))
                return false;
            if (take(m_fs.DecimalSeparator) || take(u'.')) {
                int digits = 0;
                if (!number(&ms, &digits))
                    return false;
                while (digits > 3) {
                    ms /= 10;
                    --digits;
                }
                while (digits++ < 3)
                    ms *= 10;
            }
        }
        skipBlanks();
        int half = 0; // 1 am, 2 pm
        if (takeWord(m_fs.TimeAMString) || takeWord(QStringLiteral("AM")))
            half = 1;
        else if (takeWord(m_fs.TimePMString) || takeWord(QStringLiteral("PM")))
            half = 2;
        if (half != 0) {
            if (h > 12 || h == 0)
                return false;
            h = (h % 12) + (half == 2 ? 12 : 0);
        }
        const QTime result(h, m, s, ms);
        if (!result.isValid())
            return false;
        *out = result;
        return true;
    }

    qsizetype pos() const { return m_pos; }
    void setPos(qsizetype p) { m_pos = p; }

private:
    int expandYear(int y) const
    {
        int pivot = QDate::currentDate().year() - m_fs.TwoDigitYearCenturyWindow;
        y += pivot / 100 * 100;
        if (m_fs.TwoDigitYearCenturyWindow > 0 && y < pivot)
            y += 100;
        return y;
    }

    const QString &m_s;
    const TFormatSettings &m_fs;
    qsizetype m_pos = 0;
};

} // namespace

double DateToDouble(const QDate &d)
{
    return d.isValid() ? double(epoch().daysTo(d)) : 0.0;
}

double TimeToDouble(const QTime &t)
{
    return t.isValid() ? double(t.msecsSinceStartOfDay()) / double(kMsecsPerDay) : 0.0;
}

double DateTimeToDouble(const QDateTime &dt)
{
    if (!dt.isValid())
        return 0.0;
    const double days = DateToDouble(dt.date());
    const double fraction = TimeToDouble(dt.time());
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime DoubleToDateTime(double value)
{
    if (value == 0 || !std::isfinite(value) || std::fabs(value) > 3.0e6)
        return QDateTime();
    qint64 days = qint64(std::trunc(value));
    qint64 ms = std::llround(std::fabs(value - double(days)) * double(kMsecsPerDay));
    if (ms >= kMsecsPerDay) {
        ms -= kMsecsPerDay;
        days += value < 0 ? -1 : 1;
    }
    return QDateTime(epoch().addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QDateTime LocalDateTime(const QDate &date, const QTime &time)
{
    if (!date.isValid() || !time.isValid())
        return QDateTime(date, time);
    // Direct-mapped: the slot of a value is fixed by its day and time.
    struct TSlot {
        qint64 day = 0;
        int msecs = -1;
        QDateTime value;
    };
    constexpr std::size_t kSlots = 4096;
    thread_local std::vector<TSlot> remembered(kSlots);
    const qint64 day = date.toJulianDay();
    const int msecs = time.msecsSinceStartOfDay();
    const std::size_t hash = std::size_t(day * 31 + msecs / 1000 * 7 + msecs % 1000);
    TSlot &slot = remembered[hash % kSlots];
    if (slot.day != day || slot.msecs != msecs) {
        slot.value = QDateTime(date, time);
        slot.day = day;
        slot.msecs = msecs;
    }
    return slot.value;
}

QDateTime Now()
{
    return QDateTime::currentDateTime();
}

QDateTime Date()
{
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}

QDateTime IncMonth(const QDateTime &dt, int months)
{
    return QDateTime(dt.date().addMonths(months), dt.time());
}

QDate IncMonth(const QDate &d, int months)
{
    return d.addMonths(months);
}

QDateTime StartOfTheMonth(const QDateTime &dt)
{
    const QDate d = dt.date();
    return QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0));
}

QDateTime EndOfTheMonth(const QDateTime &dt)
{
    const QDate d = dt.date();
    return QDateTime(QDate(d.year(), d.month(), d.daysInMonth()), QTime(23, 59, 59, 999));
}

QString FormatDateTime(const QString &fmt, const QDateTime &dt)
{
    return FormatDateTime(fmt, dt, FormatSettings());
}

QString FormatDateTime(const QString &fmt, const QDateTime &dt, const TFormatSettings &settings)
{
    const QDate date = dt.isValid() ? dt.date() : epoch();
    const QTime time = dt.isValid() ? dt.time() : QTime(0, 0);
    QString out;
    TDateWriter(date, time, settings).write(fmt.isEmpty() ? QStringLiteral("c") : fmt, out);
    return out;
}

QString GenitiveMonthName(int month, const TFormatSettings &settings)
{
    QEL_ASSERT(month >= 1 && month <= 12, QStringLiteral("GenitiveMonthName: month out of range"));
    return settings.GenitiveMonthNames[std::size_t(month - 1)];
}

QString DateToStr(const QDate &d)
{
    return FormatDateTime(QStringLiteral("ddddd"), QDateTime(d, QTime(0, 0)));
}

QString DateToStr(const QDateTime &dt)
{
    return FormatDateTime(QStringLiteral("ddddd"), dt);
}

QString DateTimeToStr(const QDateTime &dt)
{
    return FormatDateTime(QStringLiteral("c"), dt);
}

QString DateTimeToStr(const QDateTime &dt, const TFormatSettings &settings)
{
    return FormatDateTime(QStringLiteral("c"), dt, settings);
}

QString TimeToStr(const QTime &t)
{
    return FormatDateTime(QStringLiteral("tt"), QDateTime(epoch(), t));
}

bool TryStrToDate(const QString &s, QDate &value)
{
    return TryStrToDate(s, value, FormatSettings());
}

bool TryStrToDate(const QString &s, QDate &value, const TFormatSettings &settings)
{
    TScanner scan(s, settings);
    QDate d;
    if (!scan.date(&d) || !scan.atEnd())
        return false;
    value = d;
    return true;
}

QDate StrToDate(const QString &s)
{
    return StrToDate(s, FormatSettings());
}

QDate StrToDate(const QString &s, const TFormatSettings &settings)
{
    QDate d;
    if (!TryStrToDate(s, d, settings))
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(s));
    return d;
}

bool TryStrToTime(const QString &s, QTime &value)
{
    return TryStrToTime(s, value, FormatSettings());
}

bool TryStrToTime(const QString &s, QTime &value, const TFormatSettings &settings)
{
    TScanner scan(s, settings);
    QTime t;
    if (!scan.time(&t) || !scan.atEnd())
        return false;
    value = t;
    return true;
}

QTime StrToTime(const QString &s)
{
    QTime t;
    if (!TryStrToTime(s, t))
        throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(s));
    return t;
}

bool TryStrToDateTime(const QString &s, QDateTime &value)
{
    return TryStrToDateTime(s, value, FormatSettings());
}

bool TryStrToDateTime(const QString &s, QDateTime &value, const TFormatSettings &settings)
{
    TScanner scan(s, settings);
    QDate d;
    QTime t(0, 0);
    if (scan.date(&d)) {
        if (!scan.atEnd() && (!scan.time(&t) || !scan.atEnd()))
            return false;
    } else {
        scan.setPos(0);
        d = epoch();
        if (!scan.time(&t) || !scan.atEnd())
            return false;
    }
    value = QDateTime(d, t);
    return true;
}

QDateTime StrToDateTime(const QString &s)
{
    return StrToDateTime(s, FormatSettings());
}

QDateTime StrToDateTime(const QString &s, const TFormatSettings &settings)
{
    QDateTime dt;
    if (!TryStrToDateTime(s, dt, settings))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(s));
    return dt;
}
