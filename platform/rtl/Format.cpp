#include "rtl/Format.h"

#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Variant.h"

#include <cmath>
#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

namespace {

// A decimal number: value = 0.<digits> x 10^exponent; no leading or trailing
// zeros in `digits`; zero has no digits.
struct TDecimal {
    std::string digits;
    int exponent = 0;
    bool negative = false;

    bool isZero() const { return digits.empty(); }
};

constexpr int kMaxDigits = 15;

void stripTrailingZeros(TDecimal &d)
{
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.exponent = 0;
}

TDecimal toDecimal(double value)
{
    TDecimal d;
    d.negative = std::signbit(value);
    if (value == 0)
        return d;
    char buf[64];
    // Locale-independent: "d.dddddddddddddde[+-]XX"
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, kMaxDigits - 1);
    const std::string s(buf, res.ptr);
    const auto e = s.find('e');
    d.digits = s.substr(0, 1) + s.substr(2, e - 2);
    d.exponent = std::stoi(s.substr(e + 1)) + 1;
    stripTrailingZeros(d);
    return d;
}

// Keeps `count` significant digits, rounding half away from zero.
void roundToDigits(TDecimal &d, int count)
{
    if (count < 0) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    if (int(d.digits.size()) <= count)
        return;
    const bool up = d.digits[std::size_t(count)] >= '5';
    d.digits.resize(std::size_t(count));
    if (up) {
        int i = count - 1;
        while (i >= 0 && d.digits[std::size_t(i)] == '9')
            d.digits[std::size_t(i--)] = '0';
        if (i >= 0) {
            ++d.digits[std::size_t(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    stripTrailingZeros(d);
}

void roundToDecimals(TDecimal &d, int decimals)
{
    if (!d.isZero())
        roundToDigits(d, d.exponent + decimals);
}

char digitAt(const TDecimal &d, int index) // index 0 = first digit of `digits`
{
    return (index >= 0 && index < int(d.digits.size())) ? d.digits[std::size_t(index)] : '0';
}

// Integer part as digits ("" for zero).
QString integerDigits(const TDecimal &d)
{
    QString s;
    for (int i = 0; i < d.exponent; ++i)
        s += QChar::fromLatin1(digitAt(d, i));
    return s;
}

QString fractionDigits(const TDecimal &d, int decimals)
{
    QString s;
    for (int k = 0; k < decimals; ++k)
        s += QChar::fromLatin1(digitAt(d, d.exponent + k));
    return s;
}

QString grouped(const QString &digits, QChar separator)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        out += digits.at(i);
        const qsizetype fromRight = n - 1 - i;
        if (fromRight > 0 && fromRight % 3 == 0)
            out += separator;
    }
    return out;
}

QString specialText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString exponentText(int exponent, int minDigits, bool alwaysSign)
{
    QString s = QString::number(std::abs(exponent));
    while (s.size() < minDigits)
        s.prepend(u'0');
    if (exponent < 0)
        return u'-' + s;
    return alwaysSign ? u'+' + s : s;
}

QString generalText(TDecimal d, int precision, int expDigits, const TFormatSettings &fs)
{
    roundToDigits(d, precision);
    if (d.isZero())
        return QStringLiteral("0");
    QString out = d.negative ? QStringLiteral("-") : QString();
    if (d.exponent > precision || d.exponent < -3) {
        out += QChar::fromLatin1(d.digits[0]);
        if (d.digits.size() > 1)
            out += fs.DecimalSeparator + QString::fromLatin1(d.digits.substr(1));
        return out + u'E' + exponentText(d.exponent - 1, expDigits, false);
    }
    const QString intPart = integerDigits(d);
    out += intPart.isEmpty() ? QStringLiteral("0") : intPart;
    const int decimals = int(d.digits.size()) - d.exponent;
    if (decimals > 0)
        out += fs.DecimalSeparator + fractionDigits(d, decimals);
    return out;
}

QString exponentFormText(TDecimal d, int precision, int expDigits, const TFormatSettings &fs)
{
    roundToDigits(d, precision);
    const int exponent = d.isZero() ? 0 : d.exponent - 1;
    QString out = (d.negative && !d.isZero()) ? QStringLiteral("-") : QString();
    out += QChar::fromLatin1(digitAt(d, 0));
    if (precision > 1) {
        out += fs.DecimalSeparator;
        for (int i = 1; i < precision; ++i)
            out += QChar::fromLatin1(digitAt(d, i));
    }
    return out + u'E' + exponentText(exponent, expDigits, true);
}

// Unsigned fixed text with `decimals` decimals; `negative` receives whether a
// minus sign belongs in front (never for a value that rounds to zero).
QString fixedText(TDecimal d, int decimals, bool thousands, const TFormatSettings &fs, bool *negative)
{
    roundToDigits(d, kMaxDigits);
    roundToDecimals(d, decimals);
    *negative = d.negative && !d.isZero();
    QString intPart = integerDigits(d);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
    QString out = thousands ? grouped(intPart, fs.ThousandSeparator) : intPart;
    if (decimals > 0)
        out += fs.DecimalSeparator + fractionDigits(d, decimals);
    return out;
}

QString currencyText(const QString &number, bool negative, const TFormatSettings &fs)
{
    const QString &c = fs.CurrencyString;
    if (!negative) {
        switch (fs.CurrencyFormat) {
        case 1: return number + c;
        case 2: return c + u' ' + number;
        case 3: return number + u' ' + c;
        default: return c + number;
        }
    }
    switch (fs.NegCurrFormat) {
    case 0: return u'(' + c + number + u')';
    case 2: return c + u'-' + number;
    case 3: return c + number + u'-';
    case 4: return u'(' + number + c + u')';
    case 5: return u'-' + number + c;
    case 6: return number + u'-' + c;
    case 7: return number + c + u'-';
    case 8: return u'-' + number + u' ' + c;
    case 9: return u'-' + c + u' ' + number;
    case 10: return number + u' ' + c + u'-';
    case 11: return c + u' ' + number + u'-';
    case 12: return c + u' ' + u'-' + number;
    case 13: return number + u'-' + u' ' + c;
    case 14: return u'(' + c + u' ' + number + u')';
    case 15: return u'(' + number + u' ' + c + u')';
    default: return u'-' + c + number;
    }
}

// ---------------------------------------------------------------- FormatFloat

QStringList splitSections(const QString &picture)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : picture) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

struct TPicture {
    int intPlaceholders = 0;
    int minIntDigits = 0;
    int decPlaceholders = 0;
    int minDecimals = 0;
    bool hasPoint = false;
    bool thousands = false;
    bool scientific = false;
};

bool isExponentAt(const QString &s, qsizetype i)
{
    return (s.at(i) == u'E' || s.at(i) == u'e') && i + 1 < s.size()
           && (s.at(i + 1) == u'+' || s.at(i + 1) == u'-');
}

TPicture analyse(const QString &section)
{
    TPicture p;
    int firstZero = -1;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == u'"' || c == u'\'') {
            const qsizetype end = section.indexOf(c, i + 1);
            i = end < 0 ? section.size() : end;
        } else if (c == u'0' || c == u'#') {
            if (p.hasPoint) {
                ++p.decPlaceholders;
                if (c == u'0')
                    p.minDecimals = p.decPlaceholders;
            } else {
                if (c == u'0' && firstZero < 0)
                    firstZero = p.intPlaceholders;
                ++p.intPlaceholders;
            }
        } else if (c == u'.') {
            p.hasPoint = true;
        } else if (c == u',') {
            p.thousands = true;
        } else if (isExponentAt(section, i)) {
            p.scientific = true;
            break;
        }
    }
    p.minIntDigits = firstZero < 0 ? 0 : p.intPlaceholders - firstZero;
    return p;
}

QString renderSection(const QString &section, double magnitude, const TFormatSettings &fs)
{
    const TPicture p = analyse(section);
    if (p.intPlaceholders + p.decPlaceholders == 0 && !p.scientific) {
        // No digits asked for: the literal text of the section.
        QString out;
        for (qsizetype i = 0; i < section.size(); ++i) {
            const QChar c = section.at(i);
            if (c == u'"' || c == u'\'') {
                const qsizetype end = section.indexOf(c, i + 1);
                const qsizetype stop = end < 0 ? section.size() : end;
                out += section.mid(i + 1, stop - i - 1);
                i = stop;
            } else if (c != u',' && c != u'.') {
                out += c;
            }
        }
        return out;
    }

    TDecimal d = toDecimal(magnitude);
    d.negative = false;
    int exponent = 0;
    QString intPart;
    if (p.scientific) {
        roundToDigits(d, qMin(kMaxDigits, p.intPlaceholders + p.decPlaceholders));
        if (!d.isZero()) {
            exponent = d.exponent - p.intPlaceholders;
            d.exponent = p.intPlaceholders;
        }
    } else {
        roundToDecimals(d, p.decPlaceholders);
    }
    intPart = integerDigits(d);
    while (intPart.size() < p.minIntDigits)
        intPart.prepend(u'0');
    QString fraction = fractionDigits(d, p.decPlaceholders);
    while (fraction.size() > p.minDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);

    const int D = int(intPart.size());
    const int N = p.intPlaceholders;
    QString out;
    auto emitInt = [&](int from, int to) { // digits [from, to) of intPart
        for (int j = qMax(from, 0); j < to; ++j) {
            out += intPart.at(j);
            const int fromRight = D - 1 - j;
            if (p.thousands && fromRight > 0 && fromRight % 3 == 0)
                out += fs.ThousandSeparator;
        }
    };
    int intIndex = 0;
    int decIndex = 0;
    bool pointSeen = false;
    auto flushIntWithoutPlaceholders = [&]() {
        if (N == 0 && !pointSeen)
            emitInt(0, D);
    };
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == u'"' || c == u'\'') {
            const qsizetype end = section.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? section.size() : end;
            out += section.mid(i + 1, stop - i - 1);
            i = stop;
        } else if ((c == u'0' || c == u'#') && !pointSeen) {
            const int idx = D - N + intIndex;
            if (intIndex == 0 && D > N)
                emitInt(0, idx + 1);
            else if (idx >= 0)
                emitInt(idx, idx + 1);
            ++intIndex;
        } else if (c == u'0' || c == u'#') {
            if (decIndex < fraction.size())
                out += fraction.at(decIndex);
            ++decIndex;
        } else if (c == u'.') {
            if (!pointSeen) {
                flushIntWithoutPlaceholders();
                pointSeen = true;
                if (!fraction.isEmpty())
                    out += fs.DecimalSeparator;
            }
        } else if (c == u',') {
            continue;
        } else if (isExponentAt(section, i)) {
            flushIntWithoutPlaceholders();
            pointSeen = true;
            const bool alwaysSign = section.at(i + 1) == u'+';
            qsizetype j = i + 2;
            int expDigits = 0;
            while (j < section.size() && section.at(j) == u'0') {
                ++expDigits;
                ++j;
            }
            out += section.at(i) + exponentText(exponent, expDigits, alwaysSign);
            i = j - 1;
        } else {
            out += c;
        }
    }
    if (!pointSeen)
        flushIntWithoutPlaceholders();
    return out;
}

bool roundsToZero(const QString &section, double magnitude)
{
    const TPicture p = analyse(section);
    TDecimal d = toDecimal(magnitude);
    if (p.scientific)
        return d.isZero();
    roundToDecimals(d, p.decPlaceholders);
    return d.isZero();
}

// ---------------------------------------------------------------- Format

[[noreturn]] void invalidFormat(const QString &fmt)
{
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(fmt));
}

bool isIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::LongLong: case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool isUnsignedType(int typeId)
{
    return typeId == QMetaType::UChar || typeId == QMetaType::UShort || typeId == QMetaType::UInt
           || typeId == QMetaType::ULong || typeId == QMetaType::ULongLong;
}

bool isFloatType(const QVariant &v)
{
    const int t = v.typeId();
    return t == QMetaType::Double || t == QMetaType::Float || v.metaType() == QMetaType::fromType<TCurrency>();
}

double floatOf(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<TCurrency>())
        return v.value<TCurrency>().ToDouble();
    return v.toDouble();
}

// The integer argument and whether it is 64 bits wide (for %x and %u).
bool integerArg(const QVariant &v, qint64 *value, quint64 *unsignedValue, bool *wide)
{
    const int t = v.typeId();
    if (isIntegerType(t)) {
        *wide = t == QMetaType::Long || t == QMetaType::LongLong || t == QMetaType::ULong || t == QMetaType::ULongLong;
        if (isUnsignedType(t)) {
            *unsignedValue = v.toULongLong();
            *value = qint64(*unsignedValue);
        } else {
            *value = v.toLongLong();
            *unsignedValue = *wide ? quint64(*value) : quint64(quint32(qint32(*value)));
        }
        return true;
    }
    if (isFloatType(v)) {
        const double f = floatOf(v);
        if (!std::isfinite(f) || f != std::trunc(f) || std::fabs(f) >= 9.2e18)
            return false;
        *value = qint64(f);
        *wide = *value < std::numeric_limits<qint32>::min() || *value > std::numeric_limits<qint32>::max();
        *unsignedValue = *wide ? quint64(*value) : quint64(quint32(qint32(*value)));
        return true;
    }
    return false;
}

bool textArg(const QVariant &v, const TFormatSettings &fs, QString *out)
{
    switch (VarType(v)) {
    case varNull:
    case varEmpty:
        out->clear();
        return true;
    case varBoolean:
        *out = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return true;
    case varSingle:
    case varDouble:
        *out = FloatToStr(v.toDouble(), fs);
        return true;
    case varCurrency:
        *out = CurrToStr(v.value<TCurrency>(), fs);
        return true;
    case varDate:
        *out = DateTimeToStr(VarToDateTime(v), fs);
        return true;
    case varString:
        *out = VarToStr(v);
        return true;
    case varArray:
        return false;
    default:
        if (isIntegerType(v.typeId())) {
            *out = isUnsignedType(v.typeId()) ? QString::number(v.toULongLong()) : QString::number(v.toLongLong());
            return true;
        }
        if (!v.canConvert<QString>())
            return false;
        *out = v.toString();
        return true;
    }
}

QString withMinDigits(QString digits, int precision)
{
    while (digits.size() < precision)
        digits.prepend(u'0');
    return digits;
}

class TFormatter {
public:
    TFormatter(const QString &fmt, const QVariantList &args, const TFormatSettings &fs)
        : m_fmt(fmt), m_args(args), m_fs(fs)
    {
    }

    QString run()
    {
        QString out;
        for (m_pos = 0; m_pos < m_fmt.size();) {
            const QChar c = m_fmt.at(m_pos++);
            if (c != u'%') {
                out += c;
                continue;
            }
            if (m_pos < m_fmt.size() && m_fmt.at(m_pos) == u'%') {
                out += u'%';
                ++m_pos;
                continue;
            }
            out += specifier();
        }
        return out;
    }

private:
    const QVariant &nextArg()
    {
        if (m_argIndex >= m_args.size())
            throw EConvertError(QStringLiteral("No argument for format '%1'").arg(m_fmt));
        return m_args.at(m_argIndex++);
    }

    // Digits or "*"; -1 when neither is there.
    int number()
    {
        if (m_pos < m_fmt.size() && m_fmt.at(m_pos) == u'*') {
            ++m_pos;
            const QVariant &arg = nextArg();
            qint64 n = 0;
            quint64 u = 0;
            bool wide = false;
            if (!integerArg(arg, &n, &u, &wide))
                invalidFormat(m_fmt);
            return int(std::clamp<qint64>(n, 0, 100000));
        }
        int n = -1;
        while (m_pos < m_fmt.size() && m_fmt.at(m_pos).isDigit()) {
            n = qMax(n, 0) * 10 + m_fmt.at(m_pos).digitValue();
            if (n > 100000)
                invalidFormat(m_fmt);
            ++m_pos;
        }
        return n;
    }

    QString specifier()
    {
        int first = number();
        if (m_pos < m_fmt.size() && m_fmt.at(m_pos) == u':') {
            ++m_pos;
            m_argIndex = qMax(first, 0);
            first = -1;
        }
        bool left = false;
        if (first < 0 && m_pos < m_fmt.size() && m_fmt.at(m_pos) == u'-') {
            left = true;
            ++m_pos;
        }
        const int width = first >= 0 ? first : number();
        int precision = -1;
        if (m_pos < m_fmt.size() && m_fmt.at(m_pos) == u'.') {
            ++m_pos;
            precision = qMax(number(), 0);
        }
        if (m_pos >= m_fmt.size())
            invalidFormat(m_fmt);
        const QChar type = m_fmt.at(m_pos++).toLower();
        QString text = convert(type, precision);
        if (width > text.size()) {
            const QString pad(width - text.size(), u' ');
            text = left ? text + pad : pad + text;
        }
        return text;
    }

    QString convert(QChar type, int precision)
    {
        const QVariant &arg = nextArg();
        switch (type.unicode()) {
        case u'd':
        case u'u':
        case u'x': {
            qint64 n = 0;
            quint64 u = 0;
            bool wide = false;
            if (!integerArg(arg, &n, &u, &wide))
                invalidFormat(m_fmt);
            if (type == u'x')
                return withMinDigits(QString::number(u, 16).toUpper(), precision);
            if (type == u'u')
                return withMinDigits(QString::number(u), precision);
            const QString digits = withMinDigits(QString::number(n < 0 ? 0 - quint64(n) : quint64(n)), precision);
            return n < 0 ? u'-' + digits : digits;
        }
        case u'f':
        case u'e':
        case u'g':
        case u'n':
        case u'm': {
            if (!isFloatType(arg) && !isIntegerType(arg.typeId()))
                invalidFormat(m_fmt);
            const double v = floatOf(arg);
            switch (type.unicode()) {
            case u'f':
                return FloatToStrF(v, TFloatFormat::ffFixed, 18, precision < 0 ? 2 : precision, m_fs);
            case u'n':
                return FloatToStrF(v, TFloatFormat::ffNumber, 18, precision < 0 ? 2 : precision, m_fs);
            case u'm':
                return FloatToStrF(v, TFloatFormat::ffCurrency, 18,
                                   precision < 0 ? m_fs.CurrencyDecimals : precision, m_fs);
            case u'e':
                return FloatToStrF(v, TFloatFormat::ffExponent, precision < 0 ? 15 : precision, 3, m_fs);
            default:
                return FloatToStrF(v, TFloatFormat::ffGeneral, precision < 0 ? 15 : precision, 3, m_fs);
            }
        }
        case u's': {
            QString text;
            if (!textArg(arg, m_fs, &text))
                invalidFormat(m_fmt);
            return precision >= 0 ? text.left(precision) : text;
        }
        default:
            invalidFormat(m_fmt);
        }
    }

    const QString &m_fmt;
    const QVariantList &m_args;
    const TFormatSettings &m_fs;
    qsizetype m_pos = 0;
    qsizetype m_argIndex = 0;
};

// ---------------------------------------------------------------- reading

bool parseInt64(const QString &s, qint64 min, qint64 max, qint64 *value)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s.at(i) == u'+' || s.at(i) == u'-'))
        negative = s.at(i++) == u'-';
    int base = 10;
    if (i < s.size() && s.at(i) == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s.at(i) == u'0' && (s.at(i + 1) == u'x' || s.at(i + 1) == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size())
        return false;
    quint64 acc = 0;
    const quint64 limit = negative ? quint64(-(min + 1)) + 1 : quint64(max);
    for (; i < s.size(); ++i) {
        const char16_t c = s.at(i).toLower().unicode();
        const int digit = (c >= u'0' && c <= u'9') ? c - u'0' : (c >= u'a' && c <= u'f') ? c - u'a' + 10 : 99;
        if (digit >= base)
            return false;
        if (acc > (limit - quint64(digit)) / quint64(base))
            return false;
        acc = acc * quint64(base) + quint64(digit);
    }
    *value = negative ? qint64(0 - acc) : qint64(acc);
    return true;
}

} // namespace

QString Format(const QString &fmt, const QVariantList &args)
{
    return Format(fmt, args, FormatSettings());
}

QString Format(const QString &fmt, const QVariantList &args, const TFormatSettings &settings)
{
    return TFormatter(fmt, args, settings).run();
}

QString FormatFloat(const QString &picture, double value)
{
    return FormatFloat(picture, value, FormatSettings());
}

QString FormatFloat(const QString &picture, double value, const TFormatSettings &settings)
{
    if (picture.isEmpty() || !std::isfinite(value))
        return FloatToStr(value, settings);
    const QStringList sections = splitSections(picture);
    const auto usable = [&](int i) { return i < sections.size() && !sections.at(i).isEmpty(); };
    if (value == 0 && usable(2))
        return renderSection(sections.at(2), 0.0, settings);
    if (value < 0 && usable(1))
        return renderSection(sections.at(1), -value, settings);
    const QString &section = sections.at(0);
    const QString text = renderSection(section, std::fabs(value), settings);
    const bool minus = value < 0 && !roundsToZero(section, -value);
    return minus ? u'-' + text : text;
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits)
{
    return FloatToStrF(value, format, precision, digits, FormatSettings());
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings &settings)
{
    if (!std::isfinite(value))
        return specialText(value);
    precision = qMax(precision, 1);
    const int significant = qMin(precision, kMaxDigits);
    digits = qBound(0, digits, 18);
    const TDecimal d = toDecimal(value);
    switch (format) {
    case TFloatFormat::ffGeneral:
        return generalText(d, significant, digits, settings);
    case TFloatFormat::ffExponent:
        return exponentFormText(d, significant, digits, settings);
    case TFloatFormat::ffFixed:
    case TFloatFormat::ffNumber:
    case TFloatFormat::ffCurrency: {
        if (d.exponent > precision)
            return generalText(d, significant, 0, settings);
        bool negative = false;
        const QString number = fixedText(d, digits, format != TFloatFormat::ffFixed, settings, &negative);
        if (format == TFloatFormat::ffCurrency)
            return currencyText(number, negative, settings);
        return negative ? u'-' + number : number;
    }
    }
    return QString();
}

QString FloatToStr(double value)
{
    return FloatToStr(value, FormatSettings());
}

QString FloatToStr(double value, const TFormatSettings &settings)
{
    // A whole number of at most 15 digits (keys, card numbers) is its digits
    // alone: no separator, no exponent, -0 is "0".
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
        return QString::number(qint64(value));
    return FloatToStrF(value, TFloatFormat::ffGeneral, kMaxDigits, 0, settings);
}

QString CurrToStr(TCurrency value)
{
    return CurrToStr(value, FormatSettings());
}

QString CurrToStr(TCurrency value, const TFormatSettings &settings)
{
    const bool negative = value.Value < 0;
    const quint64 magnitude = negative ? 0 - quint64(value.Value) : quint64(value.Value);
    QString text = QString::number(magnitude / quint64(TCurrency::Scale));
    QString fraction = QStringLiteral("%1").arg(magnitude % quint64(TCurrency::Scale), 4, 10, QLatin1Char('0'));
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += settings.DecimalSeparator + fraction;
    return negative ? u'-' + text : text;
}

QString IntToStr(qint64 value)
{
    return QString::number(value);
}

bool TryStrToInt64(const QString &s, qint64 &value)
{
    return parseInt64(s, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), &value);
}

bool TryStrToInt(const QString &s, int &value)
{
    qint64 v = 0;
    if (!parseInt64(s, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), &v))
        return false;
    value = int(v);
    return true;
}

int StrToInt(const QString &s)
{
    int v = 0;
    if (!TryStrToInt(s, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return v;
}

int StrToIntDef(const QString &s, int def)
{
    int v = 0;
    return TryStrToInt(s, v) ? v : def;
}

qint64 StrToInt64(const QString &s)
{
    qint64 v = 0;
    if (!TryStrToInt64(s, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return v;
}

bool TryStrToFloat(const QString &s, double &value)
{
    return TryStrToFloat(s, value, FormatSettings());
}

bool TryStrToFloat(const QString &s, double &value, const TFormatSettings &settings)
{
    const QString t = s.trimmed();
    QByteArray plain; // the number in C form
    qsizetype i = 0;
    if (i < t.size() && (t.at(i) == u'+' || t.at(i) == u'-'))
        plain += char(t.at(i++).unicode());
    int mantissaDigits = 0;
    while (i < t.size() && t.at(i) >= u'0' && t.at(i) <= u'9') {
        plain += char(t.at(i++).unicode());
        ++mantissaDigits;
    }
    if (i < t.size() && t.at(i) == settings.DecimalSeparator) {
        plain += '.';
        ++i;
        while (i < t.size() && t.at(i) >= u'0' && t.at(i) <= u'9') {
            plain += char(t.at(i++).unicode());
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return false;
    if (i < t.size() && (t.at(i) == u'e' || t.at(i) == u'E')) {
        plain += 'e';
        ++i;
        if (i < t.size() && (t.at(i) == u'+' || t.at(i) == u'-'))
            plain += char(t.at(i++).unicode());
        int expDigits = 0;
        while (i < t.size() && t.at(i) >= u'0' && t.at(i) <= u'9') {
            plain += char(t.at(i++).unicode());
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    if (i != t.size())
        return false;
    bool ok = false;
    const double v = QLocale::c().toDouble(QString::fromLatin1(plain), &ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

double StrToFloat(const QString &s)
{
    return StrToFloat(s, FormatSettings());
}

double StrToFloat(const QString &s, const TFormatSettings &settings)
{
    double v = 0;
    if (!TryStrToFloat(s, v, settings))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
    return v;
}

bool TryStrToBool(const QString &s, bool &value)
{
    if (s.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0) {
        value = true;
        return true;
    }
    if (s.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0) {
        value = false;
        return true;
    }
    double number = 0;
    if (!TryStrToFloat(s, number))
        return false;
    value = number != 0;
    return true;
}

bool StrToBool(const QString &s)
{
    bool v = false;
    if (!TryStrToBool(s, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(s));
    return v;
}
