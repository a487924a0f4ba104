/*
 * Routes field value conversions to the run-time format functions, so text follows the user's
 * format settings. Only the float and date-time parsers add anything of their own: each falls back
 * to fixed, setting-independent forms when the run-time parser refuses the text.
 */
#include "data/FieldText.h"

#include "rtl/DateTime.h"
#include "rtl/Format.h"

#include <cmath>

namespace FieldText {

QString FloatToText(double value)
{
    return ::FloatToStr(value);
}

QString CurrencyToText(double value)
{
    return ::FloatToStrF(value, TFloatFormat::ffCurrency, 15, FormatSettings().CurrencyDecimals);
}

QString FormatFloat(const QString &picture, double value)
{
    return ::FormatFloat(picture, value);
}

QString DateToText(const QDate &date)
{
    return ::DateToStr(date);
}

QString TimeToText(const QTime &time)
{
    return ::TimeToStr(time);
}

QString DateTimeToText(const QDateTime &value)
{
    return ::DateTimeToStr(value);
}

QString FormatDateTime(const QString &picture, const QDateTime &value)
{
    return ::FormatDateTime(picture, value);
}

bool TextToInt64(const QString &text, qint64 &value)
{
    return ::TryStrToInt64(text, value);
}

bool TextToFloat(const QString &text, double &value)
{
    // An infinite or NaN result counts as a failure. When the run-time parser accepts such text,
    // the fallback below is not tried.
    if (::TryStrToFloat(text, value))
        return std::isfinite(value);
    // Numbers written in the invariant form are taken too.
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

bool TextToTime(const QString &text, QTime &value)
{
    return ::TryStrToTime(text, value);
}

bool TextToDateTime(const QString &text, QDateTime &value)
{
    if (::TryStrToDateTime(text, value))
        return true;
    // The fixed forms are tried in order: ISO 8601, then date and time separated by a space, and
    // last an ISO date alone, which gives midnight.
    const QString trimmed = text.trimmed();
    value = QDateTime::fromString(trimmed, Qt::ISODate);
    if (value.isValid())
        return true;
    value = QDateTime::fromString(trimmed, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (value.isValid())
        return true;
    const QDate date = QDate::fromString(trimmed, Qt::ISODate);
    value = QDateTime(date, QTime(0, 0));
    // On failure the out value is left holding a date-time with an invalid date, not the caller's
    // earlier value.
    return date.isValid();
}

QDateTime DateTimeFromNumber(double days)
{
    return ::DoubleToDateTime(days);
}

double DateTimeToNumber(const QDateTime &value)
{
    return ::DateTimeToDouble(value);
}

} // namespace FieldText
