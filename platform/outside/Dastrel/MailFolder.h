#pragma once
// The folder of an e-mail address: prepared reports wait for their
// recipient in a folder named after the address. A folder name is a name,
// never the address: the address's characters that a file name cannot hold
// (" * / : < > ? [ \ ] |, control characters) and "(" are written as "(XX)",
// their code in two hexadecimal digits; "." and ".." become "(2E)" and
// "(2E)(2E)". So no two addresses share a folder, an address without those
// characters keeps its own text as the folder name, and the address can be
// read back from the name.

#include <QString>

// The folder name of an address (empty for an empty address).
QString MailFolderName(const QString &address);

// The address whose folder name this is; false when no address gives this
// name (a name this program did not make, such as a folder of old reports
// whose address characters were replaced).
bool MailFolderAddress(const QString &folderName, QString &address);

