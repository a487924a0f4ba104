#include "data/FieldText.h"

#include <QLocale>
#include <cmath>

namespace {

const QDate kDelphiEpoch(1899, 12, 30);

QString qtDatePattern(const QString &picture)
{
    // Delphi picture letters to Qt's: "nn" minutes, "yyyy" years, "dd" days.
    QString result;
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture[i];
        if (c == QLatin1Char('n') || c == QLatin1Char('N'))
            result += QLatin1Char('m');
        else if (c == QLatin1Char('m') || c == QLatin1Char('M')) {
            // Minutes right after an hour: "hh:mm".
            const bool afterHour = result.endsWith(QLatin1String("h:")) || result.endsWith(QLatin1String("H:"));
            result += afterHour ? QLatin1Char('m') : QLatin1Char('M');
        } else if (c == QLatin1Char('h') || c == QLatin1Char('H'))
            result += QLatin1Char('H');
        else
            result += c;
    }
    return result;
}

} // namespace

namespace FieldText {

QString FloatToText(double value)
{
    QString text = QString::number(value, 'g', 15);
    const QChar separator = QLocale().decimalPoint().at(0);
    if (separator != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), separator);
    return text;
}

QString FormatFloat(const QString &picture, double value)
{
    if (picture.isEmpty())
        return FloatToText(value);
    // Decimals: count of 0/# after the point of the first section.
    const QString section = picture.section(QLatin1Char(';'), 0, 0);
    const qsizetype point = section.indexOf(QLatin1Char('.'));
    int decimals = 0;
    if (point >= 0) {
        for (qsizetype i = point + 1; i < section.size(); ++i) {
            if (section[i] == QLatin1Char('0') || section[i] == QLatin1Char('#'))
                ++decimals;
        }
    }
    QLocale locale;
    if (!section.contains(QLatin1Char(',')))
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

QString DateToText(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString TimeToText(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm:ss"));
}

QString DateTimeToText(const QDateTime &value)
{
    if (value.time() == QTime(0, 0))
        return DateToText(value.date());
    return DateToText(value.date()) + QLatin1Char(' ') + TimeToText(value.time());
}

QString FormatDateTime(const QString &picture, const QDateTime &value)
{
    if (picture.isEmpty())
        return DateTimeToText(value);
    return value.toString(qtDatePattern(picture));
}

bool TextToInt64(const QString &text, qint64 &value)
{
    bool ok = false;
    value = text.trimmed().toLongLong(&ok);
    return ok;
}

bool TextToFloat(const QString &text, double &value)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    value = QLocale().toDouble(trimmed, &ok);
    if (!ok)
        value = trimmed.toDouble(&ok);
    return ok && std::isfinite(value);
}

bool TextToDate(const QString &text, QDate &value)
{
    static const char *const formats[] = {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd", "dd/MM/yyyy"};
    for (const char *format : formats) {
        value = QDate::fromString(text.trimmed(), QLatin1String(format));
        if (value.isValid())
            return true;
    }
    return false;
}

bool TextToTime(const QString &text, QTime &value)
{
    static const char *const formats[] = {"H:mm:ss", "H:mm", "H:mm:ss.zzz"};
    for (const char *format : formats) {
        value = QTime::fromString(text.trimmed(), QLatin1String(format));
        if (value.isValid())
            return true;
    }
    return false;
}

bool TextToDateTime(const QString &text, QDateTime &value)
{
    const QString trimmed = text.trimmed();
    const qsizetype blank = trimmed.indexOf(QLatin1Char(' '));
    QDate date;
    if (blank < 0) {
        if (!TextToDate(trimmed, date))
            return false;
        value = QDateTime(date, QTime(0, 0));
        return true;
    }
    QTime time;
    if (!TextToDate(trimmed.left(blank), date) || !TextToTime(trimmed.mid(blank + 1), time))
        return false;
    value = QDateTime(date, time);
    return true;
}

QDateTime DateTimeFromNumber(double days)
{
    const double whole = std::floor(days);
    const qint64 ms = qint64(std::llround((days - whole) * 86400000.0));
    return QDateTime(kDelphiEpoch.addDays(qint64(whole)), QTime(0, 0)).addMSecs(ms);
}

double DateTimeToNumber(const QDateTime &value)
{
    return double(kDelphiEpoch.daysTo(value.date())) + value.time().msecsSinceStartOfDay() / 86400000.0;
}

} // namespace FieldText
