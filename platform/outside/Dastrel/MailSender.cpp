#include "Dastrel/MailSender.h"

#include "Dastrel/Dastrel.h"
#include "Dastrel/MailAddress.h"
#include "Dastrel/MailMessage.h"
#include "Dastrel/SmtpTransport.h"
#include "Dastrel/ZipPack.h"
#include "Pelmora/Pelmora.h"
#include "vcl/Classes.h"

#include <QFile>
#include <QFileInfo>

namespace {

TMailReportHook &ReportHook()
{
    static TMailReportHook hook;
    return hook;
}

TMailAttachHook &AttachHook()
{
    static TMailAttachHook hook;
    return hook;
}

// The reason why one of the addresses cannot go into the dialogue, or an
// empty text.
QString RefusedAddress(const QStringList &lines)
{
    for (const QString &line : lines) {
        const QString fault = MailAddressesFault(line);
        if (!fault.isEmpty())
            return fault;
    }
    return QString();
}

// The file to attach for each queued file: the file itself, else its copy.
QStringList FilesToAttach(const TMailJob &job, QStringList &missing)
{
    QStringList files;
    for (const QString &file : job.Files) {
        if (QFileInfo(file).isFile()) {
            files << file;
            continue;
        }
        const QString name = QFileInfo(file).fileName();
        bool found = false;
        for (const QString &copy : job.Copies) {
            if (QFileInfo(copy).fileName().compare(name, Qt::CaseInsensitive) == 0 && QFileInfo(copy).isFile()) {
                files << copy;
                found = true;
                break;
            }
        }
        if (!found)
            missing << file;
    }
    return files;
}

QString ReadAttachments(const QStringList &files, QList<TMailAttachment> &attachments)
{
    for (const QString &file : files) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read \"%1\"").arg(file);
        attachments << TMailAttachment{QFileInfo(file).fileName(), f.readAll()};
    }
    return QString();
}

TMailSendResult SendOne(const TSMTPConnectInfo &connection, const TEMailMessageComInfo &common,
                        const TEMailMessageToInfo &to, const TMailJob &job, const QString &archivePath)
{
    TMailSendResult result;
    result.Address = job.Address;
    const QStringList recipients = SplitMailAddresses(job.Address);
    if (recipients.isEmpty()) {
        result.Error = RusEng(QStringLiteral("нет адреса"), QStringLiteral("no address"));
        return result;
    }
    result.Error = RefusedAddress({job.Address, to.CopyAddress, common.FromAddress});
    if (!result.Error.isEmpty())
        return result;
    QStringList missing;
    const QStringList files = FilesToAttach(job, missing);
    result.Files = files;
    if (!missing.isEmpty()) {
        result.Error = QStringLiteral("file not found: %1").arg(missing.join(QStringLiteral(", ")));
        return result;
    }
    if (files.isEmpty()) {
        result.Error = QStringLiteral("no files");
        return result;
    }

    TMailMessage message;
    message.Charset = common.Charset;
    message.FromAddress = common.FromAddress;
    message.FromName = common.SenderName;
    message.Organization = common.SenderFirm;
    message.Mailer = connection.Mailer;
    message.To = recipients;
    message.Cc = SplitMailAddresses(to.CopyAddress);
    message.Subject = to.Subject;
    message.Body = to.Body;

    // The archive is this job's own, built in memory: what is sent is exactly
    // what was packed, whatever another send does in the same folder.
    if (!archivePath.isEmpty()) {
        TMailAttachment archive{QFileInfo(archivePath).fileName(), {}};
        result.Error = PackFilesToZip(files, archive.Data);
        if (!result.Error.isEmpty())
            return result;
        message.Attachments << archive;
    } else {
        result.Error = ReadAttachments(files, message.Attachments);
        if (!result.Error.isEmpty())
            return result;
    }
    if (AttachHook())
        AttachHook()(job);

    result.Error = SmtpSend(connection, common.FromAddress, recipients + message.Cc, BuildMimeMessage(message));
    result.Sent = result.Error.isEmpty();
    return result;
}

} // namespace

int TMailSendReport::SentCount() const
{
    return static_cast<int>(std::count_if(Results.cbegin(), Results.cend(), [](const auto &r) { return r.Sent; }));
}

int TMailSendReport::FailedCount() const
{
    return static_cast<int>(Results.size()) - SentCount();
}

QStringList TMailSendReport::Lines() const
{
    QStringList lines;
    if (!Problem.isEmpty())
        lines << Problem;
    for (const TMailSendResult &r : Results) {
        if (r.Sent)
            lines << RusEng(QStringLiteral("%1: отправлено (файлов: %2)"), QStringLiteral("%1: sent (files: %2)"))
                         .arg(ShownMailText(r.Address), QString::number(r.Files.size()));
        else if (r.Error.isEmpty())
            lines << RusEng(QStringLiteral("%1: НЕ ОТПРАВЛЕНО"), QStringLiteral("%1: NOT SENT")).arg(ShownMailText(r.Address));
        else
            lines << RusEng(QStringLiteral("%1: НЕ ОТПРАВЛЕНО: %2"), QStringLiteral("%1: NOT SENT: %2"))
                         .arg(ShownMailText(r.Address), r.Error);
        for (const QString &f : r.Files)
            lines << QStringLiteral("    ") + f;
    }
    for (const QString &folder : Skipped)
        lines << SkippedMailFolderText(folder);
    if (!Queued.isEmpty()) {
        lines << RusEng(QStringLiteral("Остаются в очереди на отправку:"), QStringLiteral("Still queued for sending:"));
        for (const QString &address : Queued)
            lines << QStringLiteral("    ") + ShownMailText(address);
    }
    return lines;
}

QStringList SplitFileCommaText(const QString &commaText)
{
    QStringList out;
    QString current;
    bool quoted = false;
    auto flush = [&] {
        const QString item = current.trimmed();
        if (!item.isEmpty())
            out << item;
        current.clear();
    };
    for (qsizetype i = 0; i < commaText.size(); ++i) {
        const QChar c = commaText.at(i);
        if (c == QLatin1Char('"')) {
            if (quoted && i + 1 < commaText.size() && commaText.at(i + 1) == QLatin1Char('"')) {
                current += c;
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == QLatin1Char(',') && !quoted) {
            flush();
        } else {
            current += c;
        }
    }
    flush();
    return out;
}

QList<TMailJob> MailJobsFromLists(const TStrings *addresses, const TStrings *copies)
{
    QList<TMailJob> jobs;
    if (!addresses)
        return jobs;
    for (int i = 0; i < addresses->Count(); ++i) {
        TMailJob job;
        job.Address = addresses->Get(i).trimmed();
        job.Files = SplitFileCommaText(addresses->GetObject(i).toString());
        if (copies) {
            const int at = copies->IndexOf(addresses->Get(i));
            if (at >= 0)
                job.Copies = SplitFileCommaText(copies->GetObject(at).toString());
        }
        jobs << job;
    }
    return jobs;
}

TMailSendReport SendMailJobs(const TSMTPConnectInfo &connection, const TEMailMessageComInfo &common,
                             const TEMailMessageToInfo &to, const QList<TMailJob> &jobs, const QString &archivePath)
{
    TMailSendReport report;
    // Without a server nothing can go: that is said once, not for each address.
    if (connection.Host.trimmed().isEmpty()) {
        report.Problem = MailServerNotSetText();
        for (const TMailJob &job : jobs)
            report.Results << TMailSendResult{job.Address, {}, false, {}};
        return report;
    }
    for (const TMailJob &job : jobs)
        report.Results << SendOne(connection, common, to, job, archivePath);
    return report;
}

QString SkippedMailFolderText(const QString &folderName)
{
    return RusEng(QStringLiteral("Папка \"%1\" не отправлена: по её имени нельзя узнать адрес получателя"),
                  QStringLiteral("Folder \"%1\" was not sent: its name does not tell the recipient's address"))
        .arg(ShownMailText(folderName));
}

QString MailServerNotSetText()
{
    return RusEng(QStringLiteral("Почтовый сервер (SMTP) не задан, письма не отправлены. Он задаётся в файле настроек: "
                                 "раздел [E-MAIL], ключ Srv."),
                  QStringLiteral("The mail server (SMTP) is not set, no mail was sent. It is set in the settings file: "
                                 "section [E-MAIL], key Srv."));
}

TMailAttachHook SetMailAttachHook(TMailAttachHook hook)
{
    return std::exchange(AttachHook(), std::move(hook));
}

TMailReportHook SetMailReportHook(TMailReportHook hook)
{
    return std::exchange(ReportHook(), std::move(hook));
}

void ShowMailReport(const TMailSendReport &report)
{
    if (ReportHook()) {
        ReportHook()(report);
        return;
    }
    TStringList lines(report.Lines());
    ShowFileList1(&lines, RusEng(QStringLiteral("Результат отправки почты"), QStringLiteral("Mail sending result")));
}
