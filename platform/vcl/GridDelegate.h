/*
 * Item delegate for the grid's table view that lets OnDrawColumnCell draw every cell, either alone
 * or over the standard painting.
 */
#pragma once

#include "vcl/DBGrids.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

// Paints cells through OnDrawColumnCell when it is set.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(TCustomDBGrid *grid)
        : QStyledItemDelegate(grid->View()), m_grid(grid)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // With the grid gone or no handler set, cells are painted the standard way.
        if (!m_grid || !m_grid->OnDrawColumnCell) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // With DefaultDrawing the standard paint runs first, so drawCell draws on top of it.
        if (m_grid->DefaultDrawing())
            QStyledItemDelegate::paint(painter, option, index);
        m_grid->drawCell(painter, option.rect, index.row(), index.column(),
                         (option.state & QStyle::State_Selected) != 0);
    }

private:
    QPointer<TCustomDBGrid> m_grid;
};
