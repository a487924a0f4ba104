#include "Dastrel/MailAddress.h"

#include "Pelmora/Pelmora.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr qsizetype MaxAddress = 254;
constexpr qsizetype MaxLocalPart = 64;
constexpr qsizetype MaxDomain = 253;
constexpr qsizetype MaxLabel = 63;

// A character of an unquoted local part besides letters and digits.
bool IsLocalSymbol(QChar c)
{
    static const QString symbols = QStringLiteral("!#$%&'*+-/=?^_`{|}~");
    return symbols.contains(c);
}

bool IsLocalPart(const QString &local)
{
    if (local.isEmpty() || local.size() > MaxLocalPart)
        return false;
    const QStringList atoms = local.split(QLatin1Char('.'));
    return std::all_of(atoms.cbegin(), atoms.cend(), [](const QString &atom) {
        return !atom.isEmpty() &&
               std::all_of(atom.cbegin(), atom.cend(), [](QChar c) { return c.isLetterOrNumber() || IsLocalSymbol(c); });
    });
}

bool IsDomainLabel(const QString &label)
{
    if (label.isEmpty() || label.size() > MaxLabel || label.front() == QLatin1Char('-') ||
        label.back() == QLatin1Char('-'))
        return false;
    return std::all_of(label.cbegin(), label.cend(),
                       [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('-'); });
}

bool IsDomain(const QString &domain)
{
    if (domain.isEmpty() || domain.size() > MaxDomain)
        return false;
    const QStringList labels = domain.split(QLatin1Char('.'));
    return std::all_of(labels.cbegin(), labels.cend(), IsDomainLabel);
}

} // namespace

bool HasControlChar(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 32 || c.unicode() == 127; });
}

QString ShownMailText(const QString &text)
{
    QString shown;
    for (const QChar c : text)
        shown += HasControlChar(QString(c)) ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                                            : QString(c);
    return shown;
}

QStringList SplitMailAddresses(const QString &line)
{
    static const QRegularExpression separators(QStringLiteral("[;, ]+"));
    QStringList out;
    for (const QString &part : line.split(separators, Qt::SkipEmptyParts)) {
        const QString address = part.trimmed();
        if (!address.isEmpty())
            out << address;
    }
    return out;
}

QString MailAddressFault(const QString &address)
{
    if (HasControlChar(address))
        return RusEng(QStringLiteral("адрес \"%1\" содержит управляющий символ"),
                      QStringLiteral("the address \"%1\" holds a control character"))
            .arg(ShownMailText(address));
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    const bool valid = at > 0 && address.size() <= MaxAddress && IsLocalPart(address.left(at)) &&
                       IsDomain(address.mid(at + 1));
    if (valid)
        return QString();
    return RusEng(QStringLiteral("\"%1\" не может быть адресом электронной почты (адрес пишется как имя@домен, "
                                 "например ivanov@mail.ru)"),
                  QStringLiteral("\"%1\" cannot be an e-mail address (an address is written name@domain, "
                                 "e.g. ivanov@mail.com)"))
        .arg(address);
}

QString MailAddressesFault(const QString &line)
{
    if (HasControlChar(line))
        return MailAddressFault(line);
    for (const QString &address : SplitMailAddresses(line)) {
        const QString fault = MailAddressFault(address);
        if (!fault.isEmpty())
            return fault;
    }
    return QString();
}
