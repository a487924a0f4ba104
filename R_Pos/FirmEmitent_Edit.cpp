/*
 * Builds the firm-manager dialog (a caption panel over five single-line edits, each under its own
 * label) and the free function that uses it. EditFirmAttributes fills the edits from the current
 * row of the given dataset, shows the dialog modally and, only on OK, calls the server procedure
 * with the firm id and the five texts, then commits the session. The package component is created
 * with the form but gets its session only after OK, just before the call. The dialog is freed when
 * the function leaves, whether it returns or throws.
 */
#include "FirmEmitent_Edit.h"

#include "Pelmora/Pelmora.h"
#include "data/Field.h"
#include "ora/OraPackage.h"
#include "ora/OraSession.h"
#include "rtl/Exception.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <memory>

TFormFirmEmitentEdit::TFormFirmEmitentEdit(QObject *owner, TOraSession *session, const QString &schema)
    : TDlgBaseForm(owner, session, schema, false, 0)
{
}

void TFormFirmEmitentEdit::CreateComponents()
{
    TDlgBaseForm::CreateComponents();
    setObjectName(QStringLiteral("FormFirmEmitentEdit"));
    PanelCaption = new TPanel(this, this);
    PanelCaption->setObjectName(QStringLiteral("PanelCaption"));
    PanelCaption->SetAlign(alTop);
    GroupBoxManager = new TGroupBox(this, this);
    GroupBoxManager->setObjectName(QStringLiteral("GroupBoxManager"));
    GroupBoxManager->SetCaption(QStringLiteral("Руководитель"));
    GroupBoxManager->SetAlign(alClient);
    // Each entry pairs the member to fill with its object name and the caption of its label;
    // adding a field here adds both controls.
    const QList<QPair<TEdit **, QPair<const char *, const char *>>> edits = {
        {&EditManager, {"EditManager", "ФИО"}},
        {&EditManager_job, {"EditManager_job", "Должность руководителя"}},
        {&EditManager_dgvr, {"EditManager_dgvr", "Управляет на основании"}},
        {&edManager_RP, {"edManager_RP", "ФИО (род. падеж)"}},
        {&edManager_jobRP, {"edManager_jobRP", "Должность руководителя (род. падеж)"}}};
    for (const auto &[edit, names] : edits) {
        auto *label = new TLabel(this, GroupBoxManager);
        // The label's name is the edit's name with "lbl" in front, e.g. "lblEditManager".
        label->setObjectName(QStringLiteral("lbl") + QLatin1String(names.first));
        label->SetCaption(QString::fromUtf8(names.second));
        label->SetAlign(alTop);
        *edit = new TEdit(this, GroupBoxManager);
        (*edit)->setObjectName(QLatin1String(names.first));
        (*edit)->SetMaxLength(60);
        (*edit)->SetAlign(alTop);
    }
    opQEL_CLIENT_PACK = new TOraPackage(this);
    opQEL_CLIENT_PACK->SetName(QStringLiteral("opQEL_CLIENT_PACK"));
    opQEL_CLIENT_PACK->SetPackageName(QStringLiteral("XXX.QEL_CLIENT_PACK"));
}

void TFormFirmEmitentEdit::FormShow(QObject *sender)
{
    TDlgBaseForm::FormShow(sender);
    // Focus starts on the manager's name, the first edit.
    EditManager->SetFocus();
}

void TFormFirmEmitentEdit::SetCaptions()
{
    TDlgBaseForm::SetCaptions();
    // The panel shows the firm's name: data, never translated ("?ООО ...").
    LeaveUntranslated(PanelCaption);
}

bool EditFirmAttributes(TOraSession *session, const QString &schema, TDataSet *query)
{
    // The firm id is checked before any form is built, so a group without a firm creates no
    // dialog.
    if (query->FieldByName(QStringLiteral("ID_FIRM"))->IsNull())
        throw Exception(QStringLiteral("EditFirmAttributes: ") + ResStr(rstr_FirmNotDefine));
    // The deleter calls Free, so the form is released on every way out, including the cancel
    // return and an exception from the procedure call.
    struct TFree {
        void operator()(TCustomForm *form) const { form->Free(); }
    };
    const std::unique_ptr<TFormFirmEmitentEdit, TFree> dialog(Create<TFormFirmEmitentEdit>(Application(), session, schema));
    dialog->SetCaption(ResStr(rstr_ChangingFirmAttreb));
    dialog->PanelCaption->SetCaption(query->FieldByName(QStringLiteral("Firm_Name"))->AsString());
    dialog->EditManager->SetText(query->FieldByName(QStringLiteral("MANAGER"))->AsString());
    dialog->EditManager_job->SetText(query->FieldByName(QStringLiteral("MNG_JOB"))->AsString());
    dialog->EditManager_dgvr->SetText(query->FieldByName(QStringLiteral("MNG_DGVR"))->AsString());
    dialog->edManager_RP->SetText(query->FieldByName(QStringLiteral("MANAGER_RP"))->AsString());
    dialog->edManager_jobRP->SetText(query->FieldByName(QStringLiteral("MNG_JOB_RP"))->AsString());
    // Any close other than OK leaves the server untouched.
    if (dialog->ShowModal() != mrOk)
        return false;
    dialog->opQEL_CLIENT_PACK->SetSession(session);
    // Arguments: the firm id read as a float, then the five texts in the order of the edits; the
    // texts are read after the modal loop has ended.
    dialog->opQEL_CLIENT_PACK->CallProcedure(
        QStringLiteral("UPD_BANK_ATTRIBUTE"),
        {query->FieldByName(QStringLiteral("ID_FIRM"))->AsFloat(), dialog->EditManager->Text(),
         dialog->EditManager_job->Text(), dialog->EditManager_dgvr->Text(), dialog->edManager_RP->Text(),
         dialog->edManager_jobRP->Text()});
    // The commit covers the whole session, so other pending changes in that session are committed
    // with these.
    session->Commit();
    return true;
}
