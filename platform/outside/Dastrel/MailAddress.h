#pragma once
// The one check of an e-mail address, used alike by the address dialogs, by
// the run that queues reports under a client's address and by the mail
// sender: a name, "@" and a domain, as a mail server takes them (RFC 5321
// dot-atom local part, domain labels of letters, digits and hyphens; letters
// of any script, for international addresses).

#include <QString>
#include <QStringList>

// Whether a text holds a control character (a line break among them): such
// a text never reaches the SMTP dialogue.
bool HasControlChar(const QString &text);

// A text as a message shows it: a control character by its code, so that a
// message line stays one line.
QString ShownMailText(const QString &text);

// The addresses of one line: split at ';', ',' and blanks, empty parts left out.
QStringList SplitMailAddresses(const QString &line);

// Why the text cannot be one e-mail address, in the user's language; empty
// when it can be.
QString MailAddressFault(const QString &address);

// The fault of the first address of a line that has one; empty when every
// address of the line can be one. A control character anywhere in the line
// is a fault, even between addresses.
QString MailAddressesFault(const QString &line);
