#include "vcl/DBGrids.h"

#include "vcl/Translation.h"

#include "data/DataSet.h"
#include "data/DataSetTableModel.h"
#include "data/DataSource.h"
#include "data/Field.h"

#include <QAbstractTableModel>
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableView>
#include <QVarLengthArray>
#include <QWheelEvent>

#include <array>
#include <cstdlib>
#include <set>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

// Repaints two parts of a widget (either may be empty); those of neighbouring
// rows as one rectangle: two rectangles clip every fill and copy of the
// repaint span by span.
void UpdateBoth(QWidget *widget, const QRect &first, const QRect &second, bool neighbours)
{
    if (neighbours && first.isValid() && second.isValid()) {
        widget->update(first.united(second));
        return;
    }
    if (first.isValid())
        widget->update(first);
    if (second.isValid())
        widget->update(second);
}

// Two cells of one column on neighbouring rows.
bool NeighbourCells(const QModelIndex &first, const QModelIndex &second)
{
    return first.isValid() && second.isValid() && first.column() == second.column()
           && std::abs(first.row() - second.row()) == 1;
}

} // namespace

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
    // Repaints the row indicator's sections of the row left and the row
    // entered; those of neighbouring rows as one rectangle.
    void markRowHeaders(int left, int entered)
    {
        QTableView *view = m_grid->View();
        if (!view)
            return;
        QHeaderView *header = view->verticalHeader();
        const auto section = [this, header](int row) {
            return row < 0 || row >= rowCount() ? QRect()
                                                : QRect(0, header->sectionViewportPosition(row),
                                                        header->viewport()->width(), header->sectionSize(row));
        };
        UpdateBoth(header->viewport(), section(left), section(entered), std::abs(left - entered) == 1);
    }

    TCustomDBGrid *m_grid;
    QPointer<TDataSetTableModel> m_source;
    int m_indicatorRow = -1;   // the row whose header shows the indicator
    std::vector<TColumn *> m_visible;
    std::vector<int> m_sourceColumns;   // the model column under each visible column
    QList<QMetaObject::Connection> m_connections;
};

namespace {

// The plain colour a viewport's background is filled with, or an invalid
// colour when it is a pattern, a picture or not opaque (then the widget's own
// fill is kept).
QColor OpaqueBackground(const QWidget *viewport)
{
    const QBrush brush = viewport->palette().brush(viewport->backgroundRole());
    return brush.style() == Qt::SolidPattern && brush.color().alpha() == 255 ? brush.color() : QColor();
}

// Fills the part of `region` outside `covered` with the viewport's background,
// as Qt fills a viewport before its paint event.
void FillUncovered(QWidget *viewport, const QRegion &region, const QRect &covered, const QColor &background)
{
    // Mostly all of it is covered: told by the region's bounds, without the
    // region's subtraction (two regions made and freed).
    if (covered.contains(region.boundingRect()))
        return;
    const QRegion uncovered = region.subtracted(covered);
    if (uncovered.isEmpty())
        return;
    QPainter painter(viewport);
    for (const QRect &rect : uncovered)
        painter.fillRect(rect, background);
}

} // namespace

// The grid's title row and row indicator. A header that does not highlight
// the sections of selected cells draws nothing from the selection, so a move
// of the current cell repaints none of its sections (the indicator's two rows
// are repainted by the grid; a view's own header repainted the current
// column's title and row's indicator at each click).
class GridHeader : public QHeaderView {
    friend class GridView;   // lays the grid's rows out as the header does

public:
    GridHeader(Qt::Orientation orientation, QWidget *parent)
        : QHeaderView(orientation, parent)
    {
        // A section sized apart from the others makes the rows uneven until
        // the sections are laid out afresh.
        connect(this, &QHeaderView::sectionResized, this, [this](int, int, int size) {
            if (size != defaultSectionSize())
                m_evenRows = false;
        });
    }

    void reset() override
    {
        QHeaderView::reset();
        m_evenRows = true;
    }
    void setModel(QAbstractItemModel *model) override
    {
        QHeaderView::setModel(model);
        m_gridModel = dynamic_cast<GridColumnsModel *>(model) != nullptr;
    }

protected:
    // The row indicator's viewport paints itself where its background is a
    // plain colour: its sections are kept on that background, and a repaint's
    // part past the last row is filled here as Qt would (Qt's own fill, with a
    // painter of its own, cost as much as the two sections of a click).
    void paintEvent(QPaintEvent *event) override
    {
        QWidget *port = viewport();
        const QColor background = orientation() == Qt::Vertical ? OpaqueBackground(port) : QColor();
        const bool opaque = background.isValid();
        const QRect sections(0, 0, port->width(), count() > 0 ? length() - offset() : 0);
        if (port->testAttribute(Qt::WA_OpaquePaintEvent)) {
            FillUncovered(port, event->region(), opaque ? sections : QRect(),
                          port->palette().color(port->backgroundRole()));
        }
        if (port->testAttribute(Qt::WA_OpaquePaintEvent) != opaque)
            port->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
        if (!opaque || !sections.contains(event->rect()) || !paintRows(event->region(), background))
            QHeaderView::paintEvent(event);
    }

    // A repaint of the indicator within its rows: their sections alone, on
    // one base look (the model gives them no font of their own, they keep no
    // state to restore, and nothing lies past the last row to draw).
    bool paintRows(const QRegion &region, const QColor &background) const
    {
        const QRect rect = region.boundingRect();
        const int height = evenRowHeight();
        const int first = height > 0 ? (rect.top() + offset()) / height : visualIndexAt(rect.top());
        const int last = height > 0 ? std::min((rect.bottom() + offset()) / height, count() - 1)
                                    : visualIndexAt(rect.bottom());
        if (first < 0 || last < first)
            return false;
        QWidget *port = viewport();
        const qreal ratio = port->devicePixelRatioF();
        QPainter painter(port);
        if (height > 0 && plainRows()) {
            const THeaderLook look = headerLook();
            for (int visual = first; visual <= last; ++visual) {
                const QRect section(0, visual * height - offset(), port->width(), height);
                drawPlainRow(&painter, section, visual, look, ratio, background);
            }
            return true;
        }
        QStyleOptionHeaderV2 base;
        initStyleOption(&base);
        for (int visual = first; visual <= last; ++visual) {
            if (height > 0) {
                const QRect section(0, visual * height - offset(), port->width(), height);
                drawRow(&painter, section, visual, base, ratio, background);
                continue;
            }
            const int logical = logicalIndex(visual);
            if (isSectionHidden(logical))
                continue;
            const QRect section(0, sectionViewportPosition(logical), port->width(), sectionSize(logical));
            drawRow(&painter, section, logical, base, ratio, background);
        }
        return true;
    }

    // The height of every row where all are alike, in their own order and
    // none hidden (the grid's rows: each row's place follows from its
    // number, where the header looked it up section by section); 0 when not.
    int evenRowHeight() const
    {
        const int height = defaultSectionSize();
        if (!m_evenRows || height <= 0 || count() == 0 || sectionsMoved() || hiddenSectionCount() != 0
            || stretchLastSection() || length() != count() * height)
            return 0;
        const ResizeMode mode = sectionResizeMode(0);
        return mode == Fixed || mode == Interactive ? height : 0;
    }

    // Rows whose sections differ from one another only by their text and by
    // being first or last: the grid's own model (a row's text alone, no font,
    // colour, icon or alignment of its own), nothing selected in the header,
    // no sort indicator, and no pointer over the column (a section under it
    // or pressed looks apart). A look is then kept by those inputs and the
    // header's own look, and drawn without the per-section look Qt builds.
    bool plainRows() const
    {
        return m_gridModel && !m_pointerOver && !isSortIndicatorShown()
               && !(selectionModel() && selectionModel()->hasSelection());
    }

    // Notes the pointer coming over the column and leaving it.
    bool viewportEvent(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::DragEnter:
        case QEvent::DragMove:
            m_pointerOver = true;
            break;
        case QEvent::Leave:
        case QEvent::HoverLeave:
        case QEvent::DragLeave:
        case QEvent::Drop:
            m_pointerOver = QApplication::mouseButtons() != Qt::NoButton;
            break;
        default:
            break;
        }
        return QHeaderView::viewportEvent(event);
    }

    QRegion visualRegionForSelection(const QItemSelection &selection) const override
    {
        return highlightSections() ? QHeaderView::visualRegionForSelection(selection) : QRegion();
    }

    // The indicator column's sections look alike but for the indicator: each
    // look is drawn by the style once and kept (the indicator glyph alone
    // took as long to lay out as the two mark cells to draw, at each click).
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        if (orientation() != Qt::Vertical || !rect.isValid()) {
            QHeaderView::paintSection(painter, rect, logicalIndex);
            return;
        }
        QStyleOptionHeaderV2 base;
        initStyleOption(&base);
        drawRow(painter, rect, logicalIndex, base, painter->device()->devicePixelRatioF(),
                viewport()->testAttribute(Qt::WA_OpaquePaintEvent) ? OpaqueBackground(viewport()) : QColor());
    }

    // A row's section in its kept look, `base` being the header's own look.
    void drawRow(QPainter *painter, const QRect &rect, int logicalIndex, const QStyleOptionHeaderV2 &base,
                 qreal ratio, const QColor &background) const
    {
        QStyleOptionHeaderV2 option = base;
        initStyleOptionForIndex(&option, logicalIndex);
        option.rect = QRect(QPoint(0, 0), rect.size());
        painter->drawPixmap(rect.topLeft(),
                            sectionPixmap(sectionLook(option, rect.size(), ratio, painter->font(), background), option));
    }

    // The parts of the header's own look (initStyleOption) a plain row's kept
    // look is found by, read without building the look: its state is raised,
    // and enabled with the header, whatever the widget's own state; the
    // direction and the palette are the widget's.
    struct THeaderLook {
        int state;
        int direction;
        qint64 palette;
        bool operator==(const THeaderLook &) const = default;
    };
    THeaderLook headerLook() const
    {
        QStyle::State state = QStyle::State_Raised;
        if (orientation() == Qt::Horizontal)
            state |= QStyle::State_Horizontal;
        if (isEnabled())
            state |= QStyle::State_Enabled;
        return {int(state), int(layoutDirection()), palette().cacheKey()};
    }

    // A plain row's section (see plainRows): its look is found by the row's
    // text, its place among the rows and the header's own look; a look not
    // kept yet is drawn as drawRow draws it, on the header's whole look. Were
    // that look ever read apart from it, no look is found by it again.
    void drawPlainRow(QPainter *painter, const QRect &rect, int visual, const THeaderLook &header, qreal ratio,
                      const QColor &background) const
    {
        const auto lookOf = [&](const THeaderLook &own) {
            return plainRowLook(rect, visual, own, ratio, painter->font(), background);
        };
        if (m_headerLookRead) {
            if (const QPixmap *kept = keptPlainRow(lookOf(header))) {
                painter->drawPixmap(rect.topLeft(), *kept);
                return;
            }
        }
        QStyleOptionHeaderV2 base;
        initStyleOption(&base);
        const THeaderLook whole{int(base.state), int(base.direction), base.palette.cacheKey()};
        const PlainRowLook look = lookOf(whole);
        if (whole != header || !m_headerLookRead) {
            m_headerLookRead = false;
            if (const QPixmap *kept = keptPlainRow(look)) {
                painter->drawPixmap(rect.topLeft(), *kept);
                return;
            }
        }
        QStyleOptionHeaderV2 option = base;
        initStyleOptionForIndex(&option, visual);
        option.rect = QRect(QPoint(0, 0), rect.size());
        const QPixmap pixmap = sectionPixmap(sectionLook(option, rect.size(), ratio, painter->font(), background), option);
        if (m_plainLooks.size() == kKeptLooks)
            m_plainLooks.erase(m_plainLooks.begin());
        m_plainLooks.emplace_back(look, pixmap);
        painter->drawPixmap(rect.topLeft(), pixmap);
    }

private:
    struct PlainRowLook;
    PlainRowLook plainRowLook(const QRect &rect, int visual, const THeaderLook &own, qreal ratio, const QFont &font,
                              const QColor &background) const
    {
        return PlainRowLook{rect.size(), ratio, model()->headerData(visual, Qt::Vertical).toString(),
                            visual == 0, visual == count() - 1, own.state, own.direction, own.palette,
                            int(defaultAlignment()), int(textElideMode()), font, style(), background};
    }
    const QPixmap *keptPlainRow(const PlainRowLook &look) const
    {
        for (const auto &[kept, pixmap] : m_plainLooks) {
            if (kept == look)
                return &pixmap;
        }
        return nullptr;
    }

    struct PlainRowLook {
        QSize size;
        qreal ratio;
        QString text;
        bool first;
        bool last;
        int state;
        int direction;
        qint64 palette;
        int alignment;
        int elide;
        QFont font;
        const QStyle *style;
        QColor background;
        bool operator==(const PlainRowLook &) const = default;
    };
    struct SectionLook {
        QSize size;
        qreal ratio;
        QString text;
        int state;
        int position;
        int selectedPosition;
        int alignment;
        qint64 palette;
        QFont font;
        const QStyle *style;
        QColor background;   // the viewport's fill under the section (none: transparent around it)
        bool operator==(const SectionLook &) const = default;
    };
    static constexpr size_t kKeptLooks = 8;

    SectionLook sectionLook(const QStyleOptionHeaderV2 &option, const QSize &size, qreal ratio, const QFont &font,
                            const QColor &background) const
    {
        return {size, ratio, option.text, int(option.state), int(option.position), int(option.selectedPosition),
                int(option.textAlignment), option.palette.cacheKey(), font, style(), background};
    }

    QPixmap sectionPixmap(const SectionLook &look, const QStyleOptionHeaderV2 &option) const
    {
        for (const auto &[kept, pixmap] : m_looks) {
            if (kept == look)
                return pixmap;
        }
        QPixmap pixmap(look.size * look.ratio);
        pixmap.setDevicePixelRatio(look.ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setFont(look.font);
        style()->drawControl(QStyle::CE_Header, &option, &painter, this);
        painter.end();
        if (look.background.isValid()) {
            // The section as it shows over the viewport's fill, in the same
            // two steps: the fill, then the section over it.
            QPixmap filled(pixmap.size());
            filled.setDevicePixelRatio(look.ratio);
            filled.fill(look.background);
            QPainter over(&filled);
            over.drawPixmap(0, 0, pixmap);
            over.end();
            pixmap = filled;
        }
        if (m_looks.size() == kKeptLooks)
            m_looks.erase(m_looks.begin());
        m_looks.emplace_back(look, pixmap);
        return pixmap;
    }

    mutable std::vector<std::pair<SectionLook, QPixmap>> m_looks;
    mutable std::vector<std::pair<PlainRowLook, QPixmap>> m_plainLooks;
    bool m_gridModel = false;   // the model is the grid's own
    mutable bool m_headerLookRead = true;   // headerLook reads the header's look as initStyleOption builds it
    bool m_pointerOver = false;   // the pointer is over the column, or a button pressed there
    bool m_evenRows = true;   // no section sized apart since the sections were laid out
};

namespace {

// A painter's state as the grid hands it to the drawing event, put back after
// each cell at the cost of what the event changed: a pen, brush or font is set
// back, and anything else changed (a clip, a transform, an opacity, ...)
// starts the painter afresh on its device, as it began. A save and a restore
// of the painter around each cell copied its whole state twice; a drawing
// event that copies a kept picture changes none of it.
class TPainterBaseline {
public:
    explicit TPainterBaseline(const QPainter &painter)
        : m_pen(painter.pen())
        , m_brush(painter.brush())
        , m_font(painter.font())
        , m_brushOrigin(painter.brushOrigin())
        , m_background(painter.background())
        , m_backgroundMode(painter.backgroundMode())
        , m_opacity(painter.opacity())
        , m_composition(painter.compositionMode())
        , m_hints(painter.renderHints())
        , m_direction(painter.layoutDirection())
        , m_transform(painter.worldTransform())
        , m_worldTransform(painter.worldMatrixEnabled())
        , m_viewTransform(painter.viewTransformEnabled())
        , m_clipping(painter.hasClipping())
    {
    }

    void putBack(QPainter &painter, QWidget *device) const
    {
        if (!unchangedBeyondTools(painter)) {
            painter.end();
            painter.begin(device);
            return;
        }
        if (painter.pen() != m_pen)
            painter.setPen(m_pen);
        if (painter.brush() != m_brush)
            painter.setBrush(m_brush);
        if (painter.font() != m_font)
            painter.setFont(m_font);
    }

private:
    bool unchangedBeyondTools(const QPainter &painter) const
    {
        return painter.isActive() && painter.hasClipping() == m_clipping && painter.opacity() == m_opacity
               && painter.compositionMode() == m_composition && painter.renderHints() == m_hints
               && painter.worldMatrixEnabled() == m_worldTransform && painter.viewTransformEnabled() == m_viewTransform
               && painter.worldTransform() == m_transform && painter.brushOrigin() == m_brushOrigin
               && painter.backgroundMode() == m_backgroundMode && painter.background() == m_background
               && painter.layoutDirection() == m_direction;
    }

    QPen m_pen;
    QBrush m_brush;
    QFont m_font;
    QPointF m_brushOrigin;
    QBrush m_background;
    Qt::BGMode m_backgroundMode;
    qreal m_opacity;
    QPainter::CompositionMode m_composition;
    QPainter::RenderHints m_hints;
    Qt::LayoutDirection m_direction;
    QTransform m_transform;
    bool m_worldTransform;
    bool m_viewTransform;
    bool m_clipping;
};

} // namespace

// The grid's table. Where the drawing event paints every cell whole (no
// default drawing under it) and the grid lines are opaque, the viewport
// paints itself: Qt fills no background under a repaint (a painter of its own
// and a fill, as much as drawing the two mark cells of a click cost), a
// repaint's part past the last row or column is filled here as Qt would, and
// the cells and their lines are drawn here too (the table's own paint built a
// style look and a style panel for each cell that nothing showed of).
class GridView : public QTableView {
public:
    explicit GridView(TCustomDBGrid *grid)
        : m_grid(grid)
    {
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QWidget *port = viewport();
        const QColor background = OpaqueBackground(port);
        const bool whole = background.isValid() && cellsPaintedWhole();
        if (port->testAttribute(Qt::WA_OpaquePaintEvent)) {
            // Set at an earlier paint: what the cells leave is filled here,
            // and all of it when the cells are no longer painted whole.
            FillUncovered(port, event->region(), whole ? cellsRect() : QRect(),
                          background.isValid() ? background : port->palette().color(port->backgroundRole()));
        }
        if (port->testAttribute(Qt::WA_OpaquePaintEvent) != whole)
            port->setAttribute(Qt::WA_OpaquePaintEvent, whole);
        if (whole && state() != DraggingState) {
            paintCells(event->region());
            return;
        }
        QTableView::paintEvent(event);
    }

    // The current cell moved. A view without editors (no edit triggers, no
    // cell widget, no accessibility client, no rows to fetch) does here what
    // Qt's view does, without the editor bookkeeping and the per-cell option
    // set-up of its edit step: the cells left and entered are repainted
    // (those of neighbouring rows as one rectangle) and, when the view scrolls
    // by itself, the cell entered is brought into view. The two cells are
    // noted: a selection that moves with the current cell repaints nothing
    // more (see selectionChanged).
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override
    {
        if (!plainCurrentChange(current, previous)) {
            QTableView::currentChanged(current, previous);
            repaintNeighbours(previous, current);
            return;
        }
        // On rows alike the cell left a row above or below the one entered
        // stands a row's height from it, where no scroll comes between.
        const bool neighbours = NeighbourCells(previous, current);
        const int height = neighbours && !hasAutoScroll() ? evenRowHeight() : 0;
        const QRect left = previous.isValid() && height == 0 ? visualRect(previous) : QRect();
        if (hasAutoScroll())
            scrollTo(current);
        const QRect entered = visualRect(current);
        UpdateBoth(viewport(), height > 0 ? entered.translated(0, (previous.row() - current.row()) * height) : left,
                   entered, neighbours);
        if (testAttribute(Qt::WA_InputMethodEnabled))
            setAttribute(Qt::WA_InputMethodEnabled, false);
        m_repainting = {previous, current};
        m_repaintingAt = QPoint(horizontalOffset(), verticalOffset());
    }

    // A selection change of single cells already repainted for the current
    // cell's move (a click or a move of the current cell selects the cell
    // entered and leaves the one left) repaints nothing more; anything else
    // is repainted as the view does.
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override
    {
        if (QAccessible::isActive() || !amongRepainting(selected) || !amongRepainting(deselected))
            QTableView::selectionChanged(selected, deselected);
    }

    // A press selects the cell it made current (the pressed cell, from its
    // centre to the pressed point): that cell is selected as the table does,
    // without looking both corners up and building a range of them. Any other
    // rectangle (a drag, a grid line, a cell not current) goes the table's way.
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override
    {
        const QModelIndex cell = currentIndex();
        QItemSelectionModel *selection = selectionModel();
        if (!selection || !cell.isValid() || selectionMode() != SingleSelection || selectionBehavior() != SelectItems
            || isRightToLeft()) {
            QTableView::setSelection(rect, command);
            return;
        }
        const QRect cellRect = visualRect(cell);
        const QPoint topLeft(std::min(rect.left(), rect.right()), std::min(rect.top(), rect.bottom()));
        const QPoint bottomRight(std::max(rect.left(), rect.right()), std::max(rect.top(), rect.bottom()));
        constexpr Qt::ItemFlags selectable = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        if (!cellRect.contains(topLeft) || !cellRect.contains(bottomRight) || (cell.flags() & selectable) != selectable) {
            QTableView::setSelection(rect, command);
            return;
        }
        // The cell's range made of the cell alone: the range of two corners
        // checks their parents and order, and looks the cell up twice. It is
        // appended to an empty selection, whose block is sized as before (an
        // exact block moved the repaint's allocations onto slower paths).
        QItemSelection selected;
        selected.append(QItemSelectionRange(cell));
        selection->select(selected, command);
    }

    // A cell written while the repaint of the current cell's move is still to
    // come (a marking click: the press moved onto the cell, the release wrote
    // its mark) is repainted whole by it: the view's own handling would only
    // mark the same rectangle again. A cell with an editor, a view scrolled
    // since the move, or anything else goes the view's way.
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) override
    {
        if (topLeft == bottomRight && topLeft.isValid() && m_repaintingAt == QPoint(horizontalOffset(), verticalOffset())
            && std::find(m_repainting.begin(), m_repainting.end(), topLeft) != m_repainting.end()
            && !indexWidget(topLeft) && !QAccessible::isActive())
            return;
        QTableView::dataChanged(topLeft, bottomRight, roles);
    }

    // Once the handlers of a click have run, Qt's release asks the style
    // whether a single click activates the cell, on a whole item look built
    // for the question (the widget's state, palette, font, locale, ...).
    // Qt's styles answer it from the platform's theme and read no look;
    // under a style sheet the answer may follow the widget's state, and the
    // whole look is built.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        m_release = TRelease::Handling;
        const auto done = qScopeGuard([this] { m_release = TRelease::None; });
        QTableView::mouseReleaseEvent(event);
    }

public:
    // The grid's handler of the clicked signal, the last, has run: the
    // release's next question is whether the click activates.
    void clickHandled()
    {
        if (m_release == TRelease::Handling)
            m_release = TRelease::Clicked;
    }

protected:
    void initViewItemOption(QStyleOptionViewItem *option) const override
    {
        if (m_release != TRelease::Clicked || style()->inherits("QStyleSheetStyle")) {
            QTableView::initViewItemOption(option);
            return;
        }
        m_release = TRelease::None;
        option->widget = this;
        option->direction = layoutDirection();
        option->state = isEnabled() ? QStyle::State_Enabled : QStyle::State_None;
    }

    // A paint takes the cells noted for repainting.
    bool viewportEvent(QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_repainting = {};
        return QTableView::viewportEvent(event);
    }

    // The grid never edits in place (no edit trigger, no cell editable or
    // checkable): a click or a move of the current cell asks the delegate
    // nothing (Qt built a whole cell look to ask it, at each click).
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override
    {
        if (editTriggers() == NoEditTriggers && trigger != AllEditTriggers)
            return false;
        return QTableView::edit(index, trigger, event);
    }

private:
    // The height of every row where all are alike; 0 when not, or when the
    // rows are not the grid's own header (a layout still to come is done
    // first, as the view does before it places a cell).
    int evenRowHeight()
    {
        executeDelayedItemsLayout();
        const GridHeader *rows = GridRows(verticalHeader());
        return rows ? rows->evenRowHeight() : 0;
    }
    // The row header where it is the grid's own: a GridHeader itself, told
    // by its type at a tenth of the cost of a cast that searches the class
    // tree (asked at each move and each repaint).
    static const GridHeader *GridRows(const QHeaderView *rows)
    {
        return rows && typeid(*rows) == typeid(GridHeader) ? static_cast<const GridHeader *>(rows) : nullptr;
    }
    bool plainCurrentChange(const QModelIndex &current, const QModelIndex &previous) const
    {
        return current.isValid() && isVisible() && state() == NoState && editTriggers() == NoEditTriggers
               && !QAccessible::isActive() && !(current.flags() & Qt::ItemIsEditable)
               && !(previous.isValid() && indexWidget(previous)) && !model()->canFetchMore(QModelIndex());
    }
    // As the view repaints the cell left and the cell entered, those of two
    // neighbouring rows as one rectangle.
    void repaintNeighbours(const QModelIndex &previous, const QModelIndex &current)
    {
        if (NeighbourCells(previous, current))
            viewport()->update(visualRect(previous).united(visualRect(current)));
    }
    bool amongRepainting(const QItemSelection &selection) const
    {
        for (const QItemSelectionRange &range : selection) {
            if (range.top() != range.bottom() || range.left() != range.right())
                return false;
            const QModelIndex cell = range.topLeft();
            if (std::find(m_repainting.begin(), m_repainting.end(), cell) == m_repainting.end())
                return false;
        }
        return true;
    }

    // The cells a repaint touches, each drawn once by the drawing event, and
    // their grid lines: what the table's own paint draws for cells painted
    // whole, without the per-cell look, style panel and delegate it builds
    // for them. The grid sets no spans and draws left to right.
    void paintCells(const QRegion &region)
    {
        const QHeaderView *columns = horizontalHeader();
        const QHeaderView *rows = verticalHeader();
        if (columns->count() == 0 || rows->count() == 0 || !m_grid)
            return;
        const QPoint last(columns->length() - columns->offset() - 1, rows->length() - rows->offset() - 1);
        QPainter painter(viewport());
        TPainterBaseline baseline(painter);
        TDrawnCells drawn(region.rectCount() > 1);
        const qreal ratio = viewport()->devicePixelRatio();
        const TRowPlaces rowPlaces(verticalHeader());
        for (QRect dirty : region) {
            dirty.setBottom(std::min(dirty.bottom(), last.y()));
            dirty.setRight(std::min(dirty.right(), last.x()));
            if (!dirty.isValid())
                continue;
            const TSections span = sectionsOf(dirty, rowPlaces);
            if (span.top < 0 || span.top > span.bottom)
                continue;
            paintSpan(painter, baseline, span, drawn, ratio, rowPlaces);
            if (showGrid())
                paintLines(painter, dirty, span, rowPlaces);
        }
    }

    // The rows' places for a repaint: where all rows are alike (see
    // GridHeader::evenRowHeight) a row's place follows from its number,
    // else the row header is asked row by row.
    class TRowPlaces {
    public:
        explicit TRowPlaces(const QHeaderView *rows)
            : m_rows(rows)
        {
            const GridHeader *own = GridRows(rows);
            m_height = own ? own->evenRowHeight() : 0;
            m_offset = m_height > 0 ? rows->offset() : 0;
            m_length = m_height > 0 ? rows->length() : 0;
        }
        // The visual row at a viewport height (-1: none).
        int visualAt(int y) const
        {
            if (m_height == 0)
                return m_rows->visualIndexAt(y);
            const int position = y + m_offset;
            return position < 0 || position >= m_length ? -1 : position / m_height;
        }
        int logical(int visual) const { return m_height > 0 ? visual : m_rows->logicalIndex(visual); }
        bool hidden(int logical) const { return m_height == 0 && m_rows->isSectionHidden(logical); }
        int top(int logical) const
        {
            return m_height > 0 ? logical * m_height - m_offset : m_rows->sectionViewportPosition(logical);
        }
        int height(int logical) const { return m_height > 0 ? m_height : m_rows->sectionSize(logical); }

    private:
        const QHeaderView *m_rows;
        int m_height;   // of every row; 0: rows apart
        int m_offset;
        int m_length;
    };

    // The visual rows and columns a dirty rectangle touches.
    struct TSections {
        int top, bottom, left, right;
    };
    TSections sectionsOf(const QRect &dirty, const TRowPlaces &rows) const
    {
        const QHeaderView *columns = horizontalHeader();
        const int left = columns->visualIndexAt(dirty.left());
        const int right = columns->visualIndexAt(dirty.right());
        const int bottom = rows.visualAt(dirty.bottom());
        return {rows.visualAt(dirty.top()), bottom == -1 ? verticalHeader()->count() - 1 : bottom,
                left == -1 ? 0 : left, right == -1 ? columns->count() - 1 : right};
    }

    // Cells drawn by this repaint, where it has more than one rectangle.
    class TDrawnCells {
    public:
        explicit TDrawnCells(bool kept)
            : m_kept(kept)
        {
        }
        bool firstTime(int row, int column)
        {
            return !m_kept || m_cells.insert(std::pair{row, column}).second;
        }

    private:
        bool m_kept;
        std::set<std::pair<int, int>> m_cells;
    };

    // The cells of a span, row by row; each column's field is looked up once.
    void paintSpan(QPainter &painter, const TPainterBaseline &baseline, const TSections &span, TDrawnCells &drawn,
                   qreal ratio, const TRowPlaces &rows)
    {
        const QHeaderView *columns = horizontalHeader();
        const int gridSize = showGrid() ? 1 : 0;
        const QItemSelectionModel *selection = selectionModel();
        QVarLengthArray<std::pair<TColumn *, TField *>, 16> shown;
        for (int visualColumn = span.left; visualColumn <= span.right; ++visualColumn) {
            TColumn *column = m_grid->VisibleColumn(columns->logicalIndex(visualColumn));
            shown.append({column, column ? column->Field() : nullptr});
        }
        for (int visualRow = span.top; visualRow <= span.bottom; ++visualRow) {
            const int row = rows.logical(visualRow);
            if (rows.hidden(row))
                continue;
            const int rowY = rows.top(row);
            const int rowHeight = rows.height(row) - gridSize;
            for (int visualColumn = span.left; visualColumn <= span.right; ++visualColumn) {
                const int column = columns->logicalIndex(visualColumn);
                if (columns->isSectionHidden(column) || !drawn.firstTime(visualRow, visualColumn))
                    continue;
                const QRect rect(columnViewportPosition(column), rowY, columnWidth(column) - gridSize, rowHeight);
                const bool selected = selection && selection->isSelected(model()->index(row, column));
                const auto &[gridColumn, field] = shown[visualColumn - span.left];
                m_grid->runDrawingEvent(&painter, rect, row, column, gridColumn, field, selected, ratio);
                baseline.putBack(painter, viewport());
            }
        }
    }

    // The lines under and right of the touched cells, across the dirty
    // rectangle, as the table draws them.
    void paintLines(QPainter &painter, const QRect &dirty, TSections span, const TRowPlaces &rowPlaces) const
    {
        const QHeaderView *columns = horizontalHeader();
        const QHeaderView *rows = verticalHeader();
        while (span.bottom > 0 && rowPlaces.hidden(rowPlaces.logical(span.bottom)))
            --span.bottom;
        // A solid line of one pixel is a rectangle of one pixel's width: a
        // fill sets the same pixels at a fraction of a line's cost, and
        // needs no pen.
        const bool solid = gridStyle() == Qt::SolidLine;
        const QPen old = painter.pen();
        if (!solid)
            painter.setPen(QPen(m_linesColour, 1, gridStyle()));
        const auto line = [&painter, solid, this](const QRect &pixels, qreal centre = 0.5) {
            if (solid)
                painter.fillRect(pixels, m_linesColour);
            else
                painter.drawLine(QLineF(pixels.topLeft(), pixels.bottomRight()).translated(centre, centre));
        };
        for (int visualRow = span.top; visualRow <= span.bottom; ++visualRow) {
            const int row = rowPlaces.logical(visualRow);
            if (rowPlaces.hidden(row))
                continue;
            const int y = rowPlaces.top(row) + rowPlaces.height(row) - 1;
            line(QRect(QPoint(dirty.left(), y), QPoint(dirty.right(), y)));
        }
        for (int visualColumn = span.left; visualColumn <= span.right; ++visualColumn) {
            const int column = columns->logicalIndex(visualColumn);
            if (columns->isSectionHidden(column))
                continue;
            const int x = columnViewportPosition(column) + columnWidth(column) - 1;
            line(QRect(QPoint(x, dirty.top()), QPoint(x, dirty.bottom())));
        }
        if (m_linesWhenHeadersHidden && columns->isHidden() && rowPlaces.top(rowPlaces.logical(span.top)) == 0)
            line(QRect(QPoint(dirty.left(), 0), QPoint(dirty.right(), 0)), 0);
        if (m_linesWhenHeadersHidden && rows->isHidden()
            && columnViewportPosition(columns->logicalIndex(span.left)) == 0)
            line(QRect(QPoint(0, dirty.top()), QPoint(0, dirty.bottom())), 0);
        if (!solid)
            painter.setPen(old);
    }

    bool cellsPaintedWhole() const
    {
        if (!m_grid || !m_grid->OnDrawColumnCell || m_grid->DefaultDrawing() || isRightToLeft())
            return false;
        if (!showGrid())
            return true;
        // The lines' colour comes from the style and the palette: asked again
        // when either changes.
        const std::pair<const QStyle *, qint64> look{style(), palette().cacheKey()};
        if (look != m_linesLook) {
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            m_linesColour = QColor::fromRgba(
                static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
            m_linesWhenHeadersHidden = style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, this);
            m_linesLook = look;
        }
        return m_linesColour.alpha() == 255;
    }
    // The cells' part of the viewport: up to the end of the last column and row.
    QRect cellsRect() const
    {
        const QHeaderView *columns = horizontalHeader();
        const QHeaderView *rows = verticalHeader();
        if (columns->count() == 0 || rows->count() == 0)
            return {};
        const int right = columns->length() - columns->offset();
        const int bottom = rows->length() - rows->offset();
        return QRect(QPoint(0, 0), QPoint(right - 1, bottom - 1));
    }

    QPointer<TCustomDBGrid> m_grid;
    // A release in Qt's hands, and whether its click's handlers have run.
    enum class TRelease { None, Handling, Clicked };
    mutable TRelease m_release = TRelease::None;
    // The cells marked for repainting by the last move of the current cell,
    // until the next paint (a change of rows in between repaints the whole
    // viewport anyway).
    std::array<QModelIndex, 2> m_repainting;
    QPoint m_repaintingAt;   // the scroll offsets they were marked at
    mutable std::pair<const QStyle *, qint64> m_linesLook{nullptr, 0};
    mutable QColor m_linesColour;
    mutable bool m_linesWhenHeadersHidden = false;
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
    auto *view = new GridView(this);
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        // Clickable, as a view's own headers are, but neither highlights the
        // sections of the current cell: titles keep their weight when it
        // moves (a bold title is wider than the column sized for it and was
        // cut at its edge), and the row indicator alone marks its row.
        auto *header = new GridHeader(orientation, view);
        header->setSectionsClickable(true);
        header->setHighlightSections(false);
        if (orientation == Qt::Horizontal)
            view->setHorizontalHeader(header);
        else
            view->setVerticalHeader(header);
    }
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
    connect(view, &QTableView::clicked, this, [this, view](const QModelIndex &index) {
        RunUserEvent([this, column = index.column()] { OnCellClick(VisibleColumn(column)); });
        view->clickHandled();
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
    painter->save();
    runDrawingEvent(painter, rect, row, viewColumn, column, column ? column->Field() : nullptr, selected,
                    painter->device() ? painter->device()->devicePixelRatio() : 1.0);
    painter->restore();
}

void TCustomDBGrid::runDrawingEvent(QPainter *painter, const QRect &rect, int row, int viewColumn, TColumn *column,
                                    TField *field, bool selected, qreal ratio)
{
    const TGridDrawState state = cellState(row, viewColumn, selected);
    m_drawingRecNo = row + 1;
    m_drawingRatio = ratio;
    m_drawingField = field;
    m_drawingColumn = column;
    OnDrawColumnCell(this, painter, rect, column ? column->Index() : -1, column, state);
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
