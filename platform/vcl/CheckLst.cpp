#include "vcl/CheckLst.h"

#include <QListWidget>

TCheckListBox::TCheckListBox(QObject *owner, TWinControl *parent)
    : TCustomListBox(owner, parent)
{
    QListWidget *l = list();
    // New items get a check box; the user's ticks run OnClickCheck.
    connect(l->model(), &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        QListWidget *lw = list();
        const QSignalBlocker block(lw);
        for (int row = first; row <= last; ++row) {
            QListWidgetItem *item = lw->item(row);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            if (!item->data(Qt::CheckStateRole).isValid())
                item->setCheckState(Qt::Unchecked);
        }
    });
    connect(l, &QListWidget::itemChanged, this, [this](QListWidgetItem *) {
        if (!m_updating)
            RunUserEvent([this] { OnClickCheck(this); });
    });
}

TCheckBoxState TCheckListBox::State(int index) const
{
    QListWidget *l = list();
    QEL_ASSERT(l && index >= 0 && index < l->count(), QStringLiteral("TCheckListBox.State: index %1 out of range").arg(index));
    switch (l->item(index)->checkState()) {
    case Qt::Checked: return cbChecked;
    case Qt::PartiallyChecked: return cbGrayed;
    default: return cbUnchecked;
    }
}

void TCheckListBox::SetState(int index, TCheckBoxState state)
{
    QListWidget *l = list();
    QEL_ASSERT(l && index >= 0 && index < l->count(), QStringLiteral("TCheckListBox.SetState: index %1 out of range").arg(index));
    m_updating = true;
    l->item(index)->setCheckState(state == cbChecked ? Qt::Checked : state == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
    m_updating = false;
}

bool TCheckListBox::ItemEnabled(int index) const
{
    QListWidget *l = list();
    QEL_ASSERT(l && index >= 0 && index < l->count(), QStringLiteral("TCheckListBox.ItemEnabled: index %1 out of range").arg(index));
    return (l->item(index)->flags() & Qt::ItemIsEnabled) != 0;
}

void TCheckListBox::SetItemEnabled(int index, bool enabled)
{
    QListWidget *l = list();
    QEL_ASSERT(l && index >= 0 && index < l->count(), QStringLiteral("TCheckListBox.SetItemEnabled: index %1 out of range").arg(index));
    m_updating = true;
    QListWidgetItem *item = l->item(index);
    item->setFlags(enabled ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
    m_updating = false;
}

void TCheckListBox::CheckAll(TCheckBoxState state)
{
    for (int i = 0; i < Count(); ++i) {
        if (ItemEnabled(i))
            SetState(i, state);
    }
}

int TCheckListBox::CheckedCount() const
{
    int count = 0;
    for (int i = 0; i < Count(); ++i) {
        if (Checked(i))
            ++count;
    }
    return count;
}

void TCheckListBox::ToggleCheck(int index)
{
    if (!Enabled() || !ItemEnabled(index))
        return;
    TCheckBoxState next = cbChecked;
    if (State(index) == cbChecked)
        next = m_allowGrayed ? cbGrayed : cbUnchecked;
    else if (State(index) == cbGrayed)
        next = cbUnchecked;
    SetState(index, next);
    OnClickCheck(this);
}
