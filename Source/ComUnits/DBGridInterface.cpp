#include "DBGridInterface.h"

#include "rtl/Exception.h"
#include "vcl/Controls.h"
#include "vcl/DBGrids.h"

namespace {

// The grid interface's identifier as a text made once: a window looks its
// grids up at every move of a list.
const QString &GridInterfaceId()
{
    static const QString id = QString::fromLatin1(IID_IDBGrid);
    return id;
}

} // namespace

IInterface *TGridInterfaced::QueryInterface(const QString &guid)
{
    if (guid != GridInterfaceId() && guid.compare(GridInterfaceId(), Qt::CaseInsensitive) != 0)
        return nullptr;
    auto *grid = dynamic_cast<IDBGrid *>(this);
    if (!grid)
        return nullptr;
    grid->AddRef();
    return grid;
}

TDBIntList::~TDBIntList() { Clear(); }

int TDBIntList::Add(TGridInterfaced *item)
{
    QEL_ASSERT(item, QStringLiteral("TDBIntList.Add: Item = nil"));
    m_items.emplace_back(item);
    IInterface *found = item->QueryInterface(GridInterfaceId());
    m_grids.push_back(found ? dynamic_cast<IDBGrid *>(found) : nullptr);
    if (found)
        found->Release(); // the list's own reference keeps the object
    return Count() - 1;
}

TGridInterfaced *TDBIntList::Objects(int index) const
{
    QEL_ASSERT(index >= 0 && index < Count(), QStringLiteral("TDBIntList.Objects: index %1 out of bounds").arg(index));
    return m_items[index].get();
}

void TDBIntList::Delete(int index)
{
    QEL_ASSERT(index >= 0 && index < Count(), QStringLiteral("TDBIntList.Delete: index %1 out of bounds").arg(index));
    m_items.erase(m_items.begin() + index);
    m_grids.erase(m_grids.begin() + index);
}

void TDBIntList::Clear()
{
    // Last first, as an object list frees its items.
    while (!m_items.empty()) {
        m_grids.pop_back();
        m_items.pop_back();
    }
}

TInterfacePtr<IDBGrid> TDBIntList::GetItem(int index) const
{
    Objects(index); // checks the index
    IDBGrid *grid = m_grids[size_t(index)];
    if (!grid)
        throw Exception(QStringLiteral("TDBIntList.GetItem(%1): IDBGrid interface is not obtained").arg(index));
    return TInterfacePtr<IDBGrid>(grid);
}

TInterfacePtr<IDBGrid> TDBIntList::FindByControl(TWinControl *control) const
{
    if (!control)
        return nullptr;
    const HWND handle = control->Handle();
    for (int i = 0; i < Count(); ++i) {
        TInterfacePtr<IDBGrid> grid = GetItem(i);
        TCustomDBGrid *gridControl = grid->GetGrid();
        if (gridControl && gridControl->Handle() == handle)
            return grid;
    }
    return nullptr;
}
