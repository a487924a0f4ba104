/*
 * Builds a dialog with a numeric value edit and a type combo box whose change handler sets the
 * edit's maximum and length. FormShow runs that handler once, so the limits match whatever item is
 * selected when the dialog opens. The caller fills the combo through FillDiscountTypes, with
 * FCurrency set beforehand because the two sum types start with it. CloseQuery then refuses OK
 * while the value is above the current maximum.
 */
#include "UFrmDiscountPersent.h"

#include "uComFunctions.h"

#include "OvxComponents/Edits.h"
#include "Pelmora/Pelmora.h"
#include "rtl/Format.h"
#include "vcl/Buttons.h"
#include "vcl/StdCtrls.h"

TFrmDiscountPersent::TFrmDiscountPersent(QObject *owner) : TDesignForm(owner) {}

void TFrmDiscountPersent::CreateComponents()
{
    TDesignForm::CreateComponents();
    setObjectName(QStringLiteral("FrmDiscountPersent"));
    SetCaption(QStringLiteral("Cкидка по договору"));
    lblPercentDiscount = new TLabel(this, this);
    lblPercentDiscount->setObjectName(QStringLiteral("lblPercentDiscount"));
    lblPercentDiscount->SetCaption(TranslateAppText(QStringLiteral("Размер скидки")));
    lblPercentDiscount->SetAlign(alTop);
    edPercentDiscount = new TNumberEdit(this, this);
    edPercentDiscount->setObjectName(QStringLiteral("edPercentDiscount"));
    // Shown with two decimals and group separators, negatives with a minus.
    edPercentDiscount->SetDisplayFormat(QStringLiteral(",0.00;-,0.00"));
    // Without clamping the edit keeps a value above the maximum, so AboveMaximum can be true and
    // CloseQuery can report it.
    edPercentDiscount->SetClampToMaximum(false);
    edPercentDiscount->SetAlign(alTop);
    lblPercentDiscount->SetFocusControl(edPercentDiscount);
    lblDiscType = new TLabel(this, this);
    lblDiscType->setObjectName(QStringLiteral("lblDiscType"));
    lblDiscType->SetCaption(ResStr(rrstrDiscountType));
    lblDiscType->SetAlign(alTop);
    cbDiscType = new TComboBox(this, this);
    cbDiscType->setObjectName(QStringLiteral("cbDiscType"));
    cbDiscType->SetStyle(csDropDownList);
    cbDiscType->SetAlign(alTop);
    cbDiscType->OnChange = TNotifyEvent(this, &TFrmDiscountPersent::cbDiscTypeChange);
    lblDiscType->SetFocusControl(cbDiscType);
}

void TFrmDiscountPersent::FormCreate(QObject *sender)
{
    TDesignForm::FormCreate(sender);
    AddTranslatedComponent(cbDiscType);
}

void TFrmDiscountPersent::FormShow(QObject *sender)
{
    TDesignForm::FormShow(sender);
    // Applies the limits of the preset item; with no item chosen the index is -1 and the
    // non-percent limits apply.
    cbDiscTypeChange(cbDiscType);
}

bool TFrmDiscountPersent::CloseQuery()
{
    if (!TDesignForm::CloseQuery())
        return false;
    // A cancel, or any other close, is never checked; only OK with too large a value is.
    if (ModalResult() != mrOk || !edPercentDiscount->AboveMaximum())
        return true;
    const QString text = RusEng(QStringLiteral("Скидка в процентах не может быть больше %1 %. Исправьте значение или "
                                               "выберите скидку в валюте."),
                                QStringLiteral("A percent discount cannot exceed %1 %. Correct the value or choose a "
                                               "discount in the currency."));
    // The message shows the current maximum, e.g. "больше 100 %" for a percent type.
    ShowMessageBox(this, text.arg(FloatToStr(edPercentDiscount->MaxValue())), Caption(), mbkNotification);
    if (edPercentDiscount->CanFocus())
        edPercentDiscount->SetFocus();
    return false;
}

void TFrmDiscountPersent::FillDiscountTypes()
{
    cbDiscType->Items()->Add(TranslateAppText(QStringLiteral("% с цены")));
    cbDiscType->Items()->Add(TranslateAppText(QStringLiteral("% с суммы")));
    // The currency text, a space, then the lower-cased translation.
    cbDiscType->Items()->Add(FCurrency + u' ' + TranslateAppText(QStringLiteral("С цены")).toLower());
    cbDiscType->Items()->Add(FCurrency + u' ' + TranslateAppText(QStringLiteral("С суммы")).toLower());
}

void TFrmDiscountPersent::cbDiscTypeChange(QObject *)
{
    const int index = cbDiscType->ItemIndex();
    const bool percent = index == 0 || index == 1;
    // E.g. index 1 gives maximum 100 and length 6, enough for "100.00"; index 2 gives 0 and 10.
    edPercentDiscount->SetMaxValue(percent ? 100 : 0);
    edPercentDiscount->SetMaxLength(percent ? 6 : 10);
}
