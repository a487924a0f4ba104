#pragma once
// Refusals of the server packages. A refusal is a user-defined server error
// (ORA-20000 .. ORA-20999) whose text holds the reason twice, in Russian on
// the first line and in English on the next:
//
//     ORA-20001: Адрес не помещается: 120 знаков, допустимо 100
//     The address does not fit: 120 characters, at most 100
//     ORA-06512: at "QEL.QEL_CLIENT_PACK.UPD_EMAIL"
//
// The server adds the first prefix and the call-stack lines; a window shows
// the user only the line of the user's language.

#include <QString>

// The text of a refusal as the server procedure raises it.
QString ServerRefusalText(const QString &russian, const QString &english);

// The text a user reads for an error message: a server refusal gives its
// reason in the language asked for (Russian when it has no English line),
// without the "ORA-" prefix, the callers' prefixes before it and the
// call-stack lines; any other message is answered unchanged.
QString UserErrorText(const QString &message, bool russian);
