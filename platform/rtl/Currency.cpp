#include "rtl/Currency.h"

#include "rtl/Exception.h"

#include <cmath>

TCurrency TCurrency::FromDouble(double value)
{
    const double scaled = value * double(Scale);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9223372036854775808.0)
        throw EConvertError(QStringLiteral("TCurrency.FromDouble: %1 is out of the currency range").arg(value));
    return TCurrency{qint64(std::llround(scaled))};
}
