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

} // namespace

double RoundToScale(double value, int decimals)
{
    if (!std::isfinite(value) || value == 0)
        return value;
    return ThroughDecimalText(value, std::chars_format::fixed, decimals < 0 ? 0 : decimals);
}
