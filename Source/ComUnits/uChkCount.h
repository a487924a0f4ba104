#pragma once
// The record-count label of a base window: hooks the window's data sets,
// follows which one is active and rewrites the label (" Records read: N", or
// "N (M)" for a master-detail pair, with the grids' hints) whenever a data set
// opens, scrolls or fetches more rows.
//
// Each state hooks AfterOpen, AfterScroll and AfterFetch of its data set,
// calling the handler that was there before first. Freeing the list gives
// every data set that is still alive its previous handlers back; a handler
// that someone chained on top of ours meanwhile only passes through to the
// previous one from then on, so no hook ever reaches a freed list.

#include "rtl/Event.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QObject;
class TControl;
class TCustomLabel;
class TDataSet;
class TChkStateList;

// The window's grid lookup: the grid that shows a data set, or nullptr.
using TGetGridOfDataSetEvent = std::function<TControl *(TDataSet *)>;
using TChkUpdateEvent = TEvent<TDataSet *>;

class TChkState {
public:
    // Hooks the data set's notifications; `update` tells the list.
    TChkState(TDataSet *dataSet, std::function<void(TChkState *)> update, TChkStateList *list);
    ~TChkState();
    TChkState(const TChkState &) = delete;
    TChkState &operator=(const TChkState &) = delete;

    TDataSet *DataSet() const { return m_dataSet; }
    TDataSet *ChildDS() const { return m_child; }
    void SetChildDS(TDataSet *child) { m_child = child; }

private:
    void hook(TEvent<TDataSet *> TDataSet::*event, TEvent<TDataSet *> &previous);
    void unhook(TEvent<TDataSet *> TDataSet::*event, const TEvent<TDataSet *> &previous);

    QPointer<TDataSet> m_dataSet;
    QPointer<TDataSet> m_child;
    TChkStateList *m_list;
    std::function<void(TChkState *)> m_update;
    // Cleared when the state goes: hooks left in a chain become pass-through.
    std::shared_ptr<TChkState *> m_alive;
    TEvent<TDataSet *> m_prevAfterOpen, m_prevAfterScroll, m_prevAfterFetch;
};

class TChkStateList {
public:
    TChkStateList(TGetGridOfDataSetEvent getGrid, QObject *window);
    ~TChkStateList();
    TChkStateList(const TChkStateList &) = delete;
    TChkStateList &operator=(const TChkStateList &) = delete;

    TChkState *AddDataSet(TDataSet *dataSet);
    void SetActiveDataSet(TDataSet *dataSet);
    void SetChildDS(TDataSet *master, TDataSet *detail);
    void SetOnUpdate(const TChkUpdateEvent &event, QObject *window);
    void SetLabel(TCustomLabel *label);
    void UpdateState();

    int Count() const { return static_cast<int>(m_items.size()); }
    TChkState *Items(int index) const { return m_items.at(index).get(); }
    TCustomLabel *Label() const { return m_label; }
    const QString &SingleFormat() const { return m_fmtSingle; }
    const QString &DoubleFormat() const { return m_fmtDouble; }

private:
    TChkState *stateOf(const TDataSet *dataSet) const;
    void stateChanged(TChkState *state);
    // The label's text for these counts: made again only when they changed
    // (a move along the list keeps them).
    const QString &countText(bool twoCounts, int master, int detail);
    void showCounts(const QString &caption, const QString &hint);

    TGetGridOfDataSetEvent m_getGrid;
    QObject *m_window;
    QPointer<TCustomLabel> m_label;
    TChkUpdateEvent m_onUpdate;
    TChkState *m_active = nullptr;
    QString m_fmtSingle;
    QString m_fmtDouble;
    struct {
        bool made = false;
        bool twoCounts = false;
        int master = 0;
        int detail = 0;
        QString text;
    } m_countText;
    std::vector<std::unique_ptr<TChkState>> m_items;
};
