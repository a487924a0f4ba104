#pragma once
// The mail sender: one message per address with that address's report
// files attached (or packed into one archive, when an archive name is given:
// the attachment takes that name's file name, Reports.zip; the archive is
// built in memory for each message and never written to disk), sent over
// SMTP; the outcome per address is reported.
//
// The address list of the exported procedures is a string list with one
// address per line; the line's object is a QString holding the comma text of
// that address's files (the role of a TStringObject). The copies list has the
// same shape: per address, the copies of its files kept by the caller; a copy
// stands in for a file that no longer exists where it was queued.

#include "Dastrel/MailAddress.h"
#include "Dastrel/MailRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TStrings;

struct TMailJob {
    QString Address;     // one line of the address list; may hold several addresses split by ';' or ','
    QStringList Files;
    QStringList Copies;
};

struct TMailSendResult {
    QString Address;
    QStringList Files;   // what was attached (the archive's content when packed)
    bool Sent = false;
    QString Error;       // why it was not sent
};

struct TMailSendReport {
    QList<TMailSendResult> Results;
    // The addresses the caller keeps queued for a later send (filled by the
    // caller before the report is shown).
    QStringList Queued;
    // Why nothing could be sent at all (no server set), said once; the
    // addresses are then listed as not sent without a reason of their own.
    QString Problem;
    // The folders left out of a folder's send because their names tell no
    // address (filled by the caller).
    QStringList Skipped;
    int SentCount() const;
    int FailedCount() const;
    // The problem, if any; then one line per address: "address: sent (n files)"
    // or "address: NOT SENT: reason", followed by its files, indented; then the
    // folders left out, if any; then the addresses still queued, if any.
    QStringList Lines() const;
};

// Splits a comma text of file names (names with blanks or commas in double quotes).
QStringList SplitFileCommaText(const QString &commaText);

// The jobs of the address list and the copies list (the latter may be null).
QList<TMailJob> MailJobsFromLists(const TStrings *addresses, const TStrings *copies);

// Sends every job and returns the report (nothing is shown).
TMailSendReport SendMailJobs(const TSMTPConnectInfo &connection, const TEMailMessageComInfo &common,
                             const TEMailMessageToInfo &to, const QList<TMailJob> &jobs,
                             const QString &archivePath);

// The text said when the connection names no mail server, in the user's language.
QString MailServerNotSetText();

// The text said of a folder left out of a folder's send because its name
// tells no address, in the user's language.
QString SkippedMailFolderText(const QString &folderName);

// Called for each job once its message's attachments are ready, just before
// the message goes to the server (tests start a second send there). Returns
// the previous hook.
using TMailAttachHook = std::function<void(const TMailJob &)>;
TMailAttachHook SetMailAttachHook(TMailAttachHook hook);

// Where a report goes when the sender has finished. Without a hook it is
// shown in the file-list window. Returns the previous hook.
using TMailReportHook = std::function<void(const TMailSendReport &)>;
TMailReportHook SetMailReportHook(TMailReportHook hook);
void ShowMailReport(const TMailSendReport &report);
