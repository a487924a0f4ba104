/*
 * Implements the data grid on a QTableView held as the control's widget. Its model is a
 * GridColumnsModel that shows the visible columns over a TDataSetTableModel, and a new one of
 * those is built for each data source. The current cell moves both ways: a view move reaches
 * viewCurrentChanged, which moves the source's current row, and followDataSet moves the view to
 * the source's row, while m_syncing keeps each side from reacting to the other. Clicks, title
 * clicks, double clicks, wheel turns and scroll-bar actions run through RunUserEvent. During
 * OnDrawColumnCell the drawing fields hold the cell being drawn, so Field() and DrawingValue
 * answer for that cell.
 */
#include "vcl/DBGrids.h"

#include "vcl/GridColumnsModel.h"
#include "vcl/GridDelegate.h"

#include "data/DataSet.h"
#include "data/DataSetTableModel.h"
#include "data/DataSource.h"
#include "data/Field.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>

#include <algorithm>
#include <memory>
#include <utility>

namespace {
// Header minimum section size in pixels.
constexpr int kNarrowestColumn = 4;
} // namespace

// --- TCustomDBGrid -----------------------------------------------------------

TCustomDBGrid::TCustomDBGrid(QObject *owner, TWinControl *parent)
    : TCustomGrid(owner)
    , m_columns(this)
{
    auto *view = new QTableView;
    // Neither header highlights the sections of the current cell: titles
    // keep their weight when it moves (a bold title is wider than the column
    // sized for it and was cut at its edge), and the row indicator alone
    // marks its row.
    view->horizontalHeader()->setHighlightSections(false);
    view->verticalHeader()->setHighlightSections(false);
    view->resize(320, 120);
    // Nothing starts editing from the view itself.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->setDefaultSectionSize(18);
    // Rows keep a fixed 18-pixel height that the user cannot resize.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Columns are drawn as wide as the program sets them (a mark column of
    // 16); Qt's own minimum, made for a title and a sort arrow, would draw
    // them wider than they report.
    view->horizontalHeader()->setMinimumSectionSize(kNarrowestColumn);
    SetWidget(view);
    m_model = new GridColumnsModel(this);
    view->setModel(m_model);
    // The indicator column watches a selection of its own that stays empty:
    // watching the view's, each repaint of the indicator would clear two bits
    // for every row of the list at every marking click.
    view->verticalHeader()->setSelectionModel(new QItemSelectionModel(m_model, view->verticalHeader()));
    view->setItemDelegate(new GridDelegate(this));
    // The viewport filter feeds eventFilter for double clicks and wheel turns.
    view->viewport()->installEventFilter(this);
    // The user events take the cell's row and column alone: a call that
    // small is kept within the event's function object, where one holding
    // the whole index was allocated and freed at each press and release.
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) {
                // A move the grid makes itself (followDataSet) is handled at once and not as a
                // user event, and viewCurrentChanged then skips OnColEnter and the record move.
                if (m_syncing) {
                    viewCurrentChanged(current.row(), current.column());
                    return;
                }
                RunUserEvent([this, row = current.row(), column = current.column()] { viewCurrentChanged(row, column); });
            });
    connect(view, &QTableView::clicked, this, [this](const QModelIndex &index) {
        RunUserEvent([this, column = index.column()] { OnCellClick(VisibleColumn(column)); });
    });
    connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { RunUserEvent([this, section] { OnTitleClick(VisibleColumn(section)); }); });
    // The scroll bars report to the grid's window as WM_HSCROLL / WM_VSCROLL
    // (before the view moves) and SB_ENDSCROLL when a drag ends.
    const auto reportScroll = [this](QScrollBar *bar, UINT msg) {
        connect(bar, &QAbstractSlider::actionTriggered, this, [this, msg](int action) {
            // QAbstractSlider::SliderAction order: none, step add/sub, page add/sub, minimum, maximum, move.
            static const WPARAM codes[] = {SB_ENDSCROLL, SB_LINEDOWN, SB_LINEUP, SB_PAGEDOWN, SB_PAGEUP,
                                           SB_TOP, SB_BOTTOM, SB_THUMBTRACK};
            // Action 0 (none) and any value outside the table both send SB_ENDSCROLL.
            const WPARAM code = action >= 0 && action < 8 ? codes[action] : SB_ENDSCROLL;
            RunUserEvent([this, msg, code] { SendMessage(Handle(), msg, code, 0); });
        });
        // Releasing a dragged thumb ends the scroll.
        connect(bar, &QAbstractSlider::sliderReleased, this,
                [this, msg] { RunUserEvent([this, msg] { SendMessage(Handle(), msg, SB_ENDSCROLL, 0); }); });
    };
    reportScroll(view->horizontalScrollBar(), WM_HSCROLL);
    reportScroll(view->verticalScrollBar(), WM_VSCROLL);
    // Options are applied only after the view is set, because applyOptions returns early without a
    // view.
    applyOptions();
    SetTabStop(true);
    SetParent(parent);
}

TCustomDBGrid::~TCustomDBGrid()
{
    // The column model is detached from the source model before m_source frees it, once this body
    // has run.
    if (m_model)
        m_model->setSource(nullptr);
}

QTableView *TCustomDBGrid::View() const { return qobject_cast<QTableView *>(Widget()); }

TDataSource *TCustomDBGrid::DataSource() const { return m_dataSource; }

void TCustomDBGrid::SetDataSource(TDataSource *source)
{
    // The same source with a model already built returns early, and so does nothing else; a null
    // source with no model still runs through.
    if (source == m_dataSource && m_source)
        return;
    m_dataSource = source;
    auto fresh = source ? std::make_unique<TDataSetTableModel>(source) : nullptr;
    // The new source model is installed before the move below frees the old one, so the column
    // model never points at a freed model.
    m_model->setSource(fresh.get());
    m_source = std::move(fresh);
    applyColumnWidths();
    // The view moves to the data set's current record of the new source.
    followDataSet();
}

TDataSet *TCustomDBGrid::DataSet() const { return m_dataSource ? m_dataSource->DataSet() : nullptr; }

void TCustomDBGrid::layoutChanged()
{
    // Customised columns are kept as they are.
    if (m_columns.m_customized)
        return;
    m_columns.m_items.clear();
    TDataSet *dataSet = DataSet();
    if (!dataSet)
        return;
    for (TField *field : dataSet->Fields()) {
        // Hidden fields get no default column.
        if (!field->Visible())
            continue;
        auto column = std::make_unique<TColumn>(this);
        // Set directly because SetFieldName would reset the model once per column; RebuildColumns
        // resets it once afterwards.
        column->m_fieldName = field->FieldName();
        m_columns.m_items.push_back(std::move(column));
    }
}

void TCustomDBGrid::applyColumnWidths()
{
    QTableView *view = View();
    if (!view || !m_model)
        return;
    // View column i is the i-th shown column; it gets its set width or its default width.
    for (int i = 0; i < m_model->columnCount(); ++i)
        view->setColumnWidth(i, m_model->columnAt(i)->wantedWidth());
}

void TCustomDBGrid::SetOptions(TDBGridOptions options)
{
    m_options = options;
    applyOptions();
}

void TCustomDBGrid::applyOptions()
{
    QTableView *view = View();
    if (!view)
        return;
    view->horizontalHeader()->setVisible((m_options & dgTitles) != 0);
    view->verticalHeader()->setVisible((m_options & dgIndicator) != 0);
    // The indicator column is always 12 pixels wide when shown.
    view->verticalHeader()->setFixedWidth(12);
    // Either line flag turns on all grid lines, because the view draws them together.
    view->setShowGrid((m_options & (dgColLines | dgRowLines)) != 0);
    view->setSelectionBehavior((m_options & dgRowSelect) ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    view->setSelectionMode((m_options & dgMultiSelect) ? QAbstractItemView::MultiSelection
                                                       : QAbstractItemView::SingleSelection);
    view->horizontalHeader()->setSectionResizeMode((m_options & dgColumnResize) ? QHeaderView::Interactive
                                                                                 : QHeaderView::Fixed);
    view->setTabKeyNavigation((m_options & dgTabs) != 0);
}

int TCustomDBGrid::SelectedIndex() const
{
    QTableView *view = View();
    if (!view || !view->currentIndex().isValid())
        return m_model && m_model->columnCount() > 0 ? 0 : -1;
    return view->currentIndex().column();
}

void TCustomDBGrid::SetSelectedIndex(int index)
{
    QTableView *view = View();
    if (!view || index < 0 || index >= m_model->columnCount())
        return;
    // With no current record this falls back to row 0, and nothing moves when the model has no
    // rows.
    const int row = std::max(0, CurrentRow());
    if (row < m_model->rowCount())
        view->setCurrentIndex(m_model->index(row, index));
}

TField *TCustomDBGrid::SelectedField() const
{
    TColumn *column = VisibleColumn(SelectedIndex());
    return column ? column->Field() : nullptr;
}

void TCustomDBGrid::SetSelectedField(TField *field)
{
    // The first shown column whose field matches is selected; with no match the selection stays.
    for (int i = 0; i < m_model->columnCount(); ++i) {
        if (m_model->columnAt(i)->Field() == field) {
            SetSelectedIndex(i);
            return;
        }
    }
}

TColumn *TCustomDBGrid::VisibleColumn(int viewColumn) const { return m_model ? m_model->columnAt(viewColumn) : nullptr; }

int TCustomDBGrid::ViewColumnOf(const TColumn *column) const { return m_model ? m_model->viewColumnOf(column) : -1; }

int TCustomDBGrid::FieldCount() const { return m_model ? m_model->columnCount() : 0; }

TField *TCustomDBGrid::Fields(int index) const
{
    TColumn *column = VisibleColumn(index);
    return column ? column->Field() : nullptr;
}

int TCustomDBGrid::CurrentRow() const { return m_source ? m_source->CurrentRow() : -1; }

QVariant TCustomDBGrid::DrawingValue(const TField *field) const
{
    TDataSet *dataSet = DataSet();
    // m_drawingRecNo is above 0 only inside drawCell, so outside drawing this returns an empty
    // value.
    if (!dataSet || !field || m_drawingRecNo <= 0)
        return {};
    // A value read for a field other than the cell's own is noted, so a change to that field
    // repaints the row.
    if (field != m_drawingField)
        m_rowDrawingFields.insert(field);
    return dataSet->FieldValueAt(m_drawingRecNo, field);
}

void TCustomDBGrid::DefaultDrawColumnCell(QPainter *painter, const QRect &rect, int, TColumn *column,
                                          TGridDrawState state)
{
    QTableView *view = View();
    if (!painter || !view)
        return;
    const QPalette palette = view->palette();
    // The background is filled first, so a cell with no field still shows an empty, correctly
    // coloured cell.
    painter->fillRect(rect, (state & gdSelected) ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base));
    TField *field = column ? column->Field() : nullptr;
    if (!field)
        return;
    painter->setPen((state & gdSelected) ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text));
    // The text sits 2 pixels in from each side.
    painter->drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      field->FormatDisplayText(DrawingValue(field)));
}

void TCustomDBGrid::drawCell(QPainter *painter, const QRect &rect, int row, int viewColumn, bool selected)
{
    TColumn *column = VisibleColumn(viewColumn);
    const TGridDrawState state = cellState(row, viewColumn, selected);
    // View rows are 0-based and record numbers 1-based, so row 0 draws record 1.
    m_drawingRecNo = row + 1;
    m_drawingRatio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    m_drawingField = column ? column->Field() : nullptr;
    m_drawingColumn = column;
    painter->save();
    // Handlers get the collection index, which counts hidden columns, not the view column; -1 when
    // no column is at that position.
    OnDrawColumnCell(this, painter, rect, column ? column->Index() : -1, column, state);
    painter->restore();
    // The drawing state is reset, so Field() goes back to looking up by name and DrawingValue
    // returns nothing.
    m_drawingRecNo = 0;
    m_drawingField = nullptr;
    m_drawingColumn = nullptr;
}

TGridDrawState TCustomDBGrid::cellState(int row, int viewColumn, bool selected) const
{
    TGridDrawState state = 0;
    if (selected)
        state |= gdSelected;
    QTableView *view = View();
    // A cell is marked focused only while the view has focus and this is its current cell; gdFixed
    // is never set here.
    if (view && view->hasFocus() && view->currentIndex().row() == row && view->currentIndex().column() == viewColumn)
        state |= gdFocused;
    return state;
}

void TCustomDBGrid::followDataSet()
{
    QTableView *view = View();
    // While syncing, the view move came from the grid itself, so following again would only bounce
    // back.
    if (!view || !m_model || m_syncing)
        return;
    const int row = CurrentRow();
    // There is nothing to follow when there is no current record, when the row is beyond the model
    // or when no columns are shown.
    if (row < 0 || row >= m_model->rowCount() || m_model->columnCount() == 0)
        return;
    const QModelIndex current = view->currentIndex();
    // The current column is kept but held in range: column 5 with 3 shown columns becomes 2, and
    // no current cell gives 0.
    const int column = std::clamp(current.isValid() ? current.column() : 0, 0, m_model->columnCount() - 1);
    if (current.row() == row && current.column() == column)
        return;
    // With the flag set, the currentChanged handler calls viewCurrentChanged directly and it
    // returns before moving the record.
    m_syncing = true;
    view->setCurrentIndex(m_model->index(row, column));
    view->scrollTo(m_model->index(row, column));
    m_syncing = false;
}

void TCustomDBGrid::viewCurrentChanged(int row, int column)
{
    // m_lastViewColumn follows every column change, but OnColEnter runs only for moves the grid
    // did not make itself.
    if (column != m_lastViewColumn) {
        m_lastViewColumn = column;
        if (!m_syncing)
            OnColEnter(this);
    }
    // Nothing more happens while syncing, without a source, for an invalid row or when the record
    // is already current.
    if (m_syncing || !m_source || row < 0 || row == m_source->CurrentRow())
        return;
    m_syncing = true;
    try {
        m_source->SetCurrentRow(row);
    } catch (...) {
        // The flag is cleared before rethrowing, so a failed move does not leave the grid stuck in
        // syncing.
        m_syncing = false;
        throw;
    }
    m_syncing = false;
    // A refused move (an edit that cannot be posted) puts the view back.
    followDataSet();
}

void TCustomDBGrid::ClickCell(int row, int viewColumn)
{
    QTableView *view = View();
    // An out-of-range cell does nothing, not even OnCellClick.
    if (!view || row < 0 || row >= m_model->rowCount() || viewColumn < 0 || viewColumn >= m_model->columnCount())
        return;
    // The view move reaches the currentChanged handler, which moves the record before OnCellClick
    // runs.
    view->setCurrentIndex(m_model->index(row, viewColumn));
    OnCellClick(VisibleColumn(viewColumn));
}

void TCustomDBGrid::DblClickCell(int row, int viewColumn)
{
    QTableView *view = View();
    // Unlike ClickCell, OnDblClick runs even when the cell is out of range.
    if (view && row >= 0 && row < m_model->rowCount() && viewColumn >= 0 && viewColumn < m_model->columnCount())
        view->setCurrentIndex(m_model->index(row, viewColumn));
    OnDblClick(this);
}

bool TCustomDBGrid::eventFilter(QObject *watched, QEvent *event)
{
    QTableView *view = View();
    if (view && watched == view->viewport()) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            RunUserEvent([this] { OnDblClick(this); });
            // Returning false lets the view still handle the double click.
            return false;
        }
        // The wheel is intercepted only when a handler is assigned.
        if (event->type() == QEvent::Wheel && OnMouseWheel) {
            auto *wheel = static_cast<QWheelEvent *>(event);
            bool handled = false;
            RunUserEvent([&] {
                OnMouseWheel(this, ModifiersToShift(wheel->modifiers()), wheel->angleDelta().y(),
                             wheel->position().toPoint(), handled);
            });
            // A handler that sets handled to true keeps the view from scrolling.
            return handled;
        }
        return false;
    }
    // Events for other objects go to the base grid.
    return TCustomGrid::eventFilter(watched, event);
}
