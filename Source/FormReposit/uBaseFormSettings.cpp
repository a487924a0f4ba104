/*
 * Keeps two helpers in sync with their owners. TDBGridOfQuery chains itself into a grid's
 * data-set-change event and into the watched data set's AfterOpen and AfterClose, and puts back
 * the handlers it displaced when it switches data sets or is destroyed. While the query carries a
 * filter, it shows a 24×24 button in the grid's bottom-right corner that runs the window's filter
 * action. TTopControlPanel is a strip placed inside a panel; it collapses the panel to its own
 * height by hiding the panel's visible controls, and restores them, the bevels and the saved
 * height on expanding. SetControlEnabled picks read-only, colour and enabled settings by control
 * class.
 */
#include "uBaseFormSettings.h"

#include "uBaseForm.h"

#include "OvxComponents/Edits.h"
#include "Pelmora/Pelmora.h"
#include "data/DataSet.h"
#include "ora/OraDataSet.h"
#include "vcl/ActnList.h"
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/StdCtrls.h"

#include <QApplication>
#include <QStyle>

namespace {
// A filter equal to this text counts as no filter, just like an empty one, so the button stays
// hidden.
const QString NeutralFilter = QStringLiteral("((1=1)aNd(1=1))");
} // namespace

// --- TDBGridOfQuery ------------------------------------------------------------------------

TDBGridOfQuery::TDBGridOfQuery(TBaseForm *window, IDBGrid *grid) : TComponent(window), m_window(window), m_grid(grid)
{
    QEL_ASSERT(window != nullptr, QStringLiteral("constructor TDBGridOfQuery.Create: AOwner = nil"));
    QEL_ASSERT(grid != nullptr, QStringLiteral("constructor TDBGridOfQuery.Create: Grig = nil"));
    // The button has no owner; the destructor deletes it.
    MarkInternal(this);
    m_button = new TSpeedButton(nullptr);
    m_button->SetName(grid->GetGrid()->Name() + QStringLiteral("_SQLFilterButton"));
    m_button->SetAnchors(akRight | akBottom);
    m_button->SetShowHint(true);
    m_button->SetVisible(false);
    // The grid's former handler is kept so it still runs first, and the destructor puts it back.
    m_previousDataSetChange = grid->GetOnDataSetChange();
    grid->SetOnDataSetChange(TDBGridDataSetChangeEvent(this, [this](IDBGrid *sender, TDataSet *dataSet) {
        m_previousDataSetChange(sender, dataSet);
        Watch(dataSet);
    }));
    // Hooks the data set the grid already has; later changes arrive through the handler above.
    Watch(grid->GetDataSet());
}

TDBGridOfQuery::~TDBGridOfQuery()
{
    if (m_grid)
        m_grid->SetOnDataSetChange(m_previousDataSetChange);
    // Restores the data set's original AfterOpen and AfterClose before this object goes away.
    Watch(nullptr);
    delete m_button.data();
}

void TDBGridOfQuery::Watch(TDataSet *dataSet)
{
    // The old data set gets its own handlers back before the new one is hooked, so a data set
    // never keeps a lambda that points at this object.
    if (m_dataSet) {
        m_dataSet->AfterOpen = m_previousAfterOpen;
        m_dataSet->AfterClose = m_previousAfterClose;
    }
    m_dataSet = dataSet;
    // Cleared before the early return, so watching nothing leaves no stale handlers to restore
    // later.
    m_previousAfterOpen = {};
    m_previousAfterClose = {};
    if (!dataSet) {
        return;
    }
    m_previousAfterOpen = dataSet->AfterOpen;
    m_previousAfterClose = dataSet->AfterClose;
    dataSet->AfterOpen = TEvent<TDataSet *>(this, [this](TDataSet *ds) {
        m_previousAfterOpen(ds);
        UpdateButton();
    });
    // The button is hidden before the former handler runs.
    dataSet->AfterClose = TEvent<TDataSet *>(this, [this](TDataSet *ds) {
        if (m_button) {
            m_button->SetParent(nullptr);
            m_button->SetVisible(false);
        }
        m_previousAfterClose(ds);
    });
    // A data set that is already open gets no AfterOpen, so the button is set up now.
    if (dataSet->Active())
        UpdateButton();
}

void TDBGridOfQuery::UpdateButton()
{
    if (!m_button || !m_grid)
        return;
    auto *query = qobject_cast<TOraQuery *>(m_dataSet.data());
    TCustomDBGrid *grid = m_grid->GetGrid();
    // Only a TOraQuery has a filter; any other data set gets an empty one and hides the button.
    const QString filter = query ? query->FilterSQL().trimmed() : QString();
    if (!grid || filter.isEmpty() || filter == NeutralFilter) {
        m_button->SetParent(nullptr);
        m_button->SetVisible(false);
        m_button->SetGlyph(QPixmap());
        m_button->OnClick = {};
        return;
    }
    TAction *filterAction = m_window ? m_window->pFilter : nullptr;
    QString hint = QStringLiteral(" \"") + grid->Hint() + QStringLiteral("\"");
    if (filterAction)
        hint += QStringLiteral(" ") + filterAction->Hint();
    m_button->SetHint(hint);
    // The glyph is taken only when the index is inside the image list: with 5 images, index 5
    // falls back to the "F" caption.
    TImageList *images = filterAction && filterAction->ActionList() ? filterAction->ActionList()->Images() : nullptr;
    if (images && images->Count() > filterAction->ImageIndex() && filterAction->ImageIndex() >= 0)
        m_button->SetGlyph(images->Image(filterAction->ImageIndex()));
    else
        m_button->SetCaption(QStringLiteral("F"));
    m_button->SetParent(grid);
    // With a client area of 400×300 the button sits at (376, 276), 24×24, in the bottom-right
    // corner.
    m_button->SetBounds(grid->ClientWidth() - 24, grid->ClientHeight() - 24, 24, 24);
    m_button->SetVisible(true);
    m_button->OnClick = TNotifyEvent(this, [this, grid, filterAction](QObject *) {
        // The grid is focused first, so the filter action acts on this grid.
        if (grid->CanFocus())
            grid->SetFocus();
        if (filterAction)
            filterAction->Execute();
    });
}

// --- TTopControlPanel -------------------------------------------------------------------------

TTopControlPanel::TTopControlPanel(QObject *owner, TCustomPanel *panel)
    : TCustomPanel(owner ? owner : (panel ? (panel->Owner() ? panel->Owner() : panel) : nullptr)), m_panel(panel)
{
    // An owner is taken from the panel's owner, else from the panel itself.
    QEL_ASSERT(panel != nullptr, QStringLiteral("uBaseFormSettings.TControlPanel.Create: AIncpectedPanel = nil"));
    SetAlign(alTop);
    SetHeight(18);
    SetBevelInner(bvLowered);
    SetShowHint(true);
    SetColor(static_cast<TColor>(14541798));
    m_stripOuter = BevelOuter();
    m_stripInner = BevelInner();
    m_panelOuter = panel->BevelOuter();
    m_panelInner = panel->BevelInner();
    // ControlButton is right-aligned, and its width is the strip's client height plus 2.
    ControlButton = new TSpeedButton(this, this);
    ControlButton->SetFlat(false);
    ControlButton->SetCaption(QString());
    ControlButton->SetShowHint(true);
    ControlButton->SetAlign(alRight);
    ControlButton->SetWidth(ClientHeight() + 2);
    ControlButton->OnClick = TNotifyEvent(this, [this](QObject *) { Toggle(); });
    // The panel grows by the strip's height so that its content keeps its room; the grown height
    // is the one restored on expanding. A 100-pixel panel becomes 118.
    panel->SetHeight(panel->Height() + Height());
    m_panelHeight = panel->Height();
    m_panelTop = panel->Top();
    SetParent(panel);
    // m_expanded starts false, so this call leaves the strip expanded and sets the button's glyph
    // and hint.
    Toggle();
}

void TTopControlPanel::Toggle()
{
    m_expanded = !m_expanded;
    // OnToggle runs before the panel changes.
    OnToggle(this);
    if (!m_panel)
        return;
    if (m_expanded) {
        // Only controls that were visible when the panel collapsed are shown again; controls
        // destroyed in between are null and skipped.
        for (const QPointer<TControl> &control : m_hiddenContent)
            if (control)
                control->SetVisible(true);
        m_hiddenContent.clear();
        SetBevelOuter(m_stripOuter);
        SetBevelInner(m_stripInner);
        m_panel->SetBevelOuter(m_panelOuter);
        m_panel->SetBevelInner(m_panelInner);
        // A top given through SetExpandedTop takes precedence; -1 keeps the panel where it is.
        m_panel->SetBounds(m_panel->Left(), m_expandedTop >= 0 ? m_expandedTop : m_panel->Top(), m_panel->Width(),
                           m_panelHeight);
    } else {
        // The strip takes on the panel's bevels only when the panel had some, so the collapsed
        // panel keeps its border.
        if (m_panelOuter != bvNone || m_panelInner != bvNone) {
            SetBevelOuter(m_panelOuter);
            SetBevelInner(m_panelInner);
        }
        for (const QPointer<TControl> &control : m_panel->ControlList())
            if (control && control != this && control->Visible()) {
                m_hiddenContent.emplace_back(control);
                control->SetVisible(false);
            }
        // The panel shrinks to the strip's height; the strip itself is never hidden.
        m_panel->SetClientSize(m_panel->ClientWidth(), Height());
        m_panel->SetBevelOuter(bvNone);
        m_panel->SetBevelInner(bvNone);
        m_panelTop = m_panel->Top();
    }
    QStyle *style = QApplication::style();
    ControlButton->SetGlyph(style->standardIcon(m_expanded ? QStyle::SP_TitleBarMinButton : QStyle::SP_TitleBarNormalButton)
                                .pixmap(12, 12));
    ControlButton->SetHint(ResStr(m_expanded ? rstr_to_Minimize : rstr_to_Restore));
}

void TTopControlPanel::Collapse()
{
    // Only an expanded panel is toggled, so a second call changes nothing.
    if (m_expanded)
        Toggle();
    if (m_panel)
        m_panel->Repaint();
}

TTopControlPanel *CreateTopControlPanel(TCustomPanel *panel, const QString &caption, const QString &hint)
{
    auto *strip = new TTopControlPanel(panel ? panel->Owner() : nullptr, panel);
    strip->SetCaption(caption);
    strip->SetHint(hint);
    return strip;
}

// --- SetControlEnabled ------------------------------------------------------------------------

namespace {

void SetChildrenEnabled(TWinControl *parent, bool enabled)
{
    for (const QPointer<TControl> &child : parent->ControlList())
        if (child)
            SetControlEnabled(child, enabled, true);
}

} // namespace

void SetControlEnabled(TControl *control, bool enabled, bool recursive)
{
    if (!control)
        return;
    // The checks below run in order and the first class that matches returns.
    const TColor background = enabled ? clWindow : clBtnFace;
    const TColor fontColor = enabled ? clWindowText : static_cast<TColor>(0xFF000003u);
    if (auto *spin = qobject_cast<TSpinEdit *>(control)) {
        // Edits become read-only as well as disabled and take the window or button-face colour.
        spin->SetReadOnly(!enabled);
        spin->SetColor(background);
        spin->SetEnabled(enabled);
        return;
    }
    if (auto *edit = qobject_cast<TCustomEdit *>(control)) {
        edit->SetReadOnly(!enabled);
        edit->SetColor(background);
        edit->SetEnabled(enabled);
        return;
    }
    if (auto *combo = qobject_cast<TCustomComboBox *>(control)) {
        combo->SetEnabled(enabled);
        combo->SetColor(background);
        return;
    }
    if (auto *editPanel = qobject_cast<TEditPanel *>(control)) {
        editPanel->SetEnabled(enabled);
        // The memo inside an edit panel is set along with the panel.
        if (TMemo *memo = editPanel->Memo()) {
            memo->SetReadOnly(!enabled);
            memo->SetColor(background);
            memo->SetEnabled(enabled);
        }
        return;
    }
    if (auto *sheet = qobject_cast<TTabSheet *>(control)) {
        sheet->SetEnabled(enabled);
        if (recursive)
            SetChildrenEnabled(sheet, enabled);
        return;
    }
    if (qobject_cast<TGroupBox *>(control) || qobject_cast<TCustomRadioGroup *>(control)) {
        // Group boxes and radio groups also change font colour, then their children when
        // recursive.
        control->Font()->SetColor(fontColor);
        control->SetEnabled(enabled);
        if (recursive)
            SetChildrenEnabled(static_cast<TWinControl *>(control), enabled);
        return;
    }
    if (auto *custom = qobject_cast<TCustomControl *>(control)) {
        custom->SetEnabled(enabled);
        if (recursive)
            SetChildrenEnabled(custom, enabled);
        return;
    }
    // A label is never disabled; only its font colour changes.
    if (qobject_cast<TCustomLabel *>(control)) {
        control->Font()->SetColor(fontColor);
        return;
    }
    control->SetEnabled(enabled);
}
