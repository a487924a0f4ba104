#pragma once
// TDBGridIntObj: the grid interface of a TDBGrid. It forwards the grid's
// properties and events, knows the row-mark column, binds data source and
// data set, runs the form library's mark-all procedures, stretches columns
// and hides the grid's child controls (an open editor, the filter button)
// while the grid scrolls.

#include "DBGridInterface.h"

#include <QPointer>

#include <vector>

class TCustomDBGrid;

class TDBGridIntObj : public TGridInterfaced, public IDBGrid {
public:
    explicit TDBGridIntObj(TCustomDBGrid *grid);
    ~TDBGridIntObj() override;

    int AddRef() override { return TGridInterfaced::AddRef(); }
    // At zero: a notice (references released more often than taken) unless
    // the window's list lets it go, then the object frees itself.
    int Release() override;
    IInterface *QueryInterface(const QString &guid) override { return TGridInterfaced::QueryInterface(guid); }
    // The window's list is letting the object go: no notice at zero.
    void SetOwnerReleasing() { m_ownerReleasing = true; }

    int GetColumnCount() override;
    QString GetColumnTitle(int index) override;
    int GetColumnWidth(int index) override;
    TField *GetColumnField(int index) override;
    TDBGridOptions GetOptions() override;
    void SetOptions(TDBGridOptions options) override;
    TDBGridDrawCellEvent GetOnDrawCell() override { return m_onDrawCell; }
    void SetOnDrawCell(const TDBGridDrawCellEvent &event) override;
    TFont *GetFont() override;
    TDBGridCellClickEvent GetOnCellClick() override { return m_onCellClick; }
    void SetOnCellClick(const TDBGridCellClickEvent &event) override;
    TKeyEvent GetOnKeyDown() override;
    void SetOnKeyDown(const TKeyEvent &event) override;
    TDataSet *GetDataSet() override;
    TCustomDBGrid *GetGrid() override { return m_grid; }
    QString GetRCheckFieldName() override { return m_rcheckFieldName; }
    void SetRCheckFieldName(const QString &name) override { m_rcheckFieldName = name; }
    bool HasRCheckField() override;
    bool GetRCheck() override;
    bool GetColumnVisible(int index) override;
    void SetRCheck(bool checked) override;
    void CheckAll() override;
    void UnCheckAll() override;
    void InvertCheck() override;
    void CheckAllEx(const TDataSetEvent &after, const TDataSetEvent &server) override;
    void UnCheckAllEx(const TDataSetEvent &after, const TDataSetEvent &server) override;
    void InvertCheckEx(const TDataSetEvent &after, const TDataSetEvent &server) override;
    TDataSource *GetDataSource() override;
    void SetDataSource(TDataSource *source) override;
    void SetDataSet(TDataSet *dataSet) override;
    TWndMethod GetWindowProc() override;
    void SetWindowProc(const TWndMethod &proc) override;
    TDBGridDataSetChangeEvent GetOnDataSetChange() override { return m_onDataSetChange; }
    void SetOnDataSetChange(const TDBGridDataSetChangeEvent &event) override { m_onDataSetChange = event; }
    TDBGridDataSourceChangeEvent GetOnDataSourceChange() override { return m_onDataSourceChange; }
    void SetOnDataSourceChange(const TDBGridDataSourceChangeEvent &event) override { m_onDataSourceChange = event; }
    void StretchLastColumn(int minWidth) override;
    void StretchColumn(int index, int minWidth) override;
    TNotifyEvent GetOnResize() override;
    void SetOnResize(const TNotifyEvent &event) override;

private:
    void NewWindowProc(TMessage &message);

    QPointer<TCustomDBGrid> m_grid;
    HWND m_handle = 0;
    QString m_rcheckFieldName = QStringLiteral("RCHECK");
    TDBGridDrawCellEvent m_onDrawCell;
    TDBGridCellClickEvent m_onCellClick;
    TWndMethod m_oldWndMethod;
    TDBGridDataSetChangeEvent m_onDataSetChange;
    TDBGridDataSourceChangeEvent m_onDataSourceChange;
    std::vector<QPointer<TControl>> m_hiddenChildren;
    QPointer<TDataSet> m_dataSet;
    QPointer<TDataSource> m_dataSource;
    bool m_ownerReleasing = false;
};
