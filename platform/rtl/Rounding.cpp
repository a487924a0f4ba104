#include "rtl/Rounding.h"

#include <charconv>
#include <cmath>

namespace {

// The decimal text of `value` in the given form, read back: the nearest
// double to the correctly rounded decimal.
double ThroughDecimalText(double value, std::chars_format form, int precision)
{
    char text[400];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value, form, precision);
    if (written.ec != std::errc())
        return value;
    double back = value;
    std::from_chars(text, written.ptr, back);
    return back == 0 ? 0.0 : back;   // no negative zero
}

// 10 to the power of the index, exact in a double.
constexpr double kPowersOfTen[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

} // namespace

double RoundToScale(double value, int decimals)
{
    if (!std::isfinite(value) || value == 0)
        return value;
    return ThroughDecimalText(value, std::chars_format::fixed, decimals < 0 ? 0 : decimals);
}

double RoundSignificant(double value, int digits)
{
    if (!std::isfinite(value) || value == 0)
        return value;
    // A whole number of no more digits than asked for is its own rounding
    // (the common case of codes and counts, saved cell by cell).
    if (digits >= 1 && digits <= 15 && std::trunc(value) == value && std::fabs(value) < kPowersOfTen[digits])
        return value;
    // Nor is a value that is the nearest double to a decimal of two or three
    // places within the digit limit (money and quantities): k / 10^p is
    // correctly rounded, so equality means the text round trip gives it back.
    if (digits >= 4 && digits <= 15) {
        for (int places = 2; places <= 3; ++places) {
            const double scaled = std::nearbyint(value * kPowersOfTen[places]);
            if (std::fabs(scaled) < kPowersOfTen[digits] && scaled / kPowersOfTen[places] == value)
                return value;
        }
    }
    return ThroughDecimalText(value, std::chars_format::general, digits < 1 ? 1 : digits);
}

double RoundSumToItsTerms(double sum, double largestTerm, int digits)
{
    largestTerm = std::fabs(largestTerm);
    if (!std::isfinite(sum) || !std::isfinite(largestTerm) || largestTerm == 0 || sum == 0)
        return sum;
    const int scale = digits - 1 - int(std::floor(std::log10(largestTerm)));
    if (scale < 0 || scale > 300)
        return sum;
    return RoundToScale(sum, scale);
}
