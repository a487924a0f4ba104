#pragma once
// The sending dialog for the prepared files of a folder. Folder kind 1 (the
// per-address e-mail folder): every subfolder is named after an address and
// holds that address's files (at any depth). Folder kind 0 (the send folder):
// the files lying in the folder go to the address typed in the dialog.
// The dialog (form DastrelEMailForm) shows the jobs, lets the user change
// subject and text, pack into Reports.zip and delete the sent files; Send
// mails them through the mail sender and shows its report.

#include "Dastrel/MailRecords.h"
#include "Dastrel/MailSender.h"

// The jobs found in a folder of that kind (kind 0: one job with an empty address).
QList<TMailJob> CollectFolderJobs(const QString &folder, int folderKind);

void RunEMailDialog(const QString &folder, int folderKind, const TSMTPConnectInfo &connection,
                    const TEMailMessageComInfo &common, const TEMailMessageToInfo &to, bool toPack, bool recyClear);
