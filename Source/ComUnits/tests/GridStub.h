#pragma once
// A plain IDBGrid over one grid control for the tests of this group: enough
// for lookups and for the calls the form library makes.

#include "DBGridInterface.h"
#include "data/DataSet.h"
#include "data/DataSource.h"
#include "vcl/DBGrids.h"

class TGridStub : public TGridInterfaced, public IDBGrid {
public:
    explicit TGridStub(TCustomDBGrid *grid, bool *freed = nullptr) : m_grid(grid), m_freed(freed) {}
    ~TGridStub() override
    {
        if (m_freed)
            *m_freed = true;
    }

    int AddRef() override { return TGridInterfaced::AddRef(); }
    int Release() override { return TGridInterfaced::Release(); }
    IInterface *QueryInterface(const QString &guid) override { return TGridInterfaced::QueryInterface(guid); }

    int GetColumnCount() override { return 0; }
    QString GetColumnTitle(int) override { return {}; }
    int GetColumnWidth(int) override { return 0; }
    TField *GetColumnField(int) override { return nullptr; }
    TDBGridOptions GetOptions() override { return 0; }
    void SetOptions(TDBGridOptions) override {}
    TDBGridDrawCellEvent GetOnDrawCell() override { return {}; }
    void SetOnDrawCell(const TDBGridDrawCellEvent &) override {}
    TFont *GetFont() override { return nullptr; }
    TDBGridCellClickEvent GetOnCellClick() override { return {}; }
    void SetOnCellClick(const TDBGridCellClickEvent &) override {}
    TKeyEvent GetOnKeyDown() override { return {}; }
    void SetOnKeyDown(const TKeyEvent &) override {}
    TDataSet *GetDataSet() override
    {
        return m_grid && m_grid->DataSource() ? m_grid->DataSource()->DataSet() : nullptr;
    }
    TCustomDBGrid *GetGrid() override { return m_grid; }
    QString GetRCheckFieldName() override { return m_rcheck; }
    void SetRCheckFieldName(const QString &name) override { m_rcheck = name; }
    bool HasRCheckField() override { return false; }
    bool GetRCheck() override { return false; }
    bool GetColumnVisible(int) override { return true; }
    void SetRCheck(bool) override {}
    void CheckAll() override {}
    void UnCheckAll() override {}
    void InvertCheck() override {}
    void CheckAllEx(const TDataSetEvent &, const TDataSetEvent &) override {}
    void UnCheckAllEx(const TDataSetEvent &, const TDataSetEvent &) override {}
    void InvertCheckEx(const TDataSetEvent &, const TDataSetEvent &) override {}
    TDataSource *GetDataSource() override { return m_grid ? m_grid->DataSource() : nullptr; }
    void SetDataSource(TDataSource *) override {}
    void SetDataSet(TDataSet *) override {}
    TWndMethod GetWindowProc() override { return {}; }
    void SetWindowProc(const TWndMethod &) override {}
    TDBGridDataSetChangeEvent GetOnDataSetChange() override { return {}; }
    void SetOnDataSetChange(const TDBGridDataSetChangeEvent &) override {}
    TDBGridDataSourceChangeEvent GetOnDataSourceChange() override { return {}; }
    void SetOnDataSourceChange(const TDBGridDataSourceChangeEvent &) override {}
    void StretchLastColumn(int) override {}
    void StretchColumn(int, int) override {}
    TNotifyEvent GetOnResize() override { return {}; }
    void SetOnResize(const TNotifyEvent &) override {}

private:
    TCustomDBGrid *m_grid;
    bool *m_freed;
    QString m_rcheck = QStringLiteral("RCHECK");
};

// A reference-counted object that is not a grid interface.
class TNotAGrid : public TGridInterfaced {
};
