/*
 * Keeps a tree of menu items, each holding guarded pointers to its parent and its sub-items, and
 * turns the visible part of that tree into a Qt menu when a popup menu is shown. An item bound to
 * an action copies the action's texts and state whenever the action reports a change, and clicking
 * it runs the action instead of OnClick. Popup runs OnPopup, updates the bound actions in the
 * whole tree, then builds a fresh Qt menu, so the shown menu reflects the state at that moment.
 * Shortcut lookup walks the same tree depth-first and clicks an enabled item that carries the
 * shortcut.
 */
#include "vcl/Menus.h"

#include "vcl/Controls.h"
#include "vcl/Graphics.h"
#include "vcl/Translation.h"

#include <QActionGroup>
#include <QMenu>

namespace {

// Depth-first, so actions bound at any depth under the item get Update before the menu is built.
void updateActionsOf(const TMenuItem *item)
{
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem *child = item->Items(i);
        if (child->Action())
            child->Action()->Update();
        updateActionsOf(child);
    }
}

// Invisible items are skipped together with their sub-items. An item with sub-items becomes a
// submenu, and its own check, image, shortcut and click are not used.
void fillMenu(QMenu *menu, const TMenuItem *root, const TImageList *images)
{
    for (int i = 0; i < root->Count(); ++i) {
        TMenuItem *item = root->Items(i);
        if (!item->Visible())
            continue;
        if (item->IsLine()) {
            menu->addSeparator();
            continue;
        }
        if (item->Count() > 0) {
            QMenu *sub = menu->addMenu(item->Caption());
            fillMenu(sub, item, images);
            continue;
        }
        QAction *action = menu->addAction(item->Caption());
        action->setEnabled(item->Enabled());
        // Checked, radio and auto-check items are made checkable so Qt can show their check state;
        // other items stay plain.
        action->setCheckable(item->Checked() || item->RadioItem() || item->AutoCheck());
        action->setChecked(item->Checked());
        action->setToolTip(item->Hint());
        // The shortcut keeps its modifiers in the scShift, scCtrl and scAlt bits and its key in
        // the bits under mask 0x1FFF; the flags become Qt modifiers, which are OR-ed with the
        // translated key.
        if (item->ShortCut())
            action->setShortcut(QKeySequence(static_cast<int>(ShiftToModifiers(
                                                 ((item->ShortCut() & scShift) ? ssShift : 0) |
                                                 ((item->ShortCut() & scCtrl) ? ssCtrl : 0) |
                                                 ((item->ShortCut() & scAlt) ? ssAlt : 0))) |
                                             VirtualKeyToKey(item->ShortCut() & 0x1FFF)));
        action->setShortcutVisibleInContextMenu(true);
        if (images && item->ImageIndex() >= 0)
            action->setIcon(images->Icon(item->ImageIndex()));
        // The guarded pointer is tested inside the call handed to RunUserEvent, so a trigger
        // arriving after the item was freed does nothing.
        QPointer<TMenuItem> target(item);
        QObject::connect(action, &QAction::triggered, menu, [target] {
            RunUserEvent([target] {
                if (target)
                    target->Click();
            });
        });
    }
}

// Sub-items are searched before the item's own shortcut. A disabled match ends the search at its
// level with false, while an enclosing level goes on with its later items.
bool shortCutIn(const TMenuItem *root, TShortCut shortCut)
{
    for (int i = 0; i < root->Count(); ++i) {
        TMenuItem *item = root->Items(i);
        if (item->Count() > 0 && shortCutIn(item, shortCut))
            return true;
        if (item->ShortCut() != shortCut)
            continue;
        if (item->Action())
            item->Action()->Update();
        if (!item->Enabled())
            return false;
        item->Click();
        return true;
    }
    return false;
}

} // namespace

// --- TMenuItem ---------------------------------------------------------------

TMenuItem::TMenuItem(QObject *owner)
    : TComponent(owner)
{
}

// Unlinks both ways: the parent drops this item, and children still alive lose their parent
// pointer so their own destructors never call Remove on this freed item.
TMenuItem::~TMenuItem()
{
    if (m_parent)
        m_parent->Remove(this);
    for (const auto &item : m_items) {
        if (item)
            item->m_parent = nullptr;
    }
}

void TMenuItem::SetCaption(const QString &caption)
{
    // The separator caption "-" is stored untranslated so IsLine keeps recognising it.
    m_caption = caption == QLatin1String("-") ? caption : TranslateIncoming(this, TTextKind::Caption, caption);
}

void TMenuItem::SetHint(const QString &hint) { m_hint = TranslateIncoming(this, TTextKind::Hint, hint); }

void TMenuItem::SetChecked(bool checked)
{
    m_checked = checked;
    // Only checking a radio item that has a parent touches siblings. With radio items A and B in
    // group 1 and C in group 2, checking A clears B and leaves C. Siblings are cleared through the
    // field, so their own SetChecked does not run.
    if (!checked || !m_radioItem || !m_parent)
        return;
    for (int i = 0; i < m_parent->Count(); ++i) {
        TMenuItem *other = m_parent->Items(i);
        if (other != this && other->RadioItem() && other->GroupIndex() == m_groupIndex)
            other->m_checked = false;
    }
}

void TMenuItem::SetAction(TAction *action)
{
    // Dropping the old action's connections to this item stops its later changes from overwriting
    // this item. Binding nullptr unbinds but keeps the texts and state already copied.
    if (m_action)
        QObject::disconnect(m_action, nullptr, this, nullptr);
    m_action = action;
    if (!action)
        return;
    connect(action, &TAction::Changed, this, [this] { syncFromAction(); });
    syncFromAction();
}

void TMenuItem::syncFromAction()
{
    if (!m_action)
        return;
    // The action's texts were translated on their way into the action.
    m_caption = m_action->Caption();
    m_hint = m_action->Hint();
    m_enabled = m_action->Enabled();
    m_visible = m_action->Visible();
    m_imageIndex = m_action->ImageIndex();
    m_shortCut = m_action->ShortCut();
    // Goes through SetChecked so a checked radio action still clears the item's group siblings.
    SetChecked(m_action->Checked());
}

TMenuItem *TMenuItem::Items(int index) const
{
    QEL_ASSERT(index >= 0 && index < Count(), QStringLiteral("TMenuItem.Items: index %1 out of range").arg(index));
    return m_items[static_cast<size_t>(index)];
}

void TMenuItem::Add(TMenuItem *item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem *item)
{
    // An item has at most one parent; it must be removed from the old one before inserting it
    // again. An index equal to Count appends.
    QEL_ASSERT(item && !item->m_parent, QStringLiteral("TMenuItem.Insert: Menu inserted twice"));
    QEL_ASSERT(index >= 0 && index <= Count(), QStringLiteral("TMenuItem.Insert: index %1 out of range").arg(index));
    m_items.insert(m_items.begin() + index, QPointer<TMenuItem>(item));
    item->m_parent = this;
}

void TMenuItem::Remove(TMenuItem *item)
{
    // Also purges entries whose items were already freed. The parent pointer is cleared only when
    // it points here.
    std::erase_if(m_items, [item](const QPointer<TMenuItem> &p) { return p.isNull() || p == item; });
    if (item && item->m_parent == this)
        item->m_parent = nullptr;
}

int TMenuItem::IndexOf(const TMenuItem *item) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_items[static_cast<size_t>(i)] == item)
            return i;
    }
    return -1;
}

void TMenuItem::Clear()
{
    // Works on a copy because freeing an item runs its destructor, which calls Remove on this item
    // and edits m_items.
    const auto items = m_items;
    for (const auto &item : items) {
        if (item)
            FreeObject(item);
    }
    m_items.clear();
}

// An item's own name is compared before its sub-items are searched, so the shallower of two items
// in one branch wins.
TMenuItem *TMenuItem::Find(const QString &name) const
{
    for (const auto &item : m_items) {
        if (!item)
            continue;
        if (item->Name().compare(name, Qt::CaseInsensitive) == 0)
            return item;
        if (TMenuItem *found = item->Find(name))
            return found;
    }
    return nullptr;
}

void TMenuItem::Click()
{
    // A bound action takes over completely: the item's own enabled flag, auto-check and OnClick
    // are then unused.
    if (m_action) {
        m_action->Execute();
        return;
    }
    if (!m_enabled)
        return;
    if (m_autoCheck)
        SetChecked(m_radioItem ? true : !m_checked);
    OnClick(this);
}

// --- TPopupMenu --------------------------------------------------------------

TPopupMenu::TPopupMenu(QObject *owner)
    : TComponent(owner)
    , m_items(new TMenuItem(this))
{
    MarkInternal(m_items);
}

TPopupMenu::~TPopupMenu()
{
    // A menu closed by the user has already deleted itself and the guarded pointer is null.
    if (m_menu)
        delete m_menu.data();
}

bool TPopupMenu::Popup(const QPoint &position, TControl *source)
{
    m_popupComponent = source;
    try {
        OnPopup(this);
    } catch (const EAbort &) {
        return false;
    }
    updateActionsOf(m_items);
    // A new menu is built on every popup, so changes made in OnPopup and by the action updates
    // appear.
    if (m_menu)
        delete m_menu.data();
    m_menu = BuildMenu(source ? source->Widget() : nullptr);
    // The menu frees itself when closed, which turns m_menu null.
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    m_menu->popup(position);
    return true;
}

QMenu *TPopupMenu::BuildMenu(QWidget *parent) const
{
    auto *menu = new QMenu(parent);
    fillMenu(menu, m_items, m_images);
    return menu;
}

bool TPopupMenu::IsShortCut(TShortCut shortCut)
{
    // Zero means no shortcut; without this test it would match, and click, an enabled item that
    // has none.
    if (shortCut == 0)
        return false;
    return shortCutIn(m_items, shortCut);
}
