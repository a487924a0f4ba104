#pragma once
// IDBGrid: the reference-counted interface over one data grid, its columns,
// data source, data set, row-mark column and a few of its events. The
// windows of the system implement it; Dastrel's grid dialogs (find, sort,
// filter, mark) receive it. The operation order is binding for both sides.

#include "rtl/Event.h"
#include "rtl/Interface.h"
#include "vcl/Controls.h"
#include "vcl/DBGrids.h"
#include "vcl/Messages.h"

#include <QRect>
#include <QString>

class IDBGrid;
class QPainter;
class TCustomDBGrid;
class TDataSet;
class TDataSource;
class TField;
class TFont;

inline constexpr const char *IID_IDBGrid = "{45E61263-A5C6-461C-B10A-6C1CF8961E1E}";

// (grid, painter, draw state, cell rectangle, field, handled out): handled is
// set to true when the handler drew the cell itself.
using TDBGridDrawCellEvent = TEvent<QObject *, QPainter *, TGridDrawState, const QRect &, TField *, bool &>;
// (grid, field of the clicked column)
using TDBGridCellClickEvent = TEvent<QObject *, TField *>;
using TDBGridDataSetChangeEvent = TEvent<IDBGrid *, TDataSet *>;
using TDBGridDataSourceChangeEvent = TEvent<IDBGrid *, TDataSource *>;
// A server-side mark operation over a data set (mark all, none, invert).
using TDataSetEvent = TEvent<TDataSet *>;

class IDBGrid : public virtual IInterface {
public:
    virtual int GetColumnCount() = 0;                                              // 1
    virtual QString GetColumnTitle(int index) = 0;                                 // 2
    virtual int GetColumnWidth(int index) = 0;                                     // 3
    virtual TField *GetColumnField(int index) = 0;                                 // 4
    virtual TDBGridOptions GetOptions() = 0;                                       // 5
    virtual void SetOptions(TDBGridOptions options) = 0;                           // 6
    virtual TDBGridDrawCellEvent GetOnDrawCell() = 0;                              // 7
    virtual void SetOnDrawCell(const TDBGridDrawCellEvent &event) = 0;             // 8
    virtual TFont *GetFont() = 0;                                                  // 9
    virtual TDBGridCellClickEvent GetOnCellClick() = 0;                            // 10
    virtual void SetOnCellClick(const TDBGridCellClickEvent &event) = 0;           // 11
    virtual TKeyEvent GetOnKeyDown() = 0;                                          // 12
    virtual void SetOnKeyDown(const TKeyEvent &event) = 0;                         // 13
    virtual TDataSet *GetDataSet() = 0;                                            // 14
    virtual TCustomDBGrid *GetGrid() = 0;                                          // 15
    virtual QString GetRCheckFieldName() = 0;                                      // 16
    virtual void SetRCheckFieldName(const QString &name) = 0;                      // 17
    virtual bool HasRCheckField() = 0;                                             // 18
    virtual bool GetRCheck() = 0;                                                  // 19
    virtual bool GetColumnVisible(int index) = 0;                                  // 20
    virtual void SetRCheck(bool checked) = 0;                                      // 21
    virtual void CheckAll() = 0;                                                   // 22
    virtual void UnCheckAll() = 0;                                                 // 23
    virtual void InvertCheck() = 0;                                                // 24
    virtual void CheckAllEx(const TDataSetEvent &first, const TDataSetEvent &second) = 0;    // 25
    virtual void UnCheckAllEx(const TDataSetEvent &first, const TDataSetEvent &second) = 0;  // 26
    virtual void InvertCheckEx(const TDataSetEvent &first, const TDataSetEvent &second) = 0; // 27
    virtual TDataSource *GetDataSource() = 0;                                      // 28
    virtual void SetDataSource(TDataSource *source) = 0;                           // 29
    virtual void SetDataSet(TDataSet *dataSet) = 0;                                // 30
    virtual TWndMethod GetWindowProc() = 0;                                        // 31
    virtual void SetWindowProc(const TWndMethod &proc) = 0;                        // 32
    virtual TDBGridDataSetChangeEvent GetOnDataSetChange() = 0;                    // 33
    virtual void SetOnDataSetChange(const TDBGridDataSetChangeEvent &event) = 0;   // 34
    virtual TDBGridDataSourceChangeEvent GetOnDataSourceChange() = 0;              // 35
    virtual void SetOnDataSourceChange(const TDBGridDataSourceChangeEvent &event) = 0; // 36
    virtual void StretchLastColumn(int minWidth) = 0;                              // 37
    virtual void StretchColumn(int index, int minWidth) = 0;                       // 38
    virtual TNotifyEvent GetOnResize() = 0;                                        // 39
    virtual void SetOnResize(const TNotifyEvent &event) = 0;                       // 40

protected:
    ~IDBGrid() override = default;
};
