#include "Dastrel/MailMessage.h"

#include "rtl/CodePage.h"

#include <QFileInfo>
#include <QStringConverter>
#include <QUuid>

namespace {

bool IsAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 126 || (c.unicode() < 32 && c != QLatin1Char('\t')))
            return false;
    }
    return true;
}

QString NormalCharsetName(const QString &charset)
{
    const QString lower = charset.trimmed().toLower();
    if (lower.isEmpty() || lower == QLatin1String("windows-1251") || lower == QLatin1String("cp1251"))
        return QStringLiteral("windows-1251");
    if (lower == QLatin1String("utf-8") || lower == QLatin1String("utf8"))
        return QStringLiteral("utf-8");
    if (lower == QLatin1String("cp866") || lower == QLatin1String("ibm866"))
        return QStringLiteral("ibm866");
    return lower;
}

bool CanHold(const QString &text, const QString &charset)
{
    const QString name = NormalCharsetName(charset);
    if (name == QLatin1String("utf-8"))
        return true;
    if (name == QLatin1String("windows-1251"))
        return CanEncode(text, TCodePage::Windows1251);
    if (name == QLatin1String("ibm866"))
        return CanEncode(text, TCodePage::Cp866);
    QStringEncoder strict(name.toLatin1().constData(), QStringConverter::Flag::Stateless);
    if (!strict.isValid())
        return false;
    const QByteArray bytes = strict.encode(text);
    return !strict.hasError() && !bytes.contains('?') == !text.contains(QLatin1Char('?'));
}

QByteArray Base64Lines(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += 76) {
        out += encoded.mid(i, 76);
        out += "\r\n";
    }
    return out;
}

QByteArray Rfc2231Value(const QString &text, const QString &charset)
{
    const QByteArray bytes = EncodeInCharset(text, charset);
    QByteArray out = charset.toLatin1() + "''";
    out += bytes.toPercentEncoding(QByteArray(), QByteArray("!#$&+-^_`|~."));
    return out;
}

QString DomainOf(const QString &address)
{
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    const QString domain = at >= 0 ? address.mid(at + 1).trimmed() : QString();
    return domain.isEmpty() ? QStringLiteral("localhost") : domain;
}

QByteArray AddressHeader(const QString &name, const QString &address, const QString &charset)
{
    const QByteArray addr = "<" + address.trimmed().toUtf8() + ">";
    if (name.trimmed().isEmpty())
        return addr;
    if (IsAscii(name)) {
        QString quoted = name;
        quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        return "\"" + quoted.toLatin1() + "\" " + addr;
    }
    return EncodeHeaderWords(name, charset) + " " + addr;
}

QByteArray AddressList(const QStringList &addresses)
{
    QByteArray out;
    for (const QString &a : addresses) {
        if (a.trimmed().isEmpty())
            continue;
        if (!out.isEmpty())
            out += ",\r\n ";
        out += "<" + a.trimmed().toUtf8() + ">";
    }
    return out;
}

// Header values come from settings and user input: a line break inside one
// would start a header of its own, so breaks become blanks.
QString OneLine(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

QString BodyWithCrLf(const QString &body)
{
    QString s = body;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    s.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return s;
}

} // namespace

QByteArray EncodeInCharset(const QString &text, const QString &charset)
{
    const QString name = NormalCharsetName(charset);
    if (name == QLatin1String("utf-8"))
        return text.toUtf8();
    if (name == QLatin1String("windows-1251"))
        return EncodeText(text, TCodePage::Windows1251);
    if (name == QLatin1String("ibm866"))
        return EncodeText(text, TCodePage::Cp866);
    QStringEncoder encoder(name.toLatin1().constData());
    if (!encoder.isValid())
        return text.toUtf8();
    return encoder.encode(text);
}

QString EffectiveMailCharset(const TMailMessage &message)
{
    const QString wanted = NormalCharsetName(message.Charset);
    QString all = message.Subject + message.Body + message.FromName + message.Organization;
    for (const TMailAttachment &a : message.Attachments)
        all += a.FileName;
    return CanHold(all, wanted) ? wanted : QStringLiteral("utf-8");
}

QByteArray EncodeHeaderWords(const QString &text, const QString &charset)
{
    const QString line = OneLine(text);
    if (IsAscii(line))
        return line.toLatin1();
    // Each word holds at most 36 bytes of text (48 base64 characters, so "Subject: " and one word fit in 76), split
    // between characters so a multi-byte character is never cut in two.
    const QByteArray prefix = "=?" + charset.toLatin1() + "?B?";
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < line.size(); ++i) {
        qsizetype len = (line.at(i).isHighSurrogate() && i + 1 < line.size()) ? 2 : 1;
        const QByteArray bytes = EncodeInCharset(line.mid(i, len), charset);
        if (!chunk.isEmpty() && chunk.size() + bytes.size() > 36) {
            words << prefix + chunk.toBase64() + "?=";
            chunk.clear();
        }
        chunk += bytes;
        i += len - 1;
    }
    if (!chunk.isEmpty())
        words << prefix + chunk.toBase64() + "?=";
    return words.join("\r\n ");
}

QByteArray BuildMimeMessage(const TMailMessage &message)
{
    const QString charset = EffectiveMailCharset(message);
    const QDateTime date = message.Date.isValid() ? message.Date : QDateTime::currentDateTime();
    const QString messageId = message.MessageId.isEmpty()
        ? QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('@') + DomainOf(message.FromAddress)
        : message.MessageId;
    const QByteArray boundary = "=_qel_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();

    QByteArray out;
    out += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    out += "From: " + AddressHeader(OneLine(message.FromName), OneLine(message.FromAddress), charset) + "\r\n";
    if (!message.Organization.trimmed().isEmpty())
        out += "Organization: " + EncodeHeaderWords(message.Organization, charset) + "\r\n";
    out += "To: " + AddressList(message.To) + "\r\n";
    if (!AddressList(message.Cc).isEmpty())
        out += "Cc: " + AddressList(message.Cc) + "\r\n";
    out += "Subject: " + EncodeHeaderWords(message.Subject, charset) + "\r\n";
    out += "Message-ID: <" + OneLine(messageId).toUtf8() + ">\r\n";
    if (!message.Mailer.trimmed().isEmpty())
        out += "X-Mailer: " + EncodeHeaderWords(message.Mailer, charset) + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
    out += "\r\n";
    out += "This is a multi-part message in MIME format.\r\n";

    out += "--" + boundary + "\r\n";
    out += "Content-Type: text/plain; charset=" + charset.toLatin1() + "\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    out += Base64Lines(EncodeInCharset(BodyWithCrLf(message.Body), charset));

    for (const TMailAttachment &a : message.Attachments) {
        const QString name = OneLine(QFileInfo(a.FileName).fileName());
        const bool zip = name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive);
        out += "--" + boundary + "\r\n";
        out += "Content-Type: " + QByteArray(zip ? "application/zip" : "application/octet-stream") +
               ";\r\n name=\"" + EncodeHeaderWords(name, charset) + "\"\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment;\r\n filename*=" + Rfc2231Value(name, charset) + "\r\n\r\n";
        out += Base64Lines(a.Data);
    }
    out += "--" + boundary + "--\r\n";
    return out;
}
