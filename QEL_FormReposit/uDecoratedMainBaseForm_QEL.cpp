/*
 * A main report form that switches between a QuickReport and an Excel report catalogue and sends
 * report building to the matching FormReport_ method. CreateComponents attaches a two-item format
 * popup to the report list. FormCreate then reads the base report setting to pick the format and
 * decide whether the popup stays. m_excel holds the chosen format and is shared by
 * SetReportFormat, SetExlReportItems and FormReport. AfterCreate opens the parameters and data
 * modules, and PrepareByEmail fills the mail settings from parameters read through GetParam.
 */
#include "uDecoratedMainBaseForm_QEL.h"

#include "uParams.h"
#include "uQEL_LOCAL_CFG.h"
#include "uQel_ComDataModule.h"

#include "rtl/Exception.h"
#include "vcl/CheckLst.h"
#include "vcl/Menus.h"

namespace {

// The radio style and shared group index 1 make the two items one radio group, though
// QRP_EXL_Click still sets both checks itself.
TMenuItem *FormatItem(QObject *owner, const char *name, const char *caption, bool checked)
{
    auto *item = new TMenuItem(owner);
    item->setObjectName(QLatin1String(name));
    item->SetCaption(QLatin1String(caption));
    item->SetRadioItem(true);
    item->SetGroupIndex(1);
    item->SetChecked(checked);
    return item;
}

} // namespace

TDecoratedMainBaseForm_QEL::~TDecoratedMainBaseForm_QEL() = default;

void TDecoratedMainBaseForm_QEL::CreateComponents()
{
    TDecoratedMainBaseForm_1::CreateComponents();
    PopupMenu_RepFormat = new TPopupMenu(this);
    PopupMenu_RepFormat->setObjectName(QStringLiteral("PopupMenu_RepFormat"));
    // QuickReport starts checked, and ReadReportFormat later sets the actual choice.
    QRP1 = FormatItem(this, "QRP1", "QRP", true);
    EXL1 = FormatItem(this, "EXL1", "EXL", false);
    for (TMenuItem *item : {QRP1, EXL1}) {
        // Both items share one handler, which tells them apart by sender.
        item->OnClick = TNotifyEvent(this, &TDecoratedMainBaseForm_QEL::QRP_EXL_Click);
        PopupMenu_RepFormat->Items()->Add(item);
    }
    RepItemBox->SetPopupMenu(PopupMenu_RepFormat);
}

void TDecoratedMainBaseForm_QEL::FormCreate(QObject *sender)
{
    TDecoratedMainBaseForm_1::FormCreate(sender);
    // Relies on QRP1, EXL1 and RepItemBox from CreateComponents.
    ReadReportFormat();
}

void TDecoratedMainBaseForm_QEL::AfterCreate()
{
    // Without a parameters module GetParam says so by name (see there).
    if (!GetLibParamDM(ParamDM, GetSession(), GetShema()))
        ParamDM = nullptr;
    // A failed parameters-module open leaves ParamDM null, which GetParam and PrepareByEmail
    // check. The data module is made after the base AfterCreate with the same session and schema.
    TDecoratedMainBaseForm_1::AfterCreate();
    DataModule = Create<TQel_DataModule>(this, GetSession(), GetShema());
}

void TDecoratedMainBaseForm_QEL::FormDestroy(QObject *sender)
{
    // DataModule is cleared before Free, so a second FormDestroy does nothing and the field never
    // points at a module being freed.
    if (DataModule) {
        TQel_DataModule *module = DataModule;
        DataModule = nullptr;
        module->Free();
    }
    TDecoratedMainBaseForm_1::FormDestroy(sender);
}

void TDecoratedMainBaseForm_QEL::ReadReportFormat()
{
    // Excel is the default. "QRP_EXL" keeps Excel with the popup, "QRP" switches to QuickReport
    // without it, and any other value keeps Excel without it.
    SetReportFormat(1);
    const QString value = ReadBaseReport();
    if (value == QLatin1String("QRP_EXL"))
        return;
    RepItemBox->SetPopupMenu(nullptr);
    if (value == QLatin1String("QRP"))
        SetReportFormat(0);
}

void TDecoratedMainBaseForm_QEL::ShowCatalogue(const std::vector<TReportDecl> &catalogue, const QString &formatName)
{
    SetReportItems(catalogue.data(), int(catalogue.size()), false);
    SetReportFormatName(formatName);
}

void TDecoratedMainBaseForm_QEL::SetReportFormat(int kind)
{
    // Any nonzero kind means Excel, but only kind 1 moves the checks, so another nonzero kind
    // shows the Excel catalogue with the checks unchanged.
    m_excel = kind != 0;
    if (kind == 0) {
        ShowCatalogue(m_qrpCatalogue, QStringLiteral("QuickReport"));
        QRP1->SetChecked(true);
        EXL1->SetChecked(false);
        return;
    }
    ShowCatalogue(m_exlCatalogue, QStringLiteral("Excel"));
    if (kind == 1) {
        EXL1->SetChecked(true);
        QRP1->SetChecked(false);
    }
}

void TDecoratedMainBaseForm_QEL::SetExlReportItems(const TReportDecl *declarations, int count)
{
    // The declarations are copied into the vector, and the list shown is refreshed at once only
    // while Excel is the chosen format.
    m_exlCatalogue.assign(declarations, declarations + count);
    if (m_excel)
        ShowCatalogue(m_exlCatalogue, QStringLiteral("Excel"));
}

void TDecoratedMainBaseForm_QEL::QRP_EXL_Click(QObject *sender)
{
    auto *clicked = qobject_cast<TMenuItem *>(sender);
    if (!clicked)
        return;
    // The clicked item flips and the other takes the opposite value. Example: with QRP checked,
    // clicking QRP unchecks it and checks EXL, so format 1 is set.
    const bool checked = !clicked->Checked();
    clicked->SetChecked(checked);
    for (TMenuItem *item : {QRP1, EXL1})
        if (item != clicked)
            item->SetChecked(!checked);
    SetReportFormat(EXL1->Checked() ? 1 : 0);
}

void TDecoratedMainBaseForm_QEL::FormReport(TRepCaptionItem *item, IExlReportModulePtr &report)
{
    if (m_excel)
        FormReport_EXL(item, report);
    else
        FormReport_QRP(item, report);
}

void TDecoratedMainBaseForm_QEL::FormReport_EXL(TRepCaptionItem *, IExlReportModulePtr &report)
{
    // A form that does not replace this method gets a null report and the message.
    report = nullptr;
    ShowMsg(QStringLiteral(" TDecoratedMainBaseForm_QEL.FormReport_EXL:функция FormReport_EXL для отчетов EXL не "
                           "переопределена!"),
            2);
}

void TDecoratedMainBaseForm_QEL::FormReport_QRP(TRepCaptionItem *, IExlReportModulePtr &report)
{
    report = nullptr;
    ShowMsg(QStringLiteral(" TDecoratedMainBaseForm_QEL.FormReport_QRP:функция FormReport_QRP для отчетов QRP не "
                           "переопределена!"),
            2);
}

TMyParam *TDecoratedMainBaseForm_QEL::GetParam(const QString &name) const
{
    if (!ParamDM)
        throw Exception(QStringLiteral("TDecoratedMainBaseForm_QEL.GetParam: no parameters module to read \"%1\" from")
                            .arg(name));
    return ParamDM->ParamByName(name);
}

void TDecoratedMainBaseForm_QEL::PrepareByEmail()
{
    TDecoratedMainBaseForm_1::PrepareByEmail();
    // The settings are read afresh for every send: a server set in the
    // settings file after the program started is used at once.
    if (ParamDM)
        ParamDM->RefreshParams();
    // Each read goes through GetParam, so a missing parameters module raises its named error at
    // the first read.
    const auto text = [this](const char *name) { return GetParam(QLatin1String(name))->GetAsString(); };
    const auto flag = [this](const char *name) { return GetParam(QLatin1String(name))->GetAsBoolean(); };
    TSMTPConnectInfo &smtp = SMTPConnectInfo();
    smtp.Host = text("E-MAIL&Srv");
    smtp.Port = GetParam(QStringLiteral("E-MAIL&Port"))->GetAsInteger();
    smtp.UseAuth = flag("E-MAIL&ISPswrd");
    smtp.Mailer = QStringLiteral("Vardel");
    // User and password are read only with authentication on, and otherwise keep their earlier
    // values.
    if (smtp.UseAuth) {
        smtp.User = text("E-MAIL&Usr");
        smtp.Password = text("E-MAIL&Wrd");
    }
    TEMailMessageComInfo &common = EMailMessageComInfo();
    common.Charset = QStringLiteral("Windows-1251");
    common.FromAddress = text("E-MAIL&From");
    // Sender name and firm come from the e-mail-specific parameters only when their flags are set,
    // and from the general ones otherwise.
    common.SenderName = flag("USER_OF_EML") ? text("EML_USER_NAME") : text("USER_NAME");
    common.SenderFirm = flag("FIRM_OF_EML") ? text("EML_FIRM_NAME") : text("FIRM_NAME");
    common.ComFlag = false;
    TEMailMessageToInfo &to = EMailMessageToInfo();
    // Recipient and reserve lists are cleared on each call.
    to.ToAddress.clear();
    to.CopyAddress = text("E-MAIL&Copy");
    to.ToReserve.clear();
    to.Subject = text("E-MAIL&Sbct");
    to.Body = text("E-MAIL&Txt");
}
