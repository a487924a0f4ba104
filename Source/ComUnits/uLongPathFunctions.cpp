#include "uLongPathFunctions.h"

#include "rtl/CodePage.h"

#include <QDir>

QString AnsiToWide(const QByteArray &ansi) { return DecodeText(ansi, TCodePage::Windows1251); }

QByteArray WideToAnsi(const QString &wide)
{
    QString unmappable;
    const QByteArray bytes = EncodeText(wide, TCodePage::Windows1251, &unmappable);
    return unmappable.isEmpty() ? bytes : QByteArray();
}

QString LongExpandFileName(const QString &path)
{
    if (path.isEmpty())
        return QString();
    QString full = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    if (path.endsWith(QLatin1Char('/')) && !full.endsWith(QLatin1Char('/')))
        full += QLatin1Char('/');
    return full;
}

QString ExpandUNCFileNameEx(const QString &path)
{
    const QString full = LongExpandFileName(path);
    if (full.size() > 2 && full.at(1) == QLatin1Char(':') && full.at(0).toUpper() >= QLatin1Char('A')
        && full.at(0).toUpper() <= QLatin1Char('Z'))
        return DriveToUNCPath(full);
    return full;
}

QString DriveToUNCPath(const QString &path) { return path; }
