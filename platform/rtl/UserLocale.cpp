#include "rtl/UserLocale.h"

namespace {

// The value of a locale category as the C library would take it.
QByteArray EffectiveLocaleValue(const char *category)
{
    for (const char *name : {"LC_ALL", category, "LANG"}) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

bool NamesCLocale(const QByteArray &value)
{
    return value.isEmpty() || value == "C" || value == "POSIX" || value.startsWith("C.");
}

} // namespace

bool IsCLocaleEnvironment()
{
    return NamesCLocale(EffectiveLocaleValue("LC_TIME")) && NamesCLocale(EffectiveLocaleValue("LC_NUMERIC"));
}

int ParseLangId(const QByteArray &text)
{
    const QString value = QString::fromLatin1(text).trimmed().toLower();
    if (value.isEmpty())
        return 0;
    if (value.startsWith(QLatin1String("ru")))
        return 25;
    if (value.startsWith(QLatin1String("en")))
        return 9;
    bool ok = false;
    const int id = value.toInt(&ok);
    return ok && id > 0 ? id : 0;
}

QLocale UserLocale()
{
    if (IsCLocaleEnvironment() && ParseLangId(qgetenv("QEL_LANG")) == 25)
        return QLocale(QLocale::Russian, QLocale::Russia);
    return QLocale::system();
}
