#include "server/SelectText.h"

#include "ora/OraSql.h"

#include <QRegularExpression>

namespace {

bool Refuse(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return false;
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
    bool closed = true;
    QString plain = BlankOraSqlLiterals(sql, &closed);
    if (!closed)
        return Refuse(why, QStringLiteral("unterminated quote or comment"));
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
