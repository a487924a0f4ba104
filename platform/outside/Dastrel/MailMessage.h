#pragma once
// Building one e-mail message in MIME form: multipart/mixed with a text part
// and base64 attachments; subject, display names and attachment names as
// RFC 2047 / RFC 2231 encoded words in the message's charset.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

struct TMailAttachment {
    QString FileName;  // the name shown to the recipient
    QByteArray Data;
};

struct TMailMessage {
    QString Charset = QStringLiteral("Windows-1251"); // for subject, names and body
    QString FromAddress;
    QString FromName;
    QString Organization;
    QString Mailer;
    QStringList To;
    QStringList Cc;
    QString Subject;
    QString Body;
    QList<TMailAttachment> Attachments;
    QDateTime Date;      // now when not set
    QString MessageId;   // made from a random id and the sender's domain when empty
};

// The charset a message is written in: the one asked for when it can hold
// every text of the message, else UTF-8 (so no character turns into '?').
QString EffectiveMailCharset(const TMailMessage &message);

// Encodes bytes of text in a charset ("Windows-1251", "UTF-8", "CP866", ...).
QByteArray EncodeInCharset(const QString &text, const QString &charset);

// "=?charset?B?...?=" words for a header, folded so no line exceeds 76
// characters; ASCII-only text is returned as it is.
QByteArray EncodeHeaderWords(const QString &text, const QString &charset);

// The whole message, lines ending in CRLF, ready for SMTP DATA.
QByteArray BuildMimeMessage(const TMailMessage &message);
