#include "Dastrel/MailFolder.h"

namespace {

// The characters written by their code: those a file name cannot hold, and
// the opening bracket that starts a code.
bool IsWrittenByCode(QChar c)
{
    static const QString kCoded = QStringLiteral("\"*/:<>?[\\]|(");
    return c.unicode() < 32 || c.unicode() == 127 || kCoded.contains(c);
}

QString Code(QChar c)
{
    return QStringLiteral("(%1)").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString MailFolderName(const QString &address)
{
    if (address == QLatin1String(".") || address == QLatin1String(".."))
        return QString(address).replace(QLatin1Char('.'), Code(QLatin1Char('.')));
    QString name;
    name.reserve(address.size());
    for (const QChar c : address)
        name += IsWrittenByCode(c) ? Code(c) : QString(c);
    return name;
}

bool MailFolderAddress(const QString &folderName, QString &address)
{
    address.clear();
    QString decoded;
    for (qsizetype i = 0; i < folderName.size(); ++i) {
        const QChar c = folderName.at(i);
        if (c != QLatin1Char('(')) {
            decoded += c;
            continue;
        }
        bool ok = false;
        const int code = folderName.mid(i + 1, 2).toInt(&ok, 16);
        if (!ok || i + 3 >= folderName.size() || folderName.at(i + 3) != QLatin1Char(')'))
            return false;
        decoded += QChar(code);
        i += 3;
    }
    // Only the name this program makes for the address reads back: any other
    // spelling of the same text (lower-case digits, a code for a plain
    // character) names no address.
    if (MailFolderName(decoded) != folderName)
        return false;
    address = decoded;
    return true;
}
