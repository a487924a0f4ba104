#pragma once
// The grid interface of the windows: IDBGrid itself is shared with the form
// library (Dastrel/DBGridIntf.h); here are the reference-counted base of its
// implementations and a window's list of them, found by grid control.

#include "Dastrel/DBGridIntf.h"
#include "rtl/Interface.h"

#include <vector>

class TWinControl;

// The reference-counted base of IDBGrid implementations. QueryInterface
// answers IDBGrid when the object implements it.
class TGridInterfaced : public TInterfacedObject {
public:
    IInterface *QueryInterface(const QString &guid) override;

protected:
    TGridInterfaced() = default;
    ~TGridInterfaced() override = default;
};

// The IDBGrid implementations of one window. The list keeps one reference to
// each object, so an object lives at least as long as it is in the list.
class TDBIntList {
public:
    TDBIntList() = default;
    ~TDBIntList();
    TDBIntList(const TDBIntList &) = delete;
    TDBIntList &operator=(const TDBIntList &) = delete;

    int Add(TGridInterfaced *item);
    int Count() const { return static_cast<int>(m_items.size()); }
    TGridInterfaced *Objects(int index) const;
    void Delete(int index);
    void Clear();

    // The interface of the object at that index; raises when the object does
    // not implement IDBGrid.
    TInterfacePtr<IDBGrid> GetItem(int index) const;
    // The first entry whose grid has the control's window handle; none for an
    // empty control or when no entry shows it.
    TInterfacePtr<IDBGrid> FindByControl(TWinControl *control) const;

private:
    std::vector<TInterfacePtr<TGridInterfaced>> m_items;
    // Each item's IDBGrid (nullptr when it has none), asked once when added:
    // a window looks its grids up at every move of a list.
    std::vector<IDBGrid *> m_grids;
};
