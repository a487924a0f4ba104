#include "xls/DecimalSum.h"

#include "rtl/Rounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace {

// 10 to the power of the index, exact in a double.
constexpr double kPowersOfTen[7] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
// The largest whole number a double holds with all its neighbours.
constexpr double kExactWhole = 9007199254740992.0;   // 2^53

bool TimesPowerOfTen(__int128 &value, int power)
{
    for (; power > 0; --power)
        if (__builtin_mul_overflow(value, __int128(10), &value))
            return false;
    return true;
}

__int128 PowerOfTen(int power)
{
    __int128 value = 1;
    TimesPowerOfTen(value, power);
    return value;
}

// The decimal reading of `value` from its shortest text ("-12.5", "1e+20",
// "1.234e-07", "123456789012345680000").
TDecimalTerm FromShortestText(double value)
{
    TDecimalTerm term;
    term.value = value;
    char text[64];
    const char *end = std::to_chars(text, text + sizeof text, value).ptr;
    const char *c = text;
    const bool negative = *c == '-';
    if (negative)
        ++c;
    __int128 digits = 0;
    bool fits = true;
    int fraction = 0;
    bool point = false;
    for (; c != end && *c != 'e'; ++c) {
        if (*c == '.') {
            point = true;
            continue;
        }
        fits = fits && !__builtin_mul_overflow(digits, __int128(10), &digits)
               && !__builtin_add_overflow(digits, __int128(*c - '0'), &digits);
        if (point)
            ++fraction;
    }
    // The text has no terminating zero: the exponent is read within it alone.
    int exponent = 0;
    if (c != end) {
        const char *from = c + 1;
        if (from != end && *from == '+')
            ++from;
        std::from_chars(from, end, exponent);
    }
    const int shift = exponent - fraction;   // value = digits * 10^shift
    term.decimals = std::max(0, -shift);
    if (shift > 0)
        fits = fits && TimesPowerOfTen(digits, shift);
    term.exact = fits && term.decimals <= TDecimalSum::MaxExactDecimals;
    term.units = negative ? -digits : digits;
    return term;
}

// The double nearest to units * 10^-scale, read from the text
// "<units>e-<scale>".
double FromUnits(__int128 units, int scale)
{
    if (units == 0)
        return 0.0;
    char digits[48];
    char *first = digits + sizeof digits;
    unsigned __int128 magnitude = units < 0 ? -static_cast<unsigned __int128>(units) : static_cast<unsigned __int128>(units);
    for (; magnitude > 0; magnitude /= 10)
        *--first = char('0' + int(magnitude % 10));
    char text[64];
    char *c = text;
    if (units < 0)
        *c++ = '-';
    c = std::copy(first, digits + sizeof digits, c);
    *c++ = 'e';
    c = std::to_chars(c, text + sizeof text, -scale).ptr;
    double value = 0;
    std::from_chars(text, c, value);
    return value;
}

} // namespace

TDecimalTerm TDecimalTerm::Of(double value)
{
    if (!std::isfinite(value)) {
        TDecimalTerm term;
        term.value = value;
        return term;
    }
    // Whole numbers, money and quantities, found without a text: k / 10^p is
    // correctly rounded, so equality means k at p decimals reads back as the
    // value, and the first such p is the shortest text's count of decimals.
    for (int places = 0; places < int(std::size(kPowersOfTen)); ++places) {
        const double scaled = std::nearbyint(value * kPowersOfTen[places]);
        if (std::fabs(scaled) >= kExactWhole)
            break;
        if (scaled / kPowersOfTen[places] == value) {
            TDecimalTerm term;
            term.value = value;
            term.units = __int128(int64_t(scaled));
            term.decimals = places;
            term.exact = true;
            return term;
        }
    }
    return FromShortestText(value);
}

void TDecimalSum::Add(const TDecimalTerm &term)
{
    ++m_count;
    m_decimals = std::max(m_decimals, term.decimals);
    const double sum = m_binary + term.value;
    m_compensation += std::fabs(m_binary) >= std::fabs(term.value) ? (m_binary - sum) + term.value
                                                                   : (term.value - sum) + m_binary;
    m_binary = sum;
    if (!m_exact)
        return;
    if (!term.exact) {
        LoseExactness();
        return;
    }
    if (term.decimals > m_scale) {
        if (!TimesPowerOfTen(m_units, term.decimals - m_scale)) {
            LoseExactness();
            return;
        }
        m_scale = term.decimals;
    }
    __int128 units = term.units;
    if (!TimesPowerOfTen(units, m_scale - term.decimals) || __builtin_add_overflow(m_units, units, &m_units))
        LoseExactness();
}

double TDecimalSum::Rounded(int decimals) const
{
    if (m_count == 0)
        return 0.0;
    decimals = std::max(decimals, 0);
    if (!m_exact)
        return RoundToScale(m_binary + m_compensation, decimals);
    if (decimals >= m_scale)
        return FromUnits(m_units, m_scale);
    const __int128 step = PowerOfTen(m_scale - decimals);
    __int128 whole = m_units / step;
    const __int128 left = m_units % step;
    if ((left < 0 ? -left : left) * 2 >= step)
        whole += m_units < 0 ? -1 : 1;
    return FromUnits(whole, decimals);
}
