#pragma once
// The sending dialog for the prepared files of a folder. In both kinds of
// folder every subfolder is an address's folder, named after the address
// (MailFolderName), as the runs prepare reports in <folder>/<address
// folder>/<date>/: each such folder's files, at any depth and of every day,
// go to its own address in one message. A subfolder whose name tells no
// address (one this program did not make, or whose address could not be
// one) is left out and named, in the dialog and in the send's report; the
// address is never guessed. Folder kind 0 (the send folder): the files lying
// in the folder itself go to the address typed in the dialog. Kind 1 (the
// per-address e-mail folder) has no typed address.
//
// Hidden files (a report still being written) and the archive Reports.zip
// are never sent. With "delete the sent files" (the RecyClear setting) the
// files of every message the server took are deleted, with the folders below
// the address's folder that this leaves empty, so a later send of the folder
// does not mail them again; without it every file stays and a later send
// mails it again.
//
// The dialog (form DastrelEMailForm) shows the jobs, lets the user change
// subject and text, pack into Reports.zip and delete the sent files; Send
// mails them through the mail sender and shows its report.

#include "Dastrel/MailRecords.h"
#include "Dastrel/MailSender.h"

// What a folder of that kind holds to send: the jobs (kind 0: first the
// folder's own files, under an empty address, when it has any), the folder
// each job's files lie under (in the jobs' order) and the subfolders left out.
struct TFolderJobs {
    QList<TMailJob> Jobs;
    QStringList Folders;
    QStringList Skipped;
};
TFolderJobs CollectFolderMailJobs(const QString &folder, int folderKind);
QList<TMailJob> CollectFolderJobs(const QString &folder, int folderKind);

void RunEMailDialog(const QString &folder, int folderKind, const TSMTPConnectInfo &connection,
                    const TEMailMessageComInfo &common, const TEMailMessageToInfo &to, bool toPack, bool recyClear);
