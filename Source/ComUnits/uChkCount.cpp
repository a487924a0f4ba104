#include "uChkCount.h"

#include "Pelmora/Pelmora.h"
#include "data/DataSet.h"
#include "data/DataSource.h"
#include "rtl/Exception.h"
#include "vcl/Controls.h"
#include "vcl/StdCtrls.h"

#include <algorithm>

namespace {

// The resource text's one text placeholder takes the count part.
QString countFormat(const QString &counts)
{
    QString text = ResStr(rstr_fmtmsg_ReadDBRecords);
    text.replace(QStringLiteral("%s"), counts);
    return QStringLiteral(" ") + text;
}

QString fillCounts(QString format, std::initializer_list<int> counts)
{
    for (int count : counts) {
        const int at = format.indexOf(QStringLiteral("%d"));
        if (at < 0)
            break;
        format.replace(at, 2, QString::number(count));
    }
    return format;
}

QString hintOf(const TControl *grid) { return grid ? grid->Hint() : QString(); }

const char kHookTag = 0;

} // namespace

// --- TChkState ----------------------------------------------------------------

TChkState::TChkState(TDataSet *dataSet, std::function<void(TChkState *)> update, TChkStateList *list)
    : m_dataSet(dataSet), m_list(list), m_update(std::move(update)), m_alive(std::make_shared<TChkState *>(this))
{
    QEL_ASSERT(m_update, QStringLiteral("TChkState.Create: pUpdEv=nil"));
    QEL_ASSERT(dataSet, QStringLiteral("TChkState.Create: DataSet=nil"));
    hook(&TDataSet::AfterOpen, m_prevAfterOpen);
    hook(&TDataSet::AfterScroll, m_prevAfterScroll);
    hook(&TDataSet::AfterFetch, m_prevAfterFetch);
}

TChkState::~TChkState()
{
    *m_alive = nullptr;
    if (!m_dataSet)
        return;
    unhook(&TDataSet::AfterOpen, m_prevAfterOpen);
    unhook(&TDataSet::AfterScroll, m_prevAfterScroll);
    unhook(&TDataSet::AfterFetch, m_prevAfterFetch);
}

void TChkState::hook(TEvent<TDataSet *> TDataSet::*event, TEvent<TDataSet *> &previous)
{
    TEvent<TDataSet *> &slot = m_dataSet.data()->*event;
    previous = slot;
    const TEvent<TDataSet *> before = previous;
    const std::weak_ptr<TChkState *> alive = m_alive;
    slot = TEvent<TDataSet *>(
        this,
        [before, alive](TDataSet *dataSet) {
            before(dataSet);
            const auto state = alive.lock();
            if (state && *state)
                (*state)->m_update(*state);
        },
        &kHookTag);
}

void TChkState::unhook(TEvent<TDataSet *> TDataSet::*event, const TEvent<TDataSet *> &previous)
{
    TEvent<TDataSet *> &slot = m_dataSet.data()->*event;
    // Ours is still on top: put the previous handler back. Otherwise ours
    // stays inside someone's chain as a pass-through.
    if (slot.Object() == this)
        slot = previous;
}

// --- TChkStateList ------------------------------------------------------------

TChkStateList::TChkStateList(TGetGridOfDataSetEvent getGrid, QObject *window)
    : m_getGrid(std::move(getGrid)), m_window(window)
{
    QEL_ASSERT(m_getGrid, QStringLiteral("pEvent=nil"));
    m_fmtSingle = countFormat(QStringLiteral("%d"));
    m_fmtDouble = countFormat(QStringLiteral("%d (%d)"));
}

TChkStateList::~TChkStateList()
{
    m_active = nullptr;
    m_items.clear();
}

TChkState *TChkStateList::AddDataSet(TDataSet *dataSet)
{
    m_items.push_back(std::make_unique<TChkState>(
        dataSet, [this](TChkState *state) { stateChanged(state); }, this));
    TChkState *state = m_items.back().get();
    if (!m_active)
        m_active = state;
    return state;
}

TChkState *TChkStateList::stateOf(const TDataSet *dataSet) const
{
    auto it = std::find_if(m_items.begin(), m_items.end(),
                           [dataSet](const std::unique_ptr<TChkState> &s) { return s->DataSet() == dataSet; });
    return it == m_items.end() ? nullptr : it->get();
}

void TChkStateList::SetActiveDataSet(TDataSet *dataSet)
{
    TChkState *state = dataSet ? stateOf(dataSet) : nullptr;
    if (!state)
        return;
    m_active = state;
    UpdateState();
}

void TChkStateList::SetChildDS(TDataSet *master, TDataSet *detail)
{
    TChkState *state = master ? stateOf(master) : nullptr;
    QEL_ASSERT(state, QStringLiteral("TChkStateList.SetChildDS:\rMasterDS.Name=%1 - not found")
                          .arg(master ? master->objectName() : QString()));
    state->SetChildDS(detail);
    UpdateState();
}

void TChkStateList::SetOnUpdate(const TChkUpdateEvent &event, QObject *window)
{
    m_onUpdate = event;
    m_window = window;
}

void TChkStateList::SetLabel(TCustomLabel *label)
{
    QEL_ASSERT(label, QStringLiteral("Value=nil"));
    m_label = label;
    label->SetShowHint(true);
    UpdateState();
}

void TChkStateList::stateChanged(TChkState *state)
{
    if (!m_active)
        return;
    if (state == m_active || (m_active->ChildDS() && state->DataSet() == m_active->ChildDS()))
        UpdateState();
}

void TChkStateList::UpdateState()
{
    if (m_items.empty())
        return;
    QEL_ASSERT(m_active, QStringLiteral("TChkStateList.UpdateState: FActiveItem=nil"));
    TDataSet *active = m_active->DataSet();
    if (m_onUpdate)
        m_onUpdate(active);
    if (!m_label)
        return;

    TDataSet *master = active;
    TDataSet *detail = nullptr;
    if (m_active->ChildDS()) {
        detail = m_active->ChildDS();
    } else if (active && active->MasterSource() && active->MasterSource()->DataSet()) {
        master = active->MasterSource()->DataSet();
        detail = active;
    }
    QEL_ASSERT(master, QStringLiteral("ds1=nil"));

    const TControl *masterGrid = m_getGrid(master);
    if (!masterGrid)
        return;
    if (detail) {
        const TControl *detailGrid = m_getGrid(detail);
        showCounts(countText(true, master->RecordCount(), detail->RecordCount()),
                   masterGrid->Hint() + (detailGrid ? QStringLiteral(" (") + hintOf(detailGrid) + ")"
                                                    : QStringLiteral(" ('')")));
        return;
    }
    showCounts(countText(false, master->RecordCount(), 0), masterGrid->Hint());
}

// Every move of the list asks again, mostly for the same counts: a label that
// already reads so is left as it is.
void TChkStateList::showCounts(const QString &caption, const QString &hint)
{
    if (m_label->Caption() != caption)
        m_label->SetCaption(caption);
    if (m_label->Hint() != hint)
        m_label->SetHint(hint);
}

const QString &TChkStateList::countText(bool twoCounts, int master, int detail)
{
    auto &known = m_countText;
    if (known.made && known.twoCounts == twoCounts && known.master == master && known.detail == detail)
        return known.text;
    known.text = twoCounts ? fillCounts(m_fmtDouble, {master, detail}) : fillCounts(m_fmtSingle, {master});
    known.made = true;
    known.twoCounts = twoCounts;
    known.master = master;
    known.detail = detail;
    return known.text;
}
