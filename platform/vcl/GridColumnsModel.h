#pragma once

#include "vcl/DBGrids.h"

#include "data/DataSetTableModel.h"
#include "data/Field.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>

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
