/*
 * Builds the plug-in main window: the constructor first checks the host console and takes its
 * session, then the form gets a bottom panel with one Close button and a PARAM_PACK package on the
 * main session. Once the form is created, the window is marked as host-made, publishes its
 * IServiceFormCommands pointer as a property and takes its icon from the deliverable's resources.
 * Closing commits the session and frees host-made windows. Destruction reports the closed service
 * to the host callback and shows an error when the host does not answer OK.
 */
#include "uMainBaseForm.h"

#include "QuillorInterface.h"
#include "uFormGlyphs.h"
#include "uFormRepositSettings.h"
#include "uOvxResLib.h"

#include "Pelmora/Pelmora.h"
#include "ora/OraPackage.h"
#include "ora/OraSession.h"
#include "rtl/Format.h"
#include "vcl/Buttons.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"

#include <QFile>

namespace {

// Runs the console check and hands out the host's session; the base form is
// not built when either fails.
TOraSession *CheckedHostSession()
{
    // Called from the base initialiser, so the console check and the session test happen before
    // TBaseForm is built.
    TMainBaseForm::CheckConsole();
    TOraSession *session = GetHostSession();
    if (!session)
        throw Exception(QStringLiteral("TMainBaseForm.Create: the host gave no database session"));
    return session;
}

} // namespace

QString DigitsFormat(int digits)
{
    // Two digits build the pattern "#,##0.%0.2d", and formatting 0 into it gives "#,##0.00"; zero
    // or negative digits give no fraction part.
    if (digits <= 0)
        return QStringLiteral("#,##0");
    return Format(QStringLiteral("#,##0.%0.") + QString::number(digits) + QStringLiteral("d"), {0});
}

void TMainBaseForm::CheckConsole()
{
    const TConsoleInfo info = GetConsoleInfo();
    // Only a standard console with an accepted version passes. A console of the wrong version gets
    // the versions found and required; anything else gets a bilingual not-a-console message.
    if (info.IsConsole && info.VersionOk)
        return;
    const QString head = QStringLiteral("TMainBaseForm.CheckConsole: ");
    if (info.IsConsole)
        throw Exception(head + ResStr(rstrConsole) + QStringLiteral(": ") + ResStr(rstrCheckVer) +
                        QStringLiteral("\r\n") +
                        Format(ResStr(rstr_fmt_FileVer), {info.FileVerInfo.FileVersion}) + QStringLiteral(";") +
                        Format(ResStr(rstr_fmt_ProductVer), {info.FileVerInfo.ProductVersion}) +
                        QStringLiteral(";") + QStringLiteral("\r\n") +
                        Format(ResStrRu(rstr_fmtmsg_IsNecessaryConsoleFileVer), {info.RequiredVersion}) +
                        QStringLiteral("\r\n"));
    throw Exception(head +
                    RusEng(QStringLiteral("Проверка версии консоли"), QStringLiteral("Check console version")) +
                    QStringLiteral("\r\n") +
                    RusEng(QStringLiteral("\"TMainBaseForm\" - запускается только из стандартной консоли с версией "
                                          "файла не менее 4.0.1.0 !"),
                           QStringLiteral("\"TMainBaseForm\" - is started only from a standard console with the file "
                                          "version of not less than 4.0.1.0!")));
}

// A null service id or icon name becomes an empty string.
TMainBaseForm::TMainBaseForm(const QString &accessMode, THostCallback *hostCallback, const char *serviceId,
                             const char *iconName)
    : TBaseForm(nullptr, accessMode, CheckedHostSession(), GetHostSchema()),
      m_serviceId(serviceId ? QString::fromUtf8(serviceId) : QString()), m_hostCallback(hostCallback),
      m_iconName(iconName ? QString::fromUtf8(iconName) : QString())
{
}

TMainBaseForm::~TMainBaseForm() = default;

void TMainBaseForm::CreateComponents()
{
    TBaseForm::CreateComponents();
    Panel1 = new TPanel(this, this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetCaption(QString());
    Panel1->SetAlign(alBottom);
    Panel1->SetHeight(41);
    Panel1->SetBevelOuter(bvNone);

    OkBtn = new TBitBtn(this, Panel1);
    OkBtn->SetName(QStringLiteral("OkBtn"));
    OkBtn->SetCaption(QStringLiteral("Закрыть"));
    OkBtn->SetModalResult(mrOk);
    OkBtn->SetNumGlyphs(2);
    OkBtn->SetAnchors(akTop | akRight);
    // Left is the panel width less 108, so the 100-pixel button ends 8 pixels from the right edge
    // and stays there through the right anchor.
    OkBtn->SetBounds(Panel1->ClientWidth() - 108, 6, 100, 30);
    OkBtn->OnClick = TNotifyEvent(this, [this](QObject *sender) { OkBtnClick(sender); });

    PARAM_PACK = new TOraPackage(this);
    PARAM_PACK->SetName(QStringLiteral("PARAM_PACK"));
    PARAM_PACK->SetSession(MainSession);
    PARAM_PACK->SetPackageName(QStringLiteral("QEL.PARAM_PACK"));
}

void TMainBaseForm::AfterFormCreated()
{
    TBaseForm::AfterFormCreated();
    // Only windows that reach this point free themselves on close (see FormClose).
    m_hostCreated = true;
    // The pointer travels as a void* in a dynamic property, cast to the IServiceFormCommands base
    // first so that it points at that sub-object.
    setProperty("IServiceFormCommands",
                QVariant::fromValue(static_cast<void *>(static_cast<IServiceFormCommands *>(this))));
    const QString prefix = FormRepositSettings().ResourcePrefix;
    // With prefix "Qel_Pos" and name "ICON1" this is ":/Qel_Pos/ICON1"; an empty prefix gives
    // ":/ICON1". The icon is set only when a name was given and the resource exists.
    const QString icon = QStringLiteral(":/") + (prefix.isEmpty() ? QString() : prefix + QStringLiteral("/")) + m_iconName;
    if (!m_iconName.isEmpty() && QFile::exists(icon))
        SetIcon(QIcon(icon));
}

void TMainBaseForm::LoadGlyphs()
{
    TBaseForm::LoadGlyphs();
    LoadButtonGlyph(OkBtn, 53);
}

void TMainBaseForm::SetCaptions()
{
    TBaseForm::SetCaptions();
    // The built-in caption is replaced by the resource string before the panel and button are
    // registered for translation.
    OkBtn->SetCaption(ResStr(rstrExit));
    SetExtendedTranslation();
    AddTranslatedComponent(Panel1);
    AddTranslatedComponent(OkBtn);
}

void TMainBaseForm::OkBtnClick(QObject *)
{
    Close();
}

void TMainBaseForm::FormClose(QObject *sender, TCloseAction &action)
{
    TBaseForm::FormClose(sender, action);
    // caFree makes a host-made window free itself once closed; the session, if any, is committed
    // on every close.
    if (m_hostCreated)
        action = caFree;
    if (TOraSession *session = GetSession())
        session->Commit();
}

IInterface *TMainBaseForm::QueryInterface(const QString &guid)
{
    // The GUID comparison ignores case; any other interface gives null.
    if (guid.compare(QLatin1String(IID_IServiceFormCommands), Qt::CaseInsensitive) == 0)
        return static_cast<IServiceFormCommands *>(this);
    return nullptr;
}

void TMainBaseForm::RefreshData()
{
    ShowMessage(QStringLiteral("TMainBaseForm.RefreshData!"));
}

int TMainBaseForm::ReadDigits(const QString &variable)
{
    try {
        return static_cast<int>(PARAM_PACK->VariableByName(variable).AsInteger());
    } catch (...) {
        return 2;
    }
}

int TMainBaseForm::GetDigitsAfterPointAmount() { return ReadDigits(QStringLiteral("DIGITS_AFTER_POINT_AMOUNT")); }
int TMainBaseForm::GetDigitsAfterPointCost() { return ReadDigits(QStringLiteral("DIGITS_AFTER_POINT_COST")); }
// A failed digit read gives 2, so the format becomes "#,##0.00".
QString TMainBaseForm::GetAmountFormat() { return DigitsFormat(GetDigitsAfterPointAmount()); }
QString TMainBaseForm::GetCostFormat() { return DigitsFormat(GetDigitsAfterPointCost()); }

void TMainBaseForm::BeforeDestruction()
{
    // The host is notified first, before the base's own teardown steps.
    NotifyHost();
    TBaseForm::BeforeDestruction();
}

void TMainBaseForm::NotifyHost()
{
    // A window without a callback tells nobody.
    if (!m_hostCallback)
        return;
    const QByteArray id = m_serviceId.toUtf8();
    const int result = m_hostCallback->NotifyService(nullptr, id.constData(), NotifyServiceClosed);
    QString text;
    // Only a result other than NotifyServiceOk shows a message, naming the window's caption and
    // the kind of failure.
    if (result == NotifyServiceOk)
        return;
    if (result == NotifyServiceLoadError)
        text = ResStr(rstrErrorOfLoading);
    else if (result == NotifyServiceNotFound)
        text = ResStrRu(rstr_stt_NotFound);
    else
        text = ResStr(rstrUnknownError);
    ShowMsgCaption(Format(ResStr(rstr_fmt_AplService), {Caption()}) + QStringLiteral("\r\n") + text,
                   QStringLiteral("TMainBaseForm.Destroy"), mbkError);
}
