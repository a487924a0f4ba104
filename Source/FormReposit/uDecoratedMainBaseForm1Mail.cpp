// TDecoratedMainBaseForm_1: the e-mail queue of the deliverable, sending it,
// the sending dialog for a folder and closing with queued jobs.
#include "uDecoratedMainBaseForm1.h"

#include "uComFormGFG.h"
#include "uDastrelInt.h"
#include "uFilesForEMail.h"
#include "uFormRepositSettings.h"
#include "uINIConfig.h"
#include "uLongPathFilesFunctions.h"
#include "uLongPathFunctions.h"

#include "Dastrel/Dastrel.h"
#include "Dastrel/MailSender.h"
#include "OvxComponents/MenuOpener.h"
#include "OvxComponents/ReportSettings.h"
#include "Pelmora/Pelmora.h"
#include "rtl/Format.h"
#include "rtl/HostPaths.h"
#include "vcl/ActnList.h"
#include "vcl/Buttons.h"
#include "vcl/Classes.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Menus.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool FileExistsFor(const QString &file)
{
    return UsesPlainFileFunctions() ? QFileInfo::exists(file) : LongFileExists(file);
}

QString QuotedCommaText(const QStringList &files)
{
    QStringList quoted;
    for (const QString &file : files)
        quoted << QStringLiteral("\"") + file + QStringLiteral("\"");
    return quoted.join(QLatin1Char(','));
}

bool IsDateFolderName(const QString &name)
{
    return name.size() == 10 && QDate::fromString(name, QStringLiteral("yyyy-MM-dd")).isValid();
}

// Deletes a prepared report of the address, then the folders of the send
// folder that held it when they are left empty: its day's folder
// (<address folder>/<date>) and the address's folder. A folder that still
// holds anything stays, and so does every folder not made for the address.
void DeletePreparedFile(const QString &address, const QString &file)
{
    QFile::remove(file);
    const QString key = EMailFolderKey(address);
    const QFileInfo folder(QFileInfo(file).absolutePath());
    const QString parent = folder.absolutePath();
    if (IsDateFolderName(folder.fileName())) {
        const bool inAddressFolder = !key.isEmpty() && QFileInfo(parent).fileName() == key;
        if (!QDir().rmdir(folder.absoluteFilePath()) || !inAddressFolder)
            return;
        QDir().rmdir(parent);
        return;
    }
    if (!key.isEmpty() && folder.fileName() == key)
        QDir().rmdir(folder.absoluteFilePath());
}

// Deletes every queued report with the folders it leaves empty, and empties the queue.
void DeleteQueuedReports()
{
    TFilesForEMail &queue = FilesForEMail();
    for (int i = 0; i < queue.Count(); ++i)
        for (const QString &file : queue.FileList(i))
            DeletePreparedFile(queue.GetAddress(i), file);
    queue.Clear();
}

// Without a mail server nothing can be sent: what the user is told then,
// once, with the settings file in use and the key that names the server;
// empty when a server is set.
QString MissingMailServerText(const TSMTPConnectInfo &smtp)
{
    if (!smtp.Host.trimmed().isEmpty())
        return QString();
    return RusEng(QStringLiteral("Почтовый сервер (SMTP) не задан, письма не отправлены.\r\n"
                                 "Укажите его в файле настроек \"%1\": раздел [E-MAIL], ключ Srv."),
                  QStringLiteral("The mail server (SMTP) is not set, no mail was sent.\r\n"
                                 "Set it in the settings file \"%1\": section [E-MAIL], key Srv."))
        .arg(QDir::toNativeSeparators(SettingsIniFileName()));
}

// Starts the mail sender; with long-path support each address's files are
// first copied into a dated folder under the report temporary folder.
void RunMailSenderFor(TStringList &addresses, TSMTPConnectInfo &smtp, TEMailMessageComInfo &common,
                      TEMailMessageToInfo &to, const QString &archive)
{
    if (UsesPlainFileFunctions()) {
        uDastrelInt::RunMailSender(&addresses, smtp, common, to, archive);
        return;
    }
    TStringList copies;
    const QString date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    for (int i = 0; i < addresses.Count(); ++i) {
        const QString address = addresses.Get(i);
        const QString key = EMailFolderKey(address);
        const QString folder = key.isEmpty() ? JoinPath({GetRepTempFldr(), date}) : JoinPath({GetRepTempFldr(), key, date});
        QStringList copied;
        bool failed = false;
        for (const QString &file : SplitFileCommaText(addresses.GetObject(i).toString())) {
            const QString target = JoinPath({folder, ExtractFileName(file)});
            if (!LongForceDirectories(folder) || !LongCopyFile(file, target, false)) {
                failed = true;
                break;
            }
            copied << target;
        }
        // A failed copy leaves that address without copies; the others go on.
        if (!failed)
            copies.AddObject(address, TStringObject(QuotedCommaText(copied)).AsObject());
    }
    uDastrelInt::RunMailSenderEx(&addresses, smtp, common, to, archive, &copies);
}

} // namespace

void TDecoratedMainBaseForm_1::PrepareByEmail()
{
    QEL_ASSERT(!m_mailPrepared, QStringLiteral("TDecoratedMainBaseForm_1.PrepareByEmail: Reexecution PrepareByEmail!"));
    m_smtp = TSMTPConnectInfo();
    m_mailCommon = TEMailMessageComInfo();
    m_mailTo = TEMailMessageToInfo();
    m_mailPrepared = true;
}

void TDecoratedMainBaseForm_1::UnPrepareByEmail()
{
    QEL_ASSERT(m_mailPrepared,
               QStringLiteral("TDecoratedMainBaseForm_1.UnPrepareByEmail: Reexecution UnPrepareByEmail!"));
    m_smtp = TSMTPConnectInfo();
    m_mailCommon = TEMailMessageComInfo();
    m_mailTo = TEMailMessageToInfo();
    m_mailPrepared = false;
}

void TDecoratedMainBaseForm_1::PrepareSettingsPanel()
{
    ReportSettings1ChangeMode(ReportSettings1);
    ReportSettings1->SetSaveFolder(GetAutoSaveFolder());
    ReportSettings1->SetSendFolder(GetSendRepFldr());
    RestoreReportSettings(Name(), ReportSettings1);
    if (!m_settingsPanelPrepared) {
        m_settingsPanelPrepared = true;
        const auto addSending = [this](TOvxFolderMenu *menu, int kind, auto folderOf) {
            auto *item = new TMenuItem(this);
            item->SetCaption(ResStr(rstrSendingEMail));
            item->SetImageIndex(-1);
            menu->Items()->Add(item);
            item->OnClick = TNotifyEvent(this, [this, kind, folderOf](QObject *) {
                pmenuEMailItemSendClick(folderOf(), kind);
            });
            const TNotifyEvent previous = menu->OnChange;
            menu->OnChange = TNotifyEvent(this, [previous, item, folderOf](QObject *sender) {
                previous(sender);
                item->SetEnabled(QDir(folderOf()).exists());
            });
        };
        addSending(ReportSettings1->EMailFolderMenu(), 1, [this] { return ReportSettings1->EMailFolder(); });
        addSending(ReportSettings1->SendFolderMenu(), 0, [this] { return ReportSettings1->SendFolder(); });
    }
    QVariant shortStyle;
    try {
        GetSetting(Name(), QString(), ReportSettings1->Name(), shortStyle, QString(), gvtBoolean, false);
    } catch (...) {
        shortStyle = false;
    }
    ReportSettings1->SetShortStyle(shortStyle.toBool());
}

void TDecoratedMainBaseForm_1::pmenuEMailItemSendClick(const QString &folderName, int folderKind)
{
    const QString folder = UsesPlainFileFunctions() ? QFileInfo(folderName).absoluteFilePath()
                                                    : ExpandUNCFileNameEx(folderName);
    if (!QDir(folder).exists()) {
        ShowMsg(Format(ResStr(rstr_fmtmsg_FldrNotExstsNotCrtd), {folder}), mbkNotification);
        return;
    }
    PrepareByEmail();
    struct TUnprepare {
        TDecoratedMainBaseForm_1 *form;
        ~TUnprepare() { form->UnPrepareByEmail(); }
    } unprepare{this};
    if (const QString missing = MissingMailServerText(m_smtp); !missing.isEmpty()) {
        ShowMsgCaption(missing, ResStr(rstrSendingEMail), mbkNotification);
        return;
    }
    uDastrelInt::DlgSendingFilesByEMail_A(folder, folderKind, m_smtp, m_mailCommon, m_mailTo, GetToPack(),
                                          GetRecyClear());
}

void TDecoratedMainBaseForm_1::PruneQueue()
{
    TFilesForEMail &queue = FilesForEMail();
    for (int i = queue.Count() - 1; i >= 0; --i) {
        const QStringList files = queue.FileList(i);
        if (files.isEmpty())
            continue;
        const bool anyLeft = std::any_of(files.begin(), files.end(), [](const QString &f) { return FileExistsFor(f); });
        if (!anyLeft)
            queue.Delete(i);
    }
    const bool queued = queue.Count() > 0;
    actSendReports->SetEnabled(queued);
    actSendReports->SetVisible(queued);
    pnlEmailOperation->SetVisible(queued);
}

void TDecoratedMainBaseForm_1::ActionList1Update(TAction *action, bool &handled)
{
    TMainBaseForm::ActionList1Update(action, handled);
    PruneQueue();
}

void TDecoratedMainBaseForm_1::btnByEmailOperationClick(QObject *)
{
    OpenMenuBelow(pmenuByEmailOperation, btnByEmailOperation);
}

void TDecoratedMainBaseForm_1::pmenuEMailItemViewListClick(QObject *)
{
    TFilesForEMail &queue = FilesForEMail();
    TStringList list;
    for (int i = 0; i < queue.Count(); ++i) {
        list.Add(QStringLiteral("\r\n") + Format(ResStr(rstr_fmt_ToAddress), {queue.GetAddress(i)}));
        for (const QString &file : queue.FileList(i))
            list.Add(file);
    }
    ShowFileList1(&list, ResStr(rstr_stt_PreparedForSending));
}

void TDecoratedMainBaseForm_1::pmenuEMailItemCancelSendClick(QObject *)
{
    if (AskYesNo(ResStr(rstr_cnf_DelJobsNotDelReports), ResStr(rstrConfirmation)))
        FilesForEMail().Clear();
}

void TDecoratedMainBaseForm_1::pmenuEMailItemDelReportsClick(QObject *)
{
    if (AskYesNo(ResStr(rstr_cnf_DelPreparedReports), ResStr(rstrConfirmation)))
        DeleteQueuedReports();
}

void TDecoratedMainBaseForm_1::actSendReportsExecute(QObject *)
{
    if (AskYesNo(ResStr(rstr_cnf_SentPreparedReports), ResStr(rstrConfirmation)))
        SendPreparedReports();
}

void TDecoratedMainBaseForm_1::SendPreparedReports()
{
    PrepareByEmail();
    struct TCleanUp {
        TDecoratedMainBaseForm_1 *form;
        ~TCleanUp()
        {
            form->UnPrepareByEmail();
            form->m_sendFolder.clear();
        }
    } cleanUp{this};
    TFilesForEMail &queue = FilesForEMail();
    TStringList addresses;
    for (int i = 0; i < queue.Count(); ++i) {
        QStringList files = queue.FileList(i);
        if (files.isEmpty())
            continue;
        files.erase(std::remove_if(files.begin(), files.end(), [](const QString &f) { return !FileExistsFor(f); }),
                    files.end());
        if (!files.isEmpty())
            addresses.AddObject(queue.GetAddress(i), TStringObject(QuotedCommaText(files)).AsObject());
    }
    if (addresses.Count() == 0) {
        ShowMsgCaption(ResStr(rstrNothingToSend), ResStr(rstrJobsStackOfSending), mbkNotification);
        queue.Clear();
        return;
    }
    // The queue stays for a send once the server is set.
    if (const QString missing = MissingMailServerText(m_smtp); !missing.isEmpty()) {
        ShowMsgCaption(missing, ResStr(rstrJobsStackOfSending), mbkNotification);
        return;
    }
    // With no run since the window opened, the archive goes to the panel's send folder.
    const QString sendFolder = m_sendFolder.isEmpty() ? ReportSettings1->SendFolder() : m_sendFolder;
    const QString archive = IncludeTrailingPathDelimiter(sendFolder) + QStringLiteral("Reports.zip");

    // The sender reports per address; only the addresses it sent leave the queue.
    // Its report, with the addresses that stay queued, is then shown to the user
    // (or handed to a catcher that was set before, as the scripted host sets one).
    TMailSendReport report;
    bool reported = false;
    {
        const TMailReportHook previous = SetMailReportHook([&](const TMailSendReport &r) {
            report = r;
            reported = true;
        });
        struct THookBack {
            TMailReportHook hook;
            ~THookBack() { SetMailReportHook(hook); }
        } hookBack{previous};
        RunMailSenderFor(addresses, m_smtp, m_mailCommon, m_mailTo, archive);
    }
    if (!reported)
        return;
    // What was delivered leaves the queue and, with RecyClear, the send
    // folder too, so that a later send of the folder does not mail it again.
    const bool recyClear = GetRecyClear();
    for (const TMailSendResult &result : report.Results) {
        if (!result.Sent)
            continue;
        queue.Delete(queue.IndexOf(result.Address));
        if (recyClear)
            for (const QString &file : result.Files)
                DeletePreparedFile(result.Address, file);
    }
    for (int i = 0; i < queue.Count(); ++i)
        report.Queued << queue.GetAddress(i);
    ShowMailReport(report);
}

void TDecoratedMainBaseForm_1::AddFileForEMail(const QString &fileName)
{
    // The job carries the address itself, not the name of its folder.
    QString address;
    GetEMailAddress(address);
    FilesForEMail().Add(address, fileName);
}

void TDecoratedMainBaseForm_1::AddFilesForEMail(const QStringList &files, const QStringList &addresses)
{
    for (int i = 0; i < files.size() && i < addresses.size(); ++i)
        FilesForEMail().Add(addresses[i], files[i]);
}

void TDecoratedMainBaseForm_1::SetEMailModeAllowed(bool allowed)
{
    ReportSettings1->SetModeAllowed(rmdByEmail, allowed);
}

void TDecoratedMainBaseForm_1::FormCloseQuery(QObject *sender, bool &canClose)
{
    TMainBaseForm::FormCloseQuery(sender, canClose);
    if (!canClose)
        return;
    if (m_running) {
        canClose = false;
        return;
    }
    TFilesForEMail &queue = FilesForEMail();
    if (queue.Count() == 0)
        return;
    TMessageBoxRequest request;
    request.Parent = Widget();
    request.Caption = ResStr(rstrJobsStackOfSending);
    request.Text = Format(ResStr(rstr_fmtmsg_JobsCountOfSending1), {QString::number(queue.Count())}) +
                   QStringLiteral("\r\n") + ResStr(rstr_cnf_DelJobsNotDelReports1);
    request.Icon = TMsgIcon::Question;
    request.Buttons = TMsgButtons::YesNoCancel;
    // Enter neither closes nor deletes the prepared reports, as Escape.
    request.DefaultThird = true;
    switch (ShowMessageBox(request)) {
    case IDYES:
        DeleteQueuedReports();
        break;
    case IDNO:
        break;
    default:
        canClose = false;
        break;
    }
}
