#pragma once
// Sending one prepared message over SMTP with libcurl: port 465 speaks TLS
// from the start (smtps), any other port plain SMTP with STARTTLS whenever
// the server offers it; a user and password are given when the connection
// record asks for authentication, and then only over an encrypted connection
// (except to a server on this machine: a loopback address literal or the
// name localhost). Server certificates are verified.

#include "Dastrel/MailRecords.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Returns an empty text on success, else the reason (never the password).
QString SmtpSend(const TSMTPConnectInfo &connection, const QString &from, const QStringList &recipients,
                 const QByteArray &message);

// Whether the host is this machine for certain: "localhost", an address
// literal in 127.0.0.0/8, or ::1 (also in brackets). Any other name counts as
// the network, whatever it resolves to.
bool IsLoopbackMailHost(const QString &host);

// Host names the transport resolves to fixed addresses, as "name:port:address"
// entries (empty = the system's lookup only). Tests reach the loopback server
// under a name that is not loopback with it.
void SetSmtpResolveOverride(const QStringList &entries);
