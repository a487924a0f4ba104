#include "vcl/ActnList.h"

#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Translation.h"

#include <QStringList>

namespace {

std::vector<QPointer<TActionList>> &actionListRegistry()
{
    static std::vector<QPointer<TActionList>> lists;
    return lists;
}

} // namespace

TShortCut ShortCutOf(quint16 key, unsigned shift)
{
    TShortCut result = key & 0x1FFF;
    if (shift & ssShift)
        result |= scShift;
    if (shift & ssCtrl)
        result |= scCtrl;
    if (shift & ssAlt)
        result |= scAlt;
    return result;
}

// --- TAction -----------------------------------------------------------------

TAction::TAction(QObject *owner)
    : TComponent(owner)
{
}

TAction::~TAction()
{
    if (m_actionList)
        m_actionList->removeAction(this);
}

void TAction::SetActionList(TActionList *list)
{
    if (list == m_actionList)
        return;
    if (m_actionList)
        m_actionList->removeAction(this);
    m_actionList = list;
    if (list)
        list->addAction(this);
}

int TAction::Index() const
{
    if (!m_actionList)
        return -1;
    for (int i = 0; i < m_actionList->ActionCount(); ++i) {
        if (m_actionList->Actions(i) == this)
            return i;
    }
    return -1;
}

void TAction::SetCaption(const QString &caption)
{
    m_caption = TranslateIncoming(this, TTextKind::Caption, caption);
    emit Changed();
}

void TAction::SetHint(const QString &hint)
{
    m_hint = TranslateIncoming(this, TTextKind::Hint, hint);
    emit Changed();
}

void TAction::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit Changed();
}

void TAction::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    emit Changed();
}

void TAction::SetChecked(bool checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    if (checked && m_groupIndex > 0 && m_actionList) {
        for (int i = 0; i < m_actionList->ActionCount(); ++i) {
            TAction *other = m_actionList->Actions(i);
            if (other && other != this && other->GroupIndex() == m_groupIndex)
                other->SetChecked(false);
        }
    }
    emit Changed();
}

void TAction::SetImageIndex(int index)
{
    if (index == m_imageIndex)
        return;
    m_imageIndex = index;
    emit Changed();
}

void TAction::SetShortCut(TShortCut shortCut)
{
    if (shortCut == m_shortCut)
        return;
    m_shortCut = shortCut;
    emit Changed();
}

bool TAction::Execute()
{
    Update();
    if (!m_enabled)
        return false;
    if (m_autoCheck)
        SetChecked(!m_checked);
    bool handled = false;
    if (m_actionList)
        m_actionList->OnExecute(this, handled);
    if (handled)
        return true;
    if (!OnExecute)
        return false;
    OnExecute(this);
    return true;
}

bool TAction::Update()
{
    bool handled = false;
    if (m_actionList)
        m_actionList->OnUpdate(this, handled);
    if (handled)
        return true;
    if (!OnUpdate)
        return false;
    OnUpdate(this);
    return true;
}

// --- TActionList -------------------------------------------------------------

TActionList::TActionList(QObject *owner)
    : TComponent(owner)
{
    actionListRegistry().emplace_back(this);
}

TActionList::~TActionList()
{
    std::erase_if(actionListRegistry(), [this](const QPointer<TActionList> &p) { return p.isNull() || p == this; });
    const auto actions = m_actions;
    for (const auto &action : actions) {
        if (action)
            action->SetActionList(nullptr);
    }
}

TAction *TActionList::Actions(int index) const
{
    QEL_ASSERT(index >= 0 && index < ActionCount(),
               QStringLiteral("TActionList.Actions: index %1 out of range").arg(index));
    return m_actions[static_cast<size_t>(index)];
}

bool TActionList::IsShortCut(TShortCut shortCut)
{
    if (shortCut == 0)
        return false;
    for (auto it = m_actions.rbegin(); it != m_actions.rend(); ++it) {
        TAction *action = *it;
        if (action && action->ShortCut() == shortCut)
            return action->Execute();
    }
    return false;
}

void TActionList::UpdateActions()
{
    const auto actions = m_actions;
    for (const auto &action : actions) {
        if (action)
            action->Update();
    }
}

void TActionList::addAction(TAction *action) { m_actions.emplace_back(action); }

void TActionList::removeAction(TAction *action)
{
    std::erase_if(m_actions, [action](const QPointer<TAction> &p) { return p.isNull() || p == action; });
}

void UpdateActionLists()
{
    const auto lists = actionListRegistry();
    for (const auto &list : lists) {
        if (!list)
            continue;
        auto *form = qobject_cast<TCustomForm *>(list->Owner());
        if (form && !form->Visible())
            continue;
        list->UpdateActions();
    }
}
