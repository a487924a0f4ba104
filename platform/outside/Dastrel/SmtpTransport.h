#pragma once
// Sending one prepared message over SMTP with libcurl: port 465 speaks TLS
// from the start (smtps), any other port plain SMTP with STARTTLS whenever
// the server offers it; a user and password are given when the connection
// record asks for authentication, and then only over an encrypted connection
// (except to a server on this machine). Server certificates are verified.

#include "Dastrel/MailRecords.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Returns an empty text on success, else the reason (never the password).
QString SmtpSend(const TSMTPConnectInfo &connection, const QString &from, const QStringList &recipients,
                 const QByteArray &message);
