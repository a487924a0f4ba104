/*
 * Builds the database-backed OK/Cancel dialog on the base form: CreateComponents lays out a bottom
 * panel with a top line, OK and Cancel buttons, and a PARAM_PACK package on the main session.
 * FormCreate hides the base form's navigation and refresh commands and records the button gap.
 * FormShow then centres the pair unless positions are kept, and pushes overlapping panel buttons
 * apart. AfterConstruction applies the constructor's button mode, and PARAM_PACK supplies the
 * digit counts, with 2 as the fallback.
 */
#include "uDlgBaseForm.h"

#include "uFormGlyphs.h"
#include "uOvxResLib.h"

#include "ora/OraPackage.h"
#include "vcl/ActnList.h"
#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The mode is only stored here and applied later, in AfterConstruction, because SetButtonsMode
// works on OkBtn and CancelBtn.
TDlgBaseForm::TDlgBaseForm(QObject *owner, TOraSession *session, const QString &schema, bool keepButtonPositions,
                           quint8 buttonsMode)
    : TBaseForm(owner, session, schema), m_keepPositions(keepButtonPositions), m_initialMode(buttonsMode)
{
}

void TDlgBaseForm::AfterConstruction()
{
    TBaseForm::AfterConstruction();
    // Mode 1 also sets the keep flag, so FormShow will not centre the buttons afterwards.
    SetButtonsMode(m_initialMode);
}

void TDlgBaseForm::CreateComponents()
{
    TBaseForm::CreateComponents();
    SetBorderStyle(bsDialog);
    Panel1 = new TPanel(this, this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetCaption(QString());
    Panel1->SetAlign(alBottom);
    Panel1->SetHeight(41);
    Panel1->SetBevelOuter(bvNone);

    BaseBevelDlg = new TBevel(this, Panel1);
    BaseBevelDlg->SetName(QStringLiteral("BaseBevelDlg"));
    BaseBevelDlg->SetShape(bsTopLine);
    BaseBevelDlg->SetAlign(alTop);
    BaseBevelDlg->SetHeight(2);

    OkBtn = new TBitBtn(this, Panel1);
    OkBtn->SetName(QStringLiteral("OkBtn"));
    OkBtn->SetCaption(QStringLiteral("Применить"));
    OkBtn->SetKind(bkOK);
    OkBtn->SetBounds(46, 8, 100, 30);
    OkBtn->SetAnchors(akTop);

    CancelBtn = new TBitBtn(this, Panel1);
    CancelBtn->SetName(QStringLiteral("CancelBtn"));
    CancelBtn->SetCaption(QStringLiteral("Отменить"));
    CancelBtn->SetKind(bkCancel);
    CancelBtn->SetBounds(199, 8, 100, 30);
    CancelBtn->SetAnchors(akTop);

    PARAM_PACK = new TOraPackage(this);
    PARAM_PACK->SetName(QStringLiteral("PARAM_PACK"));
    // The package takes whatever session the form holds at this point; ReadDigits reads its
    // variables.
    PARAM_PACK->SetSession(MainSession);
    PARAM_PACK->SetPackageName(QStringLiteral("QEL.PARAM_PACK"));
}

void TDlgBaseForm::FormCreate(QObject *sender)
{
    TBaseForm::FormCreate(sender);
    N1->SetVisible(false);
    for (TMenuItem *item : {pFirst1, pLast1, pNext1, pPrev1, pRefresh1})
        item->SetVisible(false);
    for (TAction *action : {pFirst, pPrev, pNext, pLast, pRefresh})
        action->SetVisible(false);
    // The gap is read once, through the virtual GetButtonSpacing (40 unless overridden); until
    // FormCreate runs, CenterButtons would see 0.
    m_buttonGap = GetButtonSpacing();
}

void TDlgBaseForm::FormShow(QObject *sender)
{
    TBaseForm::FormShow(sender);
    // Centring runs first and spreading second, so any overlap the centring creates is removed by
    // pushing later buttons right.
    if (!m_keepPositions)
        CenterButtons();
    SpreadButtons();
}

void TDlgBaseForm::SpreadButtons()
{
    std::vector<TControl *> buttons;
    // Only visible controls deriving from TButtonControl take part; null entries of the control
    // list are skipped.
    for (const QPointer<TControl> &control : Panel1->ControlList()) {
        if (control && control->Visible() && control->InheritsFrom(QStringLiteral("TButtonControl")))
            buttons.push_back(control.data());
    }
    // stable_sort keeps the list order of buttons that share a Left.
    std::stable_sort(buttons.begin(), buttons.end(),
                     [](const TControl *a, const TControl *b) { return a->Left() < b->Left(); });
    constexpr int kGap = 8;
    int free = 0;
    for (TControl *button : buttons) {
        // A button only ever moves right. For example, OK at 80 with width 100 sets free to 188,
        // so a button at 150 moves to 188 while one at 250 stays put; the first button moves only
        // if its Left is negative.
        if (button->Left() < free)
            button->SetLeft(free);
        free = button->Left() + button->Width() + kGap;
    }
}

void TDlgBaseForm::CenterButtons()
{
    // OK ends half the gap left of the middle and Cancel starts half the gap right of it. A client
    // width of 400 and a gap of 40 give a = 180 and b = 220, so a 100-wide OK moves to 80 and
    // Cancel to 220.
    const double half = ClientWidth() / 2.0;
    const int a = static_cast<int>(std::nearbyint(half - m_buttonGap / 2.0));
    const int b = static_cast<int>(std::nearbyint(half + m_buttonGap / 2.0));
    // When either button would cross a client edge, both stay where they are.
    if (a - OkBtn->Width() > 0 && b + CancelBtn->Width() < ClientWidth()) {
        OkBtn->SetLeft(a - OkBtn->Width());
        CancelBtn->SetLeft(b);
    }
}

void TDlgBaseForm::SetButtonsMode(quint8 mode)
{
    // Every mode is stored, but only mode 1 changes the layout.
    m_buttonsMode = mode;
    if (mode != 1)
        return;
    m_keepPositions = true;
    CancelBtn->SetVisible(false);
    const int panelWidth = Panel1->Width();
    // A panel narrower than 2.5 OK widths centres OK (width 100 on a 240 panel gives Left 70). A
    // wider panel puts OK 10 pixels from the right edge and anchors it there (345 gives 235).
    if (OkBtn->Width() * 2.5 >= panelWidth) {
        OkBtn->SetLeft(static_cast<int>(std::nearbyint((panelWidth - OkBtn->Width()) / 2.0)));
        OkBtn->SetAnchors(akTop);
    } else {
        OkBtn->SetLeft(panelWidth - OkBtn->Width() - 10);
        OkBtn->SetAnchors(akTop | akRight);
    }
    OkBtn->SetVisible(true);
    // With Cancel hidden, OK also answers Esc.
    OkBtn->SetCancel(true);
    // Image 53 replaces the OK glyph only when no action drives the button and the image library
    // is loaded.
    if (!OkBtn->Action() && uOvxResLib::OvxResHandle())
        LoadButtonGlyph(OkBtn, 53);
}

void TDlgBaseForm::LoadGlyphs()
{
    TBaseForm::LoadGlyphs();
    // A button tied to an action keeps its glyph; otherwise OK gets image 51 and Cancel image 52.
    if (!OkBtn->Action())
        LoadButtonGlyph(OkBtn, 51);
    if (!CancelBtn->Action())
        LoadButtonGlyph(CancelBtn, 52);
}

// Every component of the dialog's resource goes through the translation pass,
// so that an English user meets no Russian caption, title or list entry.
// Edits are left out: they hold what the user or the data gave them.
void TDlgBaseForm::SetCaptions()
{
    TBaseForm::SetCaptions();
    // qobject_cast also skips every class derived from TCustomEdit.
    for (QObject *component : ComponentsOf(this))
        if (!qobject_cast<TCustomEdit *>(component))
            AddTranslatedComponent(component);
}

int TDlgBaseForm::ReadDigits(const QString &variable)
{
    try {
        // Any failure reading or converting the variable falls back to 2 digits.
        return static_cast<int>(PARAM_PACK->VariableByName(variable).AsInteger());
    } catch (...) {
        return 2;
    }
}

int TDlgBaseForm::GetDigitsAfterPointAmount() { return ReadDigits(QStringLiteral("DIGITS_AFTER_POINT_AMOUNT")); }
int TDlgBaseForm::GetDigitsAfterPointCost() { return ReadDigits(QStringLiteral("DIGITS_AFTER_POINT_COST")); }
