#pragma once
// Keeps the platform's unit name; the bodies lie in DBGrids.cpp (the grid) and DBGridColumns.cpp (its columns).
// The data grid: a table view over a data source, with columns (title,
// width, field, visibility), an indicator column, options, custom cell
// drawing, click, double-click and key events. The grid and its data set
// move together: moving in the grid scrolls the data set (AfterScroll runs)
// and scrolling the data set moves the grid's current row.

#include "vcl/Controls.h"

#include <QPointer>
#include <QSet>

#include <memory>
#include <vector>

class QModelIndex;
class QPainter;
class QTableView;
class TDataSet;
class TDataSetTableModel;
class TDataSource;
class TField;
class TCustomDBGrid;
class TColumn;
class GridColumnsModel;

class TColumnTitle {
public:
    QString Caption() const { return m_caption; }
    // The caption passes through the translation hook.
    void SetCaption(const QString &caption);

private:
    friend class TColumn;
    friend class TCustomDBGrid;
    TColumn *m_column = nullptr;
    QString m_caption;
    bool m_captionSet = false;
};

class TColumn {
public:
    explicit TColumn(TCustomDBGrid *grid);

    TCustomDBGrid *Grid() const { return m_grid; }
    int Index() const;
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    // The field of the grid's data set with that name (nullptr when none).
    TField *Field() const;
    TColumnTitle *Title() { return &m_title; }
    const TColumnTitle *Title() const { return &m_title; }
    // Width in pixels as the grid draws it: the width set (at least 4);
    // without one set, room for the field's display width and the title.
    int Width() const;
    void SetWidth(int width);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // The title shown: the caption set, else the field's display label.
    QString TitleText() const;

private:
    friend class TColumnTitle;
    friend class TCustomDBGrid;
    // The width asked for: the one set, else the default.
    int wantedWidth() const;
    int defaultWidth() const;
    TCustomDBGrid *m_grid;
    QString m_fieldName;
    TColumnTitle m_title;
    int m_width = -1;
    bool m_visible = true;
    bool m_readOnly = false;
};

// The columns of a grid. Without columns of its own the grid shows one
// default column per visible field (rebuilt when the fields change);
// adding a column makes the set customised.
class TDBGridColumns {
public:
    explicit TDBGridColumns(TCustomDBGrid *grid)
        : m_grid(grid)
    {
    }
    int Count() const { return static_cast<int>(m_items.size()); }
    TColumn *Items(int index) const;
    TColumn *operator[](int index) const { return Items(index); }
    TColumn *Add();
    void Delete(int index);
    void Clear();
    // Back to default columns.
    void RebuildColumns();
    TColumn *FindByFieldName(const QString &name) const;

private:
    friend class TCustomDBGrid;
    TCustomDBGrid *m_grid;
    std::vector<std::unique_ptr<TColumn>> m_items;
    bool m_customized = false;
};

// Grid options (bits).
using TDBGridOptions = unsigned;
constexpr TDBGridOptions dgEditing = 0x1, dgAlwaysShowEditor = 0x2, dgTitles = 0x4, dgIndicator = 0x8,
                         dgColumnResize = 0x10, dgColLines = 0x20, dgRowLines = 0x40, dgTabs = 0x80,
                         dgRowSelect = 0x100, dgAlwaysShowSelection = 0x200, dgConfirmDelete = 0x400,
                         dgCancelOnExit = 0x800, dgMultiSelect = 0x1000;

// Cell state bits for drawing.
using TGridDrawState = unsigned;
constexpr TGridDrawState gdSelected = 1, gdFocused = 2, gdFixed = 4;

// (sender, painter, cell rectangle, data column, column, state)
using TDrawColumnCellEvent = TEvent<QObject *, QPainter *, const QRect &, int, TColumn *, TGridDrawState>;
using TDBGridClickEvent = TEvent<TColumn *>;

class TCustomGrid : public TWinControl {
    Q_OBJECT
public:
    using TWinControl::TWinControl;
};

class TCustomDBGrid : public TCustomGrid {
    Q_OBJECT
public:
    explicit TCustomDBGrid(QObject *owner = nullptr, TWinControl *parent = nullptr);
    ~TCustomDBGrid() override;

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);
    TDataSet *DataSet() const;

    TDBGridColumns *Columns() { return &m_columns; }
    TDBGridOptions Options() const { return m_options; }
    void SetOptions(TDBGridOptions options);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // The current column (index among the visible columns) and its field.
    int SelectedIndex() const;
    void SetSelectedIndex(int index);
    TField *SelectedField() const;
    void SetSelectedField(TField *field);
    // The column shown at a view position, and the reverse.
    TColumn *VisibleColumn(int viewColumn) const;
    int ViewColumnOf(const TColumn *column) const;

    // The fields of the shown columns, left to right.
    int FieldCount() const;
    TField *Fields(int index) const;

    // Row of the current record in the view (-1 when none).
    int CurrentRow() const;

    // While OnDrawColumnCell runs: the record number (1-based) of the row
    // drawn, and a field's value in that row. The data set does not move. A
    // cell drawn from another field's value is repainted when that field
    // changes (the grid notes which fields its drawing reads).
    int DrawingRecNo() const { return m_drawingRecNo; }
    QVariant DrawingValue(const TField *field) const;
    // While OnDrawColumnCell runs: the pixel ratio of the device the cell is
    // drawn on.
    qreal DrawingPixelRatio() const { return m_drawingRatio; }
    // Without default drawing the drawing event paints each cell whole:
    // nothing of the grid's is drawn under it.
    bool DefaultDrawing() const { return m_defaultDrawing; }
    void SetDefaultDrawing(bool on) { m_defaultDrawing = on; }
    // Draws a data cell the standard way (background and display text).
    void DefaultDrawColumnCell(QPainter *painter, const QRect &rect, int dataCol, TColumn *column,
                               TGridDrawState state);

    // As a user click on a cell: moves there, then OnCellClick.
    void ClickCell(int row, int viewColumn);
    // As a user double click on a cell: moves there, then OnDblClick.
    void DblClickCell(int row, int viewColumn);

    QTableView *View() const;

    TDrawColumnCellEvent OnDrawColumnCell;
    TDBGridClickEvent OnCellClick;
    TDBGridClickEvent OnTitleClick;
    TNotifyEvent OnColEnter;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void DoDblClick() override {}

private:
    friend class TColumn;
    friend class TColumnTitle;
    friend class TDBGridColumns;
    friend class GridColumnsModel;
    friend class GridDelegate;
    void layoutChanged();
    void applyColumnWidths();
    void followDataSet();
    void viewCurrentChanged(int row, int column);
    void applyOptions();
    TGridDrawState cellState(int row, int viewColumn, bool selected) const;
    // Runs the drawing event for one cell, on the painter's state as it is
    // and given back as it was.
    void drawCell(QPainter *painter, const QRect &rect, int row, int viewColumn, bool selected);

    TDBGridColumns m_columns;
    std::unique_ptr<TDataSetTableModel> m_source;
    GridColumnsModel *m_model = nullptr;
    QPointer<TDataSource> m_dataSource;
    TDBGridOptions m_options = dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines |
                               dgTabs | dgConfirmDelete | dgCancelOnExit;
    bool m_readOnly = false;
    bool m_defaultDrawing = true;
    bool m_syncing = false;
    int m_drawingRecNo = 0;
    qreal m_drawingRatio = 1.0;   // the device's pixel ratio while a cell is drawn
    TField *m_drawingField = nullptr;   // the field of the cell being drawn
    const TColumn *m_drawingColumn = nullptr;   // and its column
    // Fields the drawing event read for cells of other fields (a row coloured
    // by its state): a change of one of them repaints the whole row.
    mutable QSet<const TField *> m_rowDrawingFields;
    int m_lastViewColumn = -1;
};

class TDBGrid : public TCustomDBGrid {
    Q_OBJECT
public:
    using TCustomDBGrid::TCustomDBGrid;
};
