#include "Dastrel/EMailDialog.h"

#include "Dastrel/MailAddress.h"
#include "Dastrel/MailFolder.h"

#include "Pelmora/Pelmora.h"
#include "vcl/Forms.h"
#include "vcl/Layouts.h"
#include "vcl/StdCtrls.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kArchiveName = QStringLiteral("Reports.zip");

// The files of a folder (with its subfolders when recursive), sorted; hidden
// files, such as a report still being written, and the archive are left out.
QStringList FilesUnder(const QString &folder, bool recursive)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString file = it.next();
        if (QFileInfo(file).fileName().compare(kArchiveName, Qt::CaseInsensitive) != 0)
            files << file;
    }
    files.sort();
    return files;
}

// Removes the folders below root that the deleted file left empty, from its
// own folder upwards; root itself stays, and so does a folder that still holds
// anything.
void RemoveEmptiedFolders(const QString &file, const QString &root)
{
    const QString top = QDir::cleanPath(root);
    QString folder = QFileInfo(file).absolutePath();
    while (folder.startsWith(top + QLatin1Char('/')) && QDir().rmdir(folder))
        folder = QFileInfo(folder).absolutePath();
}

// Deletes the files that went out in a message the server took: each
// result names exactly the files of its own message, so the files of a job
// that was not sent, or of another job to the same address, stay. Result i
// is the result of job i, whose files lie under folder i.
void DeleteSentFiles(const TMailSendReport &report, const QStringList &folders)
{
    for (qsizetype i = 0; i < report.Results.size(); ++i) {
        const TMailSendResult &r = report.Results.at(i);
        if (!r.Sent)
            continue;
        for (const QString &f : r.Files) {
            if (QFile::remove(f))
                RemoveEmptiedFolders(f, folders.value(i));
        }
    }
}

class TDastrelEMailForm : public TForm {
public:
    using TForm::TForm;
    TMemo *Jobs = nullptr;
    TEdit *Address = nullptr;
    TEdit *Subject = nullptr;
    TMemo *Body = nullptr;
    TCheckBox *Pack = nullptr;
    TCheckBox *DeleteSent = nullptr;

protected:
    void CreateComponents() override
    {
        TForm::CreateComponents();
        SetName(QStringLiteral("DastrelEMailForm"));
        SetBorderStyle(bsDialog);
        SetPosition(poScreenCenter);
        Jobs = new TMemo(this, this);
        Jobs->SetName(QStringLiteral("memoJobs"));
        Jobs->SetReadOnly(true);
        Address = new TEdit(this, this);
        Address->SetName(QStringLiteral("edAddress"));
        Subject = new TEdit(this, this);
        Subject->SetName(QStringLiteral("edSubject"));
        Body = new TMemo(this, this);
        Body->SetName(QStringLiteral("memoBody"));
        Pack = new TCheckBox(this, this);
        Pack->SetName(QStringLiteral("chkPack"));
        Pack->SetCaption(RusEng(QStringLiteral("Упаковать в Reports.zip"), QStringLiteral("Pack into Reports.zip")));
        DeleteSent = new TCheckBox(this, this);
        DeleteSent->SetName(QStringLiteral("chkDeleteSent"));
        DeleteSent->SetCaption(RusEng(QStringLiteral("Удалить отправленные файлы"), QStringLiteral("Delete the sent files")));
        auto *send = new TButton(this, this);
        send->SetName(QStringLiteral("btnSend"));
        send->SetCaption(ResStr(rstr_to_Send));
        send->SetModalResult(mrOk);
        send->SetDefault(true);
        auto *cancel = new TButton(this, this);
        cancel->SetName(QStringLiteral("btnCancel"));
        cancel->SetCaption(ResStr(rstr_to_Cancel));
        cancel->SetModalResult(mrCancel);
        cancel->SetCancel(true);

        const auto caption = [this](const QString &name, const QString &text, TControl *control) {
            auto *l = new TLabel(this, this);
            l->SetName(name);
            l->SetCaption(text);
            l->SetFocusControl(control);
            return l;
        };
        QVBoxLayout *column = SetColumnLayout(this);
        AddControl(column, Jobs, 3);
        AddControl(column, caption(QStringLiteral("lblAddress"), ResStr(rstrElAddr), Address));
        AddControl(column, Address);
        AddControl(column, caption(QStringLiteral("lblSubject"), RusEng(QStringLiteral("Тема"), QStringLiteral("Subject")), Subject));
        AddControl(column, Subject);
        AddControl(column, caption(QStringLiteral("lblBody"), RusEng(QStringLiteral("Текст письма"), QStringLiteral("Message text")), Body));
        AddControl(column, Body, 2);
        column->addLayout(MakeRow({Pack, DeleteSent, nullptr}));
        column->addLayout(MakeRow({nullptr, send, cancel}));
        FitToContent(this, 520, 440);
    }
};

} // namespace

TFolderJobs CollectFolderMailJobs(const QString &folder, int folderKind)
{
    TFolderJobs found;
    if (folderKind != 1) {
        TMailJob typed;
        typed.Files = FilesUnder(folder, false);
        if (!typed.Files.isEmpty()) {
            found.Jobs << typed;
            found.Folders << QDir::cleanPath(folder);
        }
    }
    const QDir dir(folder);
    for (const QFileInfo &sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QStringList files = FilesUnder(sub.absoluteFilePath(), true);
        if (files.isEmpty())
            continue;
        QString address;
        if (!MailFolderAddress(sub.fileName(), address) || !MailAddressesFault(address).isEmpty()) {
            found.Skipped << sub.fileName();
            continue;
        }
        found.Jobs << TMailJob{address, files, {}};
        found.Folders << QDir::cleanPath(sub.absoluteFilePath());
    }
    return found;
}

QList<TMailJob> CollectFolderJobs(const QString &folder, int folderKind)
{
    return CollectFolderMailJobs(folder, folderKind).Jobs;
}

void RunEMailDialog(const QString &folder, int folderKind, const TSMTPConnectInfo &connection,
                    const TEMailMessageComInfo &common, const TEMailMessageToInfo &to, bool toPack, bool recyClear)
{
    TFolderJobs found = CollectFolderMailJobs(folder, folderKind);
    QList<TMailJob> &jobs = found.Jobs;
    auto *form = CreateForm<TDastrelEMailForm>();
    form->SetCaption(ResStr(rstrSendingEMail) + QStringLiteral(": ") + QDir::toNativeSeparators(folder));
    QStringList lines;
    for (const TMailJob &job : jobs) {
        if (!job.Address.isEmpty())
            lines << ResStr(rstr_fmt_ToAddress).replace(QStringLiteral("%s"), job.Address);
        for (const QString &f : job.Files)
            lines << QStringLiteral("    ") + QFileInfo(f).fileName();
    }
    if (jobs.isEmpty())
        lines << ResStr(rstrNothingToSend);
    for (const QString &name : found.Skipped)
        lines << SkippedMailFolderText(name);
    form->Jobs->SetLinesList(lines);
    form->Address->SetText(to.ToAddress);
    form->Address->SetEnabled(folderKind != 1);
    form->Subject->SetText(to.Subject);
    form->Body->SetText(to.Body);
    form->Pack->SetChecked(toPack);
    form->DeleteSent->SetChecked(recyClear);
    try {
        if (form->ShowModal() == mrOk && !jobs.isEmpty()) {
            TEMailMessageToInfo message = to;
            message.Subject = form->Subject->Text();
            message.Body = form->Body->Text();
            // The files lying in the send folder itself go to the typed
            // address; every address folder's files to its own address.
            for (TMailJob &job : jobs) {
                if (job.Address.isEmpty())
                    job.Address = form->Address->Text().trimmed();
            }
            // The archive is packed in memory for each message; only its name,
            // Reports.zip, is what the recipient sees.
            const QString archive = form->Pack->Checked() ? QDir(folder).filePath(kArchiveName) : QString();
            TMailSendReport report = SendMailJobs(connection, common, message, jobs, archive);
            report.Skipped = found.Skipped;
            if (form->DeleteSent->Checked())
                DeleteSentFiles(report, found.Folders);
            ShowMailReport(report);
        }
    } catch (...) {
        form->Free();
        throw;
    }
    form->Free();
}
