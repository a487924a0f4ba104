#include "Dastrel/EMailDialog.h"

#include "Pelmora/Pelmora.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kArchiveName = QStringLiteral("Reports.zip");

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
        SetClientSize(520, 440);
        Jobs = new TMemo(this, this);
        Jobs->SetName(QStringLiteral("memoJobs"));
        Jobs->SetReadOnly(true);
        Jobs->SetBounds(10, 10, 500, 150);
        auto label = [this](const QString &text, int top) {
            auto *l = new TLabel(this, this);
            l->SetCaption(text);
            l->SetBounds(10, top, 300, 18);
        };
        label(ResStr(rstrElAddr), 166);
        Address = new TEdit(this, this);
        Address->SetName(QStringLiteral("edAddress"));
        Address->SetBounds(10, 184, 500, 24);
        label(RusEng(QStringLiteral("Тема"), QStringLiteral("Subject")), 212);
        Subject = new TEdit(this, this);
        Subject->SetName(QStringLiteral("edSubject"));
        Subject->SetBounds(10, 230, 500, 24);
        label(RusEng(QStringLiteral("Текст письма"), QStringLiteral("Message text")), 258);
        Body = new TMemo(this, this);
        Body->SetName(QStringLiteral("memoBody"));
        Body->SetBounds(10, 276, 500, 90);
        Pack = new TCheckBox(this, this);
        Pack->SetName(QStringLiteral("chkPack"));
        Pack->SetCaption(RusEng(QStringLiteral("Упаковать в Reports.zip"), QStringLiteral("Pack into Reports.zip")));
        Pack->SetBounds(10, 372, 240, 20);
        DeleteSent = new TCheckBox(this, this);
        DeleteSent->SetName(QStringLiteral("chkDeleteSent"));
        DeleteSent->SetCaption(RusEng(QStringLiteral("Удалить отправленные файлы"), QStringLiteral("Delete the sent files")));
        DeleteSent->SetBounds(260, 372, 250, 20);
        auto *send = new TButton(this, this);
        send->SetName(QStringLiteral("btnSend"));
        send->SetCaption(ResStr(rstr_to_Send));
        send->SetModalResult(mrOk);
        send->SetDefault(true);
        send->SetBounds(290, 402, 105, 28);
        auto *cancel = new TButton(this, this);
        cancel->SetName(QStringLiteral("btnCancel"));
        cancel->SetCaption(ResStr(rstr_to_Cancel));
        cancel->SetModalResult(mrCancel);
        cancel->SetCancel(true);
        cancel->SetBounds(405, 402, 105, 28);
    }
};

} // namespace

QList<TMailJob> CollectFolderJobs(const QString &folder, int folderKind)
{
    QList<TMailJob> jobs;
    if (folderKind == 1) {
        const QDir dir(folder);
        for (const QFileInfo &sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            TMailJob job;
            job.Address = sub.fileName();
            job.Files = FilesUnder(sub.absoluteFilePath(), true);
            if (!job.Files.isEmpty())
                jobs << job;
        }
        return jobs;
    }
    TMailJob job;
    job.Files = FilesUnder(folder, false);
    if (!job.Files.isEmpty())
        jobs << job;
    return jobs;
}

void RunEMailDialog(const QString &folder, int folderKind, const TSMTPConnectInfo &connection,
                    const TEMailMessageComInfo &common, const TEMailMessageToInfo &to, bool toPack, bool recyClear)
{
    QList<TMailJob> jobs = CollectFolderJobs(folder, folderKind);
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
            if (folderKind != 1) {
                for (TMailJob &job : jobs)
                    job.Address = form->Address->Text().trimmed();
            }
            const QString archive = form->Pack->Checked() ? QDir(folder).filePath(kArchiveName) : QString();
            const TMailSendReport report = SendMailJobs(connection, common, message, jobs, archive);
            if (form->DeleteSent->Checked()) {
                for (const TMailSendResult &r : report.Results) {
                    if (!r.Sent)
                        continue;
                    for (const TMailJob &job : jobs) {
                        if (job.Address == r.Address)
                            for (const QString &f : job.Files)
                                QFile::remove(f);
                    }
                }
            }
            ShowMailReport(report);
        }
    } catch (...) {
        form->Free();
        throw;
    }
    form->Free();
}
