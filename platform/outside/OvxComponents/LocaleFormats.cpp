#include "OvxComponents/LocaleFormats.h"

namespace {

// Qt writes the day period as "AP"/"ap" (and "A"/"a"); Windows as "tt".
QString WindowsPicture(QString format)
{
    format.replace(QLatin1String("AP"), QLatin1String("tt"), Qt::CaseInsensitive);
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if ((c == QLatin1Char('A') || c == QLatin1Char('a')) &&
            (i + 1 >= format.size() || !format.at(i + 1).isLetter()) && (i == 0 || !format.at(i - 1).isLetter())) {
            out += QLatin1String("tt");
            continue;
        }
        out += c;
    }
    // Qt's short formats may carry a two-digit year; the system's date
    // texts always show four.
    if (!out.contains(QLatin1String("yyyy")))
        out.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return out.trimmed();
}

} // namespace

QString GetLocaleDateFormat(const QLocale &locale)
{
    return WindowsPicture(locale.dateFormat(QLocale::ShortFormat));
}

QString GetLocaleTimeFormat(const QLocale &locale)
{
    return WindowsPicture(locale.timeFormat(QLocale::LongFormat).remove(QLatin1String(" t")).remove(QLatin1String("t")).trimmed());
}

QString GetLocaleDateTimeFormat(const QLocale &locale)
{
    return GetLocaleDateFormat(locale) + QLatin1Char(' ') + GetLocaleTimeFormat(locale);
}
