/*
 * A modal dialog for entering or changing one e-mail address. CreateComponents builds a label and
 * a length-limited edit box. Before ShowModal the caller prepares the dialog with SetText, SetMode
 * and SetMaxLength, and afterwards reads the trimmed text back with GetText. Forbidden characters
 * are swallowed as they are typed, and the edit box takes focus on activation. FormCloseQuery
 * keeps the dialog open after OK while the text holds several addresses or an address with a
 * fault.
 */
#include "uFrmEditEMailItems.h"

#include "uEMailAddressList.h"

#include "Dastrel/MailAddress.h"
#include "Pelmora/Pelmora.h"
#include "uComFunctions.h"
#include "vcl/StdCtrls.h"

TFrmEditEMailItems::TFrmEditEMailItems(QObject *owner) : TDesignForm(owner) {}

void TFrmEditEMailItems::CreateComponents()
{
    TDesignForm::CreateComponents();
    setObjectName(QStringLiteral("FrmEditEMailItems"));
    SetCaption(QStringLiteral("Изменение эл. адреса"));
    // The edit says what it takes.
    lblEMailItems = new TLabel(this, this);
    lblEMailItems->setObjectName(QStringLiteral("lblEMailItems"));
    lblEMailItems->SetCaption(QStringLiteral("Эл. адрес"));
    lblEMailItems->SetAlign(alTop);
    edtEMailItems = new TEdit(this, this);
    edtEMailItems->setObjectName(QStringLiteral("edtEMailItems"));
    edtEMailItems->SetAlign(alTop);
    // 100 is only the starting limit; the list dialog calls SetMaxLength with the room left in the
    // comma text before each ShowModal.
    edtEMailItems->SetMaxLength(100);
    edtEMailItems->OnKeyPress = TKeyPressEvent(this, &TFrmEditEMailItems::edtEMailItemsKeyPress);
    lblEMailItems->SetFocusControl(edtEMailItems);
    OnActivate = TNotifyEvent(this, &TFrmEditEMailItems::FormActivate);
    OnCloseQuery = TCloseQueryEvent(this, &TFrmEditEMailItems::FormCloseQuery);
}

void TFrmEditEMailItems::SetCaptions()
{
    TDesignForm::SetCaptions();
    // The resource strings replace the literal captions set in CreateComponents; a later SetMode
    // sets the form caption again for add or change.
    SetCaption(ResStr(rstr_act_ChangeOfEMail));
    lblEMailItems->SetCaption(ResStr(rrstrEmail));
}

// Leading and trailing blanks never reach the caller, so a padded entry is handed back as the bare
// address.
QString TFrmEditEMailItems::GetText() const { return edtEMailItems->Text().trimmed(); }

void TFrmEditEMailItems::SetText(const QString &text) { edtEMailItems->SetText(text.trimmed()); }

void TFrmEditEMailItems::SetMode(TEditMode mode)
{
    SetCaption(ResStr(mode == emAdd ? rstr_act_AddOfEMail : rstr_act_ChangeOfEMail));
}

void TFrmEditEMailItems::SetMaxLength(int maxLength) { edtEMailItems->SetMaxLength(maxLength); }

void TFrmEditEMailItems::edtEMailItemsKeyPress(QObject *, QChar &key)
{
    // Escape is a key the edit box does not insert.
    if (TEMailAddressList::IsForbidden(key))
        key = QChar(27);
}

void TFrmEditEMailItems::FormActivate(QObject *)
{
    if (edtEMailItems->CanFocus())
        edtEMailItems->SetFocus();
}

void TFrmEditEMailItems::FormCloseQuery(QObject *, bool &canClose)
{
    // Only OK is checked; Cancel or closing the window lets the dialog close with no message.
    if (ModalResult() != mrOk)
        return;
    QString refusal;
    // Several addresses are refused before any single-address check; the message quotes the
    // trimmed text.
    if (TEMailAddressList::HoldsSeveralAddresses(edtEMailItems->Text())) {
        refusal = RusEng(QStringLiteral("Введите один адрес: \"%1\" содержит несколько."),
                         QStringLiteral("Enter one address: \"%1\" holds several."))
                      .arg(GetText());
    } else {
        // The address as the list takes it over; an empty one deletes the line.
        const QString address = TEMailAddressList::CleanAddress(edtEMailItems->Text());
        // An empty refusal from MailAddressFault means the address passes; any non-empty text
        // becomes the message shown.
        if (!address.isEmpty())
            refusal = MailAddressFault(address);
    }
    if (refusal.isEmpty())
        return;
    ShowMessageBox(this, refusal, Caption(), 0);
    // Refusing the close keeps the modal loop running, so the user corrects the text once the
    // message is dismissed.
    canClose = false;
}
