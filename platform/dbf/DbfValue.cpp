#include "dbf/DbfValue.h"

#include <QString>

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxDecimals = 22;
// Beyond this many digits no column can hold the integer part.
constexpr int kMaxDigits = 64;

// The scaled magnitude of a number: value = digits / 10^decimals. `digits`
// has no leading zeros; zero is the empty string.
struct Scaled {
    char digits[kMaxDigits + 2];
    int count = 0;
};

TDbfValueResult writeScaled(bool negative, const Scaled &m, int width, int decimals, char *out)
{
    if (m.count == 0)
        negative = false; // "-0.00" is written as "0.00"
    const int intLen = m.count > decimals ? m.count - decimals : 1;
    const int total = (negative ? 1 : 0) + intLen + (decimals > 0 ? decimals + 1 : 0);
    if (total > width)
        return TDbfValueResult::TooWide;
    char *p = out;
    std::memset(p, ' ', size_t(width - total));
    p += width - total;
    if (negative)
        *p++ = '-';
    if (m.count > decimals) {
        std::memcpy(p, m.digits, size_t(intLen));
        p += intLen;
    } else {
        *p++ = '0';
    }
    if (decimals == 0)
        return TDbfValueResult::Ok;
    *p++ = '.';
    const int fracDigits = m.count < decimals ? m.count : decimals;
    std::memset(p, '0', size_t(decimals - fracDigits));
    p += decimals - fracDigits;
    std::memcpy(p, m.digits + m.count - fracDigits, size_t(fracDigits));
    return TDbfValueResult::Ok;
}

void setUnsigned(Scaled &m, quint64 value)
{
    if (value == 0) {
        m.count = 0;
        return;
    }
    const auto r = std::to_chars(m.digits, m.digits + kMaxDigits, value);
    m.count = int(r.ptr - m.digits);
}

// Rounds a decimal text (integer digits and fraction digits, ASCII) to
// `decimals`, half away from zero, into `m`. False when it has too many digits.
template <typename Char>
bool roundDecimal(const Char *intBegin, int intCount, const Char *fracBegin, int fracCount, int decimals,
                  Scaled &m)
{
    while (intCount > 0 && *intBegin == '0') {
        ++intBegin;
        --intCount;
    }
    if (intCount + decimals > kMaxDigits)
        return false;
    char *p = m.digits + 1; // one spare place for a carry
    for (int i = 0; i < intCount; ++i)
        *p++ = char(intBegin[i]);
    for (int i = 0; i < decimals; ++i)
        *p++ = i < fracCount ? char(fracBegin[i]) : '0';
    int len = int(p - (m.digits + 1));
    const bool roundUp = fracCount > decimals && fracBegin[decimals] >= '5';
    char *start = m.digits + 1;
    if (roundUp) {
        char *q = p - 1;
        while (q >= start && *q == '9')
            *q-- = '0';
        if (q >= start) {
            ++*q;
        } else {
            *--start = '1';
            ++len;
        }
    }
    while (len > 0 && *start == '0') {
        ++start;
        --len;
    }
    std::memmove(m.digits, start, size_t(len));
    m.count = len;
    return true;
}

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// The shortest decimal form of a finite non-negative value, rounded.
bool roundShortest(double magnitude, int decimals, Scaled &m)
{
    char text[400];
    const auto r = std::to_chars(text, text + sizeof(text), magnitude, std::chars_format::fixed);
    if (r.ec != std::errc())
        return false;
    const char *end = r.ptr;
    const char *point = static_cast<const char *>(std::memchr(text, '.', size_t(end - text)));
    if (!point)
        return roundDecimal(text, int(end - text), end, 0, decimals, m);
    return roundDecimal(text, int(point - text), point + 1, int(end - point - 1), decimals, m);
}

void write2(char *out, int value)
{
    out[0] = char('0' + value / 10);
    out[1] = char('0' + value % 10);
}

constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

// Writes exactly eight digits of a value below 10^8, ending at `end`.
void writeEightDigits(quint32 value, char *end)
{
    const quint32 high = value / 10000;
    const quint32 low = value % 10000;
    std::memcpy(end - 8, kDigitPairs + 2 * (high / 100), 2);
    std::memcpy(end - 6, kDigitPairs + 2 * (high % 100), 2);
    std::memcpy(end - 4, kDigitPairs + 2 * (low / 100), 2);
    std::memcpy(end - 2, kDigitPairs + 2 * (low % 100), 2);
}

// Writes the value's digits so that they end just before `end`, at least
// `minDigits` of them (zero padded); returns the first character written.
// Blocks of eight digits keep the divisions short and independent.
char *writeDigits(quint64 value, int minDigits, char *end)
{
    char *p = end;
    while (value >= 100000000ULL) {
        writeEightDigits(quint32(value % 100000000ULL), p);
        p -= 8;
        value /= 100000000ULL;
    }
    quint32 v = quint32(value);
    while (v >= 100) {
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * (v % 100), 2);
        v /= 100;
    }
    if (v >= 10) {
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * v, 2);
    } else {
        *--p = char('0' + v);
    }
    while (int(end - p) < minDigits)
        *--p = '0';
    return p;
}

// Writes digits / 10^decimals right-aligned: the quick form of writeScaled
// for magnitudes that fit 64 bits.
TDbfValueResult writeUnsigned(bool negative, quint64 digits, int width, int decimals, char *out)
{
    char text[48];
    char *const end = text + sizeof(text);
    char *p = end;
    if (digits == 0)
        negative = false;
    // All digits first (division by constants only), then the decimal point
    // slipped in before the last `decimals` of them.
    p = writeDigits(digits, decimals + 1, end);
    if (decimals > 0) {
        const int intLength = int(end - p) - decimals;
        std::memmove(p - 1, p, size_t(intLength));
        --p;
        p[intLength] = '.';
    }
    if (negative)
        *--p = '-';
    const int length = int(end - p);
    if (length > width)
        return TDbfValueResult::TooWide;
    std::memset(out, ' ', size_t(width - length));
    std::memcpy(out + width - length, p, size_t(length));
    return TDbfValueResult::Ok;
}

} // namespace

TDbfValueResult FormatDbfFloat(double value, int width, int decimals, char *out)
{
    if (!std::isfinite(value))
        return TDbfValueResult::NotANumber;
    if (decimals < 0 || decimals > kMaxDecimals)
        return TDbfValueResult::TooWide;
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    Scaled m;
    const double x = magnitude * kPow10[decimals];
    // Below 2^52 the scaled value's integer part and fraction are exact. Its
    // rounding agrees with that of the shortest decimal form unless the
    // fraction lies within a few units in the last place of one half.
    if (x < 4503599627370496.0 && decimals <= 18) {
        const double whole = std::floor(x);
        const double fraction = x - whole;
        if (std::fabs(fraction - 0.5) > x * 0x1p-49)
            return writeUnsigned(negative, quint64(whole) + (fraction > 0.5 ? 1 : 0), width, decimals, out);
    }
    if (magnitude >= kPow10[kMaxDecimals])
        return TDbfValueResult::TooWide;
    if (!roundShortest(magnitude, decimals, m))
        return TDbfValueResult::TooWide;
    return writeScaled(negative, m, width, decimals, out);
}

TDbfValueResult FormatDbfInteger(qint64 value, int width, int decimals, char *out)
{
    if (decimals < 0 || decimals > kMaxDecimals)
        return TDbfValueResult::TooWide;
    const bool negative = value < 0;
    const quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    if (decimals == 0 || (magnitude < 100000000ULL && decimals <= 10))
        return writeUnsigned(negative, magnitude * quint64(kPow10[decimals]), width, decimals, out);
    Scaled m;
    setUnsigned(m, magnitude);
    if (m.count > 0) {
        std::memset(m.digits + m.count, '0', size_t(decimals));
        m.count += decimals;
    }
    return writeScaled(negative, m, width, decimals, out);
}

TDbfValueResult FormatDbfNumberText(QStringView text, int width, int decimals, char *out)
{
    if (decimals < 0 || decimals > kMaxDecimals)
        return TDbfValueResult::TooWide;
    const QStringView t = text.trimmed();
    const QChar *p = t.data();
    const QChar *end = p + t.size();
    bool negative = false;
    if (p < end && (*p == u'-' || *p == u'+'))
        negative = *p++ == u'-';
    const QChar *intBegin = p;
    while (p < end && isDigit(*p))
        ++p;
    const QChar *intEnd = p;
    const QChar *fracBegin = p;
    const QChar *fracEnd = p;
    if (p < end && (*p == u'.' || *p == u',')) {
        fracBegin = ++p;
        while (p < end && isDigit(*p))
            ++p;
        fracEnd = p;
    }
    const bool plain = p == end && (intEnd > intBegin || fracEnd > fracBegin);
    if (!plain) {
        bool ok = false;
        const double value = t.toString().toDouble(&ok);
        if (!ok)
            return TDbfValueResult::NotANumber;
        return FormatDbfFloat(value, width, decimals, out);
    }
    Scaled m;
    const auto *ib = reinterpret_cast<const char16_t *>(intBegin);
    const auto *fb = reinterpret_cast<const char16_t *>(fracBegin);
    if (!roundDecimal(ib, int(intEnd - intBegin), fb, int(fracEnd - fracBegin), decimals, m))
        return TDbfValueResult::TooWide;
    return writeScaled(negative, m, width, decimals, out);
}

TDbfValueResult FormatDbfDate(QDate date, char *out)
{
    // Proleptic Gregorian date from the day number (days from civil, after
    // H. Hinnant), quicker than asking the calendar for each record.
    constexpr qint64 kJd0001 = 1721426; // 0001-01-01
    constexpr qint64 kJd9999 = 5373484; // 9999-12-31
    const qint64 jd = date.toJulianDay();
    if (!date.isValid() || jd < kJd0001 || jd > kJd9999)
        return TDbfValueResult::OutOfRange;
    const qint64 z = jd - 1721120; // days from 0000-03-01
    const qint64 era = z / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const int year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
    write2(out, year / 100);
    write2(out + 2, year % 100);
    write2(out + 4, month);
    write2(out + 6, day);
    return TDbfValueResult::Ok;
}

QDate ParseDbfDateText(QStringView text)
{
    const QStringView t = text.trimmed();
    QStringView datePart = t;
    const qsizetype cut = t.indexOf(u' ');
    if (cut >= 0)
        datePart = t.left(cut);
    const qsizetype isoTime = datePart.indexOf(u'T');
    if (isoTime >= 0)
        datePart = datePart.left(isoTime);
    const QString s = datePart.toString();
    if (s.size() == 8 && s.front().isDigit() && !s.contains(u'.'))
        return QDate::fromString(s, QStringLiteral("yyyyMMdd"));
    if (s.contains(u'-'))
        return QDate::fromString(s, QStringLiteral("yyyy-M-d"));
    if (s.contains(u'.'))
        return QDate::fromString(s, QStringLiteral("d.M.yyyy"));
    return QDate();
}
