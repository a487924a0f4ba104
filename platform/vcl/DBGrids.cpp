#include "vcl/DBGrids.h"

#include "vcl/Translation.h"

#include "data/DataSet.h"
#include "data/DataSetTableModel.h"
#include "data/DataSource.h"
#include "data/Field.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

// The grid's columns over the data set model: one view column per visible
// grid column whose field is shown by the model.
class GridColumnsModel : public QAbstractTableModel {
public:
    explicit GridColumnsModel(TCustomDBGrid *grid)
        : QAbstractTableModel(grid), m_grid(grid)
    {
        MarkInternal(this);
    }

    void setSource(TDataSetTableModel *source)
    {
        beginResetModel();
        for (const auto &connection : m_connections)
            disconnect(connection);
        m_connections.clear();
        m_source = source;
        if (source) {
            m_connections << connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
            m_connections << connect(source, &QAbstractItemModel::modelReset, this, [this] {
                m_grid->m_rowDrawingFields.clear();
                m_grid->layoutChanged();
                refresh();
                endResetModel();
                m_grid->applyColumnWidths();
                m_grid->followDataSet();
            });
            m_connections << connect(source, &QAbstractItemModel::dataChanged, this,
                                     [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                                         forwardDataChanged(topLeft, bottomRight);
                                     });
            // A field's display label changed (a translation, a new label):
            // the titles follow, and the columns take room for them.
            m_connections << connect(source, &QAbstractItemModel::headerDataChanged, this,
                                     [this](Qt::Orientation orientation, int, int) {
                                         if (orientation != Qt::Horizontal || columnCount() == 0)
                                             return;
                                         emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
                                         m_grid->applyColumnWidths();
                                     });
            m_connections << connect(source, &TDataSetTableModel::currentRowChanged, this, [this](int row) {
                // Only the row indicator of the row left and of the row entered
                // changes: those two header sections are repainted. A header
                // data change, even of one row, makes the view lay out all its
                // items and repaint them.
                markRowHeaders(m_indicatorRow, row);
                m_indicatorRow = row;
                m_grid->followDataSet();
            });
        }
        m_grid->layoutChanged();
        refresh();
        m_indicatorRow = source ? source->CurrentRow() : -1;
        endResetModel();
    }

    // Recomputes the visible columns (inside a reset).
    void refresh()
    {
        m_visible.clear();
        m_sourceColumns.clear();
        if (!m_source)
            return;
        for (int i = 0; i < m_grid->m_columns.Count(); ++i) {
            TColumn *column = m_grid->m_columns.Items(i);
            TField *field = column->Field();
            const int sourceColumn = column->Visible() && field ? m_source->ColumnOf(field) : -1;
            if (sourceColumn >= 0) {
                m_visible.push_back(column);
                m_sourceColumns.push_back(sourceColumn);
            }
        }
    }
    void resetAll()
    {
        beginResetModel();
        refresh();
        endResetModel();
        m_grid->applyColumnWidths();
        m_grid->followDataSet();
    }

    TColumn *columnAt(int viewColumn) const
    {
        return viewColumn >= 0 && viewColumn < static_cast<int>(m_visible.size())
                   ? m_visible[static_cast<size_t>(viewColumn)]
                   : nullptr;
    }
    int viewColumnOf(const TColumn *column) const
    {
        for (size_t i = 0; i < m_visible.size(); ++i) {
            if (m_visible[i] == column)
                return static_cast<int>(i);
        }
        return -1;
    }
    QModelIndex sourceIndex(int row, int viewColumn) const
    {
        TColumn *column = columnAt(viewColumn);
        if (!m_source || !column)
            return {};
        return m_source->index(row, m_source->ColumnOf(column->Field()));
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() || !m_source ? 0 : m_source->rowCount();
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_visible.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const QModelIndex source = sourceIndex(index.row(), index.column());
        return source.isValid() ? m_source->data(source, role) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Vertical)
            return m_source && section == m_source->CurrentRow() ? QStringLiteral("\u25B6") : QString();
        TColumn *column = columnAt(section);
        return column ? column->TitleText() : QString();
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

    TDataSetTableModel *source() const { return m_source; }

private:
    // A change of one field in one row repaints the cells that show it, unless
    // the drawing event has read that field for other cells (a row coloured by
    // it): then, as for a change of the whole record, the row is repainted. A
    // view repaints one cell for a one-cell change but its whole viewport for
    // a range, so one row goes cell by cell: a marking click repaints the mark
    // cell, not the row or the grid.
    void forwardDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
    {
        const int columns = columnCount();
        if (columns == 0 || !m_source)
            return;
        const int row = topLeft.row();
        if (row != bottomRight.row()) {
            emit dataChanged(index(row, 0), index(bottomRight.row(), columns - 1));
            return;
        }
        const bool oneField = topLeft.column() == bottomRight.column();
        const TField *field = oneField ? m_source->FieldAt(topLeft.column()) : nullptr;
        const bool wholeRow = !field || m_grid->m_rowDrawingFields.contains(field);
        // The view columns showing the changed field are those over its
        // model column (noted when the columns were laid out).
        for (int column = 0; column < columns; ++column) {
            if (wholeRow || m_sourceColumns[size_t(column)] == topLeft.column())
                emit dataChanged(index(row, column), index(row, column));
        }
    }
    // Repaints the row indicator's sections of the row left and the row entered.
    void markRowHeaders(int left, int entered)
    {
        QTableView *view = m_grid->View();
        if (!view)
            return;
        QHeaderView *header = view->verticalHeader();
        for (const int row : {left, entered}) {
            if (row >= 0 && row < rowCount())
                header->viewport()->update(
                    QRect(0, header->sectionViewportPosition(row), header->viewport()->width(), header->sectionSize(row)));
        }
    }

    TCustomDBGrid *m_grid;
    QPointer<TDataSetTableModel> m_source;
    int m_indicatorRow = -1;   // the row whose header shows the indicator
    std::vector<TColumn *> m_visible;
    std::vector<int> m_sourceColumns;   // the model column under each visible column
    QList<QMetaObject::Connection> m_connections;
};

// Paints cells through OnDrawColumnCell when it is set.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(TCustomDBGrid *grid)
        : QStyledItemDelegate(grid->View()), m_grid(grid)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!m_grid || !m_grid->OnDrawColumnCell) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        if (m_grid->DefaultDrawing())
            QStyledItemDelegate::paint(painter, option, index);
        m_grid->drawCell(painter, option.rect, index.row(), index.column(),
                         (option.state & QStyle::State_Selected) != 0);
    }

private:
    QPointer<TCustomDBGrid> m_grid;
};

namespace {
constexpr int kNarrowestColumn = 4;
} // namespace

// --- TColumnTitle / TColumn --------------------------------------------------

void TColumnTitle::SetCaption(const QString &caption)
{
    m_caption = TranslateIncoming(m_column ? m_column->Grid() : nullptr, TTextKind::Title, caption);
    m_captionSet = true;
    if (m_column && m_column->Grid() && m_column->Grid()->m_model) {
        const int viewColumn = m_column->Grid()->ViewColumnOf(m_column);
        if (viewColumn >= 0)
            emit m_column->Grid()->m_model->headerDataChanged(Qt::Horizontal, viewColumn, viewColumn);
    }
}

TColumn::TColumn(TCustomDBGrid *grid)
    : m_grid(grid)
{
    m_title.m_column = this;
}

int TColumn::Index() const
{
    for (int i = 0; i < m_grid->m_columns.Count(); ++i) {
        if (m_grid->m_columns.Items(i) == this)
            return i;
    }
    return -1;
}

void TColumn::SetFieldName(const QString &name)
{
    m_fieldName = name;
    if (m_grid->m_model)
        m_grid->m_model->resetAll();
}

TField *TColumn::Field() const
{
    // While its cell is drawn: the field the grid looked up for the drawing
    // (a drawing event asks for it at every cell).
    if (m_grid->m_drawingColumn == this)
        return m_grid->m_drawingField;
    TDataSet *dataSet = m_grid->DataSet();
    return dataSet && !m_fieldName.isEmpty() ? dataSet->FindField(m_fieldName) : nullptr;
}

int TColumn::Width() const
{
    QTableView *view = m_grid->View();
    const int viewColumn = m_grid->m_model ? m_grid->m_model->viewColumnOf(this) : -1;
    if (view && viewColumn >= 0)
        return view->columnWidth(viewColumn);
    const int narrowest = view ? view->horizontalHeader()->minimumSectionSize() : 0;
    return std::max(wantedWidth(), narrowest);
}

int TColumn::wantedWidth() const
{
    return m_width >= 0 ? m_width : defaultWidth();
}

int TColumn::defaultWidth() const
{
    QTableView *view = m_grid->View();
    const QFont font = view ? view->font() : QFont();
    const QFontMetrics metrics(font);
    TField *field = Field();
    const int chars = field ? std::clamp(field->DisplayWidth(), 2, 60) : 10;
    // Digits are often wider than the average character; a cell keeps a
    // margin on both sides and a grid line.
    QStyle *style = view ? view->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int valueWidth = chars * std::max(metrics.averageCharWidth(), metrics.horizontalAdvance(QLatin1Char('0'))) + 2 * margin + 1;
    if (!view)
        return valueWidth;
    QStyleOptionHeader option;
    option.initFrom(view->horizontalHeader());
    option.text = TitleText();
    option.orientation = Qt::Horizontal;
    const QSize title = style->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), view->horizontalHeader());
    return std::max(valueWidth, title.width());
}

void TColumn::SetWidth(int width)
{
    m_width = width;
    m_grid->applyColumnWidths();
}

void TColumn::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (m_grid->m_model)
        m_grid->m_model->resetAll();
}

QString TColumn::TitleText() const
{
    if (m_title.m_captionSet)
        return m_title.m_caption;
    TField *field = Field();
    return field ? field->DisplayLabel() : m_fieldName;
}

// --- TDBGridColumns ----------------------------------------------------------

TColumn *TDBGridColumns::Items(int index) const
{
    QEL_ASSERT(index >= 0 && index < Count(), QStringLiteral("TDBGridColumns.Items: index %1 out of range").arg(index));
    return m_items[static_cast<size_t>(index)].get();
}

TColumn *TDBGridColumns::Add()
{
    if (!m_customized) {
        m_items.clear();
        m_customized = true;
    }
    m_items.push_back(std::make_unique<TColumn>(m_grid));
    if (m_grid->m_model)
        m_grid->m_model->resetAll();
    return m_items.back().get();
}

void TDBGridColumns::Delete(int index)
{
    QEL_ASSERT(index >= 0 && index < Count(), QStringLiteral("TDBGridColumns.Delete: index %1 out of range").arg(index));
    m_customized = true;
    m_items.erase(m_items.begin() + index);
    if (m_grid->m_model)
        m_grid->m_model->resetAll();
}

void TDBGridColumns::Clear()
{
    m_items.clear();
    m_customized = true;
    if (m_grid->m_model)
        m_grid->m_model->resetAll();
}

void TDBGridColumns::RebuildColumns()
{
    m_customized = false;
    m_grid->layoutChanged();
    if (m_grid->m_model)
        m_grid->m_model->resetAll();
}

TColumn *TDBGridColumns::FindByFieldName(const QString &name) const
{
    for (const auto &column : m_items) {
        if (column->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return column.get();
    }
    return nullptr;
}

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
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->setDefaultSectionSize(18);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Columns are drawn as wide as the program sets them (a mark column of
    // 16); Qt's own minimum, made for a title and a sort arrow, would draw
    // them wider than they report.
    view->horizontalHeader()->setMinimumSectionSize(kNarrowestColumn);
    SetWidget(view);
    m_model = new GridColumnsModel(this);
    view->setModel(m_model);
    // The indicator column watches a selection of its own that stays empty:
    // watching the view's, each repaint of the indicator cleared two bits a
    // row of the list (a 25 KB fill per marking click on 100,000 cards).
    view->verticalHeader()->setSelectionModel(new QItemSelectionModel(m_model, view->verticalHeader()));
    view->setItemDelegate(new GridDelegate(this));
    view->viewport()->installEventFilter(this);
    // The user events take the cell's row and column alone: a call that
    // small is kept within the event's function object, where one holding
    // the whole index was allocated and freed at each press and release.
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) {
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
            const WPARAM code = action >= 0 && action < 8 ? codes[action] : SB_ENDSCROLL;
            RunUserEvent([this, msg, code] { SendMessage(Handle(), msg, code, 0); });
        });
        connect(bar, &QAbstractSlider::sliderReleased, this,
                [this, msg] { RunUserEvent([this, msg] { SendMessage(Handle(), msg, SB_ENDSCROLL, 0); }); });
    };
    reportScroll(view->horizontalScrollBar(), WM_HSCROLL);
    reportScroll(view->verticalScrollBar(), WM_VSCROLL);
    applyOptions();
    SetTabStop(true);
    SetParent(parent);
}

TCustomDBGrid::~TCustomDBGrid()
{
    if (m_model)
        m_model->setSource(nullptr);
}

QTableView *TCustomDBGrid::View() const { return qobject_cast<QTableView *>(Widget()); }

TDataSource *TCustomDBGrid::DataSource() const { return m_dataSource; }

void TCustomDBGrid::SetDataSource(TDataSource *source)
{
    if (source == m_dataSource && m_source)
        return;
    m_dataSource = source;
    auto fresh = source ? std::make_unique<TDataSetTableModel>(source) : nullptr;
    m_model->setSource(fresh.get());
    m_source = std::move(fresh);
    applyColumnWidths();
    followDataSet();
}

TDataSet *TCustomDBGrid::DataSet() const { return m_dataSource ? m_dataSource->DataSet() : nullptr; }

void TCustomDBGrid::layoutChanged()
{
    if (m_columns.m_customized)
        return;
    m_columns.m_items.clear();
    TDataSet *dataSet = DataSet();
    if (!dataSet)
        return;
    for (TField *field : dataSet->Fields()) {
        if (!field->Visible())
            continue;
        auto column = std::make_unique<TColumn>(this);
        column->m_fieldName = field->FieldName();
        m_columns.m_items.push_back(std::move(column));
    }
}

void TCustomDBGrid::applyColumnWidths()
{
    QTableView *view = View();
    if (!view || !m_model)
        return;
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
    view->verticalHeader()->setFixedWidth(12);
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
    if (!dataSet || !field || m_drawingRecNo <= 0)
        return {};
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
    painter->fillRect(rect, (state & gdSelected) ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base));
    TField *field = column ? column->Field() : nullptr;
    if (!field)
        return;
    painter->setPen((state & gdSelected) ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text));
    painter->drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      field->FormatDisplayText(DrawingValue(field)));
}

void TCustomDBGrid::drawCell(QPainter *painter, const QRect &rect, int row, int viewColumn, bool selected)
{
    TColumn *column = VisibleColumn(viewColumn);
    const TGridDrawState state = cellState(row, viewColumn, selected);
    m_drawingRecNo = row + 1;
    m_drawingRatio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    m_drawingField = column ? column->Field() : nullptr;
    m_drawingColumn = column;
    painter->save();
    OnDrawColumnCell(this, painter, rect, column ? column->Index() : -1, column, state);
    painter->restore();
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
    if (view && view->hasFocus() && view->currentIndex().row() == row && view->currentIndex().column() == viewColumn)
        state |= gdFocused;
    return state;
}

void TCustomDBGrid::followDataSet()
{
    QTableView *view = View();
    if (!view || !m_model || m_syncing)
        return;
    const int row = CurrentRow();
    if (row < 0 || row >= m_model->rowCount() || m_model->columnCount() == 0)
        return;
    const QModelIndex current = view->currentIndex();
    const int column = std::clamp(current.isValid() ? current.column() : 0, 0, m_model->columnCount() - 1);
    if (current.row() == row && current.column() == column)
        return;
    m_syncing = true;
    view->setCurrentIndex(m_model->index(row, column));
    view->scrollTo(m_model->index(row, column));
    m_syncing = false;
}

void TCustomDBGrid::viewCurrentChanged(int row, int column)
{
    if (column != m_lastViewColumn) {
        m_lastViewColumn = column;
        if (!m_syncing)
            OnColEnter(this);
    }
    if (m_syncing || !m_source || row < 0 || row == m_source->CurrentRow())
        return;
    m_syncing = true;
    try {
        m_source->SetCurrentRow(row);
    } catch (...) {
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
    if (!view || row < 0 || row >= m_model->rowCount() || viewColumn < 0 || viewColumn >= m_model->columnCount())
        return;
    view->setCurrentIndex(m_model->index(row, viewColumn));
    OnCellClick(VisibleColumn(viewColumn));
}

void TCustomDBGrid::DblClickCell(int row, int viewColumn)
{
    QTableView *view = View();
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
            return false;
        }
        if (event->type() == QEvent::Wheel && OnMouseWheel) {
            auto *wheel = static_cast<QWheelEvent *>(event);
            bool handled = false;
            RunUserEvent([&] {
                OnMouseWheel(this, ModifiersToShift(wheel->modifiers()), wheel->angleDelta().y(),
                             wheel->position().toPoint(), handled);
            });
            return handled;
        }
        return false;
    }
    return TCustomGrid::eventFilter(watched, event);
}
