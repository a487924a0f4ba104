#include "server/SelectText.h"

#include <QRegularExpression>

namespace {

bool Refuse(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return false;
}

// The text with literals, quoted names and comments blanked out, so that what is
// left can be searched for separators and words.
bool BlankOutQuoted(const QString &sql, QString &plain, QString *why)
{
    plain = sql;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype start = i++;
            while (i < n) {
                if (sql.at(i) == c) {
                    if (i + 1 < n && sql.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            if (i >= n)
                return Refuse(why, QStringLiteral("unterminated quote"));
            for (qsizetype k = start; k <= i; ++k)
                plain[k] = QLatin1Char(' ');
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                plain[i++] = QLatin1Char(' ');
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                return Refuse(why, QStringLiteral("unterminated comment"));
            for (qsizetype k = i; k < end + 2; ++k)
                plain[k] = QLatin1Char(' ');
            i = end + 2;
        } else {
            ++i;
        }
    }
    return true;
}

} // namespace

QString WithoutTrailingSemicolon(const QString &sql)
{
    QString text = sql.trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text = text.chopped(1).trimmed();
    return text;
}

bool IsSingleSelect(const QString &sql, QString *why)
{
    QString plain;
    if (!BlankOutQuoted(sql, plain, why))
        return false;
    plain = WithoutTrailingSemicolon(plain);
    const QString head = plain.section(QRegularExpression(QStringLiteral("[\\s(]")), 0, 0, QString::SectionSkipEmpty).toUpper();
    if (head != QLatin1String("SELECT") && head != QLatin1String("WITH"))
        return Refuse(why, QStringLiteral("the text is not a SELECT"));
    if (plain.contains(QLatin1Char(';')))
        return Refuse(why, QStringLiteral("the text holds more than one statement"));
    int depth = 0;
    for (const QChar c : plain) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth < 0)
            return Refuse(why, QStringLiteral("unbalanced parentheses"));
    }
    if (depth != 0)
        return Refuse(why, QStringLiteral("unbalanced parentheses"));
    static const QRegularExpression writes(
        QStringLiteral("\\b(INSERT|UPDATE|DELETE|CREATE|DROP|ALTER|ATTACH|DETACH|PRAGMA|VACUUM|REINDEX|"
                       "BEGIN|COMMIT|ROLLBACK|SAVEPOINT|RELEASE)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    if (plain.contains(writes))
        return Refuse(why, QStringLiteral("the text holds a statement word other than SELECT"));
    return true;
}
