/*
 * Dialog base form with an OK button and a Cancel button on a bottom panel, separated from the
 * rest by a top-line bevel. CreateComponents builds these parts after the parent form's own, and
 * LoadGlyphs gives each button that has no action a glyph and a translated caption. SetCaptions
 * registers all four parts for translation.
 */
#include "uDesignForm.h"

#include "Pelmora/Pelmora.h"
#include "uFormGlyphs.h"
#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"

// The child controls are built in CreateComponents, not here.
TDesignForm::TDesignForm(QObject *owner) : TComBaseForm(owner) {}

void TDesignForm::CreateComponents()
{
    TComBaseForm::CreateComponents();
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientSize(336, 167);

    // Bottom panel 41 pixels high. It holds the bevel and both buttons, each 100×30.
    pnlButtons = new TPanel(this, this);
    pnlButtons->SetName(QStringLiteral("pnlButtons"));
    pnlButtons->SetCaption(QString());
    pnlButtons->SetAlign(alBottom);
    pnlButtons->SetHeight(41);
    pnlButtons->SetBevelOuter(bvNone);

    BaseBevelDlg = new TBevel(this);
    BaseBevelDlg->SetName(QStringLiteral("BaseBevelDlg"));
    BaseBevelDlg->SetParent(pnlButtons);
    BaseBevelDlg->SetShape(bsTopLine);
    BaseBevelDlg->SetAlign(alTop);
    BaseBevelDlg->SetHeight(2);

    OkBtn = new TBitBtn(this, pnlButtons);
    OkBtn->SetName(QStringLiteral("OkBtn"));
    OkBtn->SetCaption(QStringLiteral("Применить"));
    OkBtn->SetKind(bkOK);
    OkBtn->SetBounds(46, 8, 100, 30);
    OkBtn->SetAnchors(akTop);

    CancelBtn = new TBitBtn(this, pnlButtons);
    CancelBtn->SetName(QStringLiteral("CancelBtn"));
    CancelBtn->SetCaption(QStringLiteral("Отменить"));
    CancelBtn->SetKind(bkCancel);
    CancelBtn->SetBounds(199, 8, 100, 30);
    CancelBtn->SetAnchors(akTop);
}

void TDesignForm::SetButtonGlyph(TBitBtn *button, const QString &caption, int number)
{
    // Does nothing for a null button. Otherwise it loads the numbered glyph and then sets the
    // caption.
    if (!button)
        return;
    LoadButtonGlyph(button, number);
    button->SetCaption(caption);
}

void TDesignForm::LoadGlyphs()
{
    TComBaseForm::LoadGlyphs();
    // A button linked to an action is left unchanged. An empty resource string keeps the button's
    // current caption.
    const auto apply = [this](TBitBtn *button, const TResString &res, int number) {
        if (button->Action())
            return;
        const QString caption = ResStr(res);
        SetButtonGlyph(button, caption.isEmpty() ? button->Caption() : caption, number);
    };
    apply(OkBtn, rstr_to_Apply, 51);
    apply(CancelBtn, rstr_to_Cancel, 52);
}

void TDesignForm::SetCaptions()
{
    TComBaseForm::SetCaptions();
    // All four components built in CreateComponents are added to the set of components to
    // translate.
    for (QObject *component : {static_cast<QObject *>(pnlButtons), static_cast<QObject *>(BaseBevelDlg),
                               static_cast<QObject *>(OkBtn), static_cast<QObject *>(CancelBtn)})
        AddTranslatedComponent(component);
}
