/*
 * Builds the two-line text of a server refusal and, for a shown error, finds the ORA-20xxx prefix,
 * splits what follows into lines and answers the first line, or the second for English.
 */
#include "rtl/ServerRefusal.h"

#include <QRegularExpression>
#include <QStringList>

QString ServerRefusalText(const QString &russian, const QString &english)
{
    return russian.trimmed() + QLatin1Char('\n') + english.trimmed();
}

QString UserErrorText(const QString &message, bool russian)
{
    // Callers may put their own "where: " before the server's text.
    static const QRegularExpression refusal(QStringLiteral("(?:^|: )ORA-20\\d{3}: "));
    const QRegularExpressionMatch match = refusal.match(message);
    if (!match.hasMatch())
        return message;
    const QStringList lines = message.mid(match.capturedEnd()).split(QRegularExpression(QStringLiteral("\r\n|\n")));
    const QString first = lines.value(0).trimmed();
    // A second line that starts with ORA- is a call-stack line, so there is no English reason and
    // English falls back to the first line.
    const QString second = lines.size() > 1 && !lines[1].startsWith(QLatin1String("ORA-")) ? lines[1].trimmed() : QString();
    if (russian || second.isEmpty())
        return first;
    return second;
}
